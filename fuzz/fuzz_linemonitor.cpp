// The line monitor fed what a line may bring: requests, pieces of bytes and
// passing time, in any order and at any tick, including ticks that wrap. The
// first byte chooses the line's rate; then each record is a kind byte, a tick
// step and a length-prefixed piece of bytes.

#include "LineMonitor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static constexpr int kRates[] = {600, 2400, 9600, 19200, 115200};
    LineMonitor monitor(data[0] & 0x40 ? 100 : 0, data[0] & 0x20 ? 200 : 0, 64);
    monitor.SetLine(LineShape{kRates[data[0] % 5], (data[0] & 0x08) != 0,
                              data[0] & 0x10 ? LineCode::StopBits::Two : LineCode::StopBits::One});
    uint32_t tick = 0xFFFFF000u; // wraps during a long input
    size_t i = 1;
    while (i + 3 <= size) {
        const uint8_t kind = data[i];
        tick += static_cast<uint32_t>(data[i + 1]) * 16;
        const size_t n = std::min<size_t>(data[i + 2], size - i - 3);
        const QByteArray bytes(reinterpret_cast<const char*>(data + i + 3), static_cast<qsizetype>(n));
        i += 3 + n;
        switch (kind % 4) {
        case 0: monitor.Sent(bytes, tick); break;
        case 1: monitor.Received(bytes, tick); break;
        case 2: monitor.Idle(tick); break;
        default: monitor.Clear(); break;
        }
        for (const LineEntry& e : monitor.Entries())
            (void)LineText(e, 0, 0, QString());
        monitor.TakeAdded();
    }
    return 0;
}
