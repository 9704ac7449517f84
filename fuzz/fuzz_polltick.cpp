// The poll tick fed an arbitrary byte stream in arbitrary chunks at arbitrary
// moments: the gathered bytes are exactly the bytes that fit, in order, and
// DataLen never leaves the buffer.
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "cComm.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ManualClock clock;
    auto backend = std::make_shared<MemorySerialBackend>();
    auto& port = backend->AddPort(1);
    PComm::UseBackend(backend);
    auto poll = clock.NewTimer();
    {
        cComm comm([] { return clock.Now(); });
        comm.InitObject(poll.get());
        if (comm.OpenComm(1, 9600, 0, 0) != 0)
            std::abort();

        QByteArray expected, gathered;
        size_t i = 0;
        // Each step: a control byte (chunk length, wait, whether to take the data), then the chunk.
        while (i < size) {
            const uint8_t control = data[i++];
            const size_t chunk = std::min<size_t>((control & 0x0F) * 97u, size - i);
            const QByteArray bytes(reinterpret_cast<const char*>(data + i), static_cast<qsizetype>(chunk));
            i += chunk;
            port.Feed(bytes);
            expected += bytes;
            clock.Advance(((control >> 4) & 0x07) * 40);
            if (comm.DataLen() < 0 || comm.DataLen() > cComm::RecvBufSize)
                std::abort();
            if (control & 0x80) {
                const int held = comm.DataLen();
                const QByteArray taken = comm.GetData();
                if (held > 0)
                    gathered += taken;
            }
        }
        clock.Advance(20000 / 50 * 50 + 200);
        if (comm.DataLen() > 0)
            gathered += comm.GetData();
        // Nothing was dropped unless the buffer was full at some point.
        if (expected.size() <= cComm::RecvBufSize && gathered != expected)
            std::abort();
    }
    PComm::UseBackend(nullptr);
    return 0;
}
