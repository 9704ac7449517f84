// The virtual module's request handling over arbitrary frames: never crashes; a
// reply always carries a good CRC and the request's station and function (or its
// exception form); a frame with a bad CRC changes nothing and gets no reply.
#include "ModbusSlave.h"
#include "Module1.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses whether the frame is closed with a correct CRC.
    const bool closeWithCrc = data[0] & 1;
    QByteArray frame(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (closeWithCrc)
        frame = WithCRC(frame);

    ModuleState state;
    LiveConfig config;
    const LiveReadings live = LiveReadingsAt(12.5, config);
    const SlaveOutcome out = HandleRequest(state, frame, live);

    const bool crcOk =
        frame.size() >= 3 && CheckCRC(frame, static_cast<int16_t>(std::min<qsizetype>(frame.size(), INT16_MAX)));
    if (!crcOk && (out.reply || !(out.next == state)))
        std::abort();
    if (out.reply) {
        const QByteArray& r = *out.reply;
        if (r.size() < 5 || !CheckCRC(r, static_cast<int16_t>(r.size())))
            std::abort();
        const auto function = static_cast<uint8_t>(frame[1]);
        const auto answered = static_cast<uint8_t>(r[1]);
        if (r[0] != frame[0] || (answered != function && answered != (function | 0x80)))
            std::abort();
    }
    return 0;
}
