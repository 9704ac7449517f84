// The fast scan's handling of what a line gives back: the reply search over any
// bytes, and a line scanner whose every request is answered with the next slice
// of the input (slice lengths taken from the input itself).
#include "LineScanner.h"
#include "ManualClock.h"
#include "ReadReply.h"

#include <cstdint>
#include <cstdlib>

namespace {

class FuzzLine final : public ILine
{
public:
    explicit FuzzLine(QByteArray input) : rest(std::move(input)) {}
    SerialError Open(const QString&) override { return {}; }
    bool Configure(const LineSettings&) override { return true; }
    void Discard() override {}
    void Write(const QByteArray&) override
    {
        if (rest.isEmpty())
            return;
        const qsizetype n = std::min<qsizetype>(rest.size() - 1, static_cast<uint8_t>(rest[0]) % 40);
        const QByteArray slice = rest.sliced(1, n);
        rest.remove(0, n + 1);
        emit BytesArrived(slice, 0);
    }
    void Close() override {}

private:
    QByteArray rest;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (uint16_t count : {1, 2, 5})
        for (uint8_t station : {0, 1, 247})
            if (const auto registers = ReadReply::Find(bytes, station, count); registers && registers->size() != count)
                std::abort();

    ManualClock clock;
    LinePlan plan;
    plan.rates = {9600, 115200};
    plan.settings = ScanPlan::PlanAttempts(plan.rates, ScanPlan::AllParities(), std::nullopt);
    plan.stations = {0, 1};
    LineScanner scanner({1, QStringLiteral("/dev/fuzz")}, std::make_unique<FuzzLine>(bytes), clock.NewTimer(), plan);
    int done = 0;
    bool ended = false;
    QObject::connect(&scanner, &LineScanner::AttemptsDone, [&](int n) { done += n; });
    QObject::connect(&scanner, &LineScanner::Done, [&] { ended = true; });
    scanner.Start();
    if (!clock.AdvanceUntil([&] { return ended; }, 600000) || done != scanner.PlannedAttempts())
        std::abort();
    return 0;
}
