// Cost and heap allocations of one poll tick of the serial port object, with no
// data waiting and with 1024 bytes waiting, on the memory backend and on a real
// pseudo-terminal through Qt Serial Port.
#include "AllocationCounter.h"
#include "BenchMode.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"
#include "cComm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {

struct Figures
{
    double nsPerTick;
    double allocationsPerTick;
    // Net growth of the port object's receive buffer per tick, taken from DataLen() before and
    // after.
    double bytesPerTick;
};

// Runs `ticks` poll ticks; before each, `prepare` (not measured) makes data wait.
template <typename Prepare>
Figures Measure(ITimer& poll, cComm& comm, int ticks, Prepare prepare)
{
    // Totals are summed tick by tick, so the time and allocations of `prepare` and of emptying the
    // buffer stay out of the figures.
    qint64 ns = 0;
    std::size_t allocations = 0;
    qint64 bytes = 0;
    for (int i = 0; i < ticks; ++i) {
        prepare();
        // Empties the receive buffer while less than one full read block of room is left, so that
        // a tick always has space for 1024 waiting bytes.
        if (comm.DataLen() > cComm::RecvBufSize - cComm::ReadBufSize)
            comm.GetData();
        const int32_t held = comm.DataLen();
        QElapsedTimer t;
        // The count is read before the clock starts, and the clock before the second count, so the
        // counting itself is not timed.
        const std::size_t before = AllocationCounter::Now();
        t.start();
        // Raising the signal by hand runs the tick without waiting for a real interval to pass.
        emit poll.Timer();
        ns += t.nsecsElapsed();
        allocations += AllocationCounter::Now() - before;
        bytes += comm.DataLen() - held;
    }
    return {static_cast<double>(ns) / ticks, static_cast<double>(allocations) / ticks,
            static_cast<double>(bytes) / ticks};
}

void Print(const char* what, Figures f)
{
    // Three decimals keep rare allocations visible: 20 in 20000 ticks print as 0.001.
    std::printf("| poll tick, %s | %.0f ns per tick, %.3f heap allocations per tick (%.0f bytes moved) |\n", what,
                f.nsPerTick, f.allocationsPerTick, f.bytesPerTick);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int ticks = BenchCount(20000, 200);
    // Both port objects read this clock through a lambda holding a reference, so it must outlive
    // the two blocks below.
    ManualClock clock;

    {
        auto backend = std::make_shared<MemorySerialBackend>();
        auto& port = backend->AddPort(1);
        PComm::UseBackend(backend);
        // Declared before `comm`, which gets only the raw pointer, so the timer is destroyed after
        // it.
        auto poll = clock.NewTimer();
        cComm comm([&] { return clock.Now(); });
        comm.InitObject(poll.get());
        comm.OpenComm(1, 9600, 0, 0);
        const QByteArray block(cComm::ReadBufSize, 'x');
        port.incoming.reserve(4 * cComm::ReadBufSize);
        Print("memory backend, no data", Measure(*poll, comm, ticks, [] {}));
        Print("memory backend, 1024 bytes waiting", Measure(*poll, comm, ticks, [&] { port.Feed(block); }));
        comm.CloseComm();
    }
    {
        PseudoTerminal master;
        if (master.path().isEmpty())
            return 1;
        PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{1, master.path()}}));
        auto poll = clock.NewTimer();
        cComm comm([&] { return clock.Now(); });
        comm.InitObject(poll.get());
        if (comm.OpenComm(1, 115200, 0, 0) != 0)
            return 1;
        const QByteArray block(cComm::ReadBufSize, 'x');
        Print("Qt Serial Port on a pty, no data", Measure(*poll, comm, ticks, [] {}));
        // The bytes reach Qt's buffer through the event loop, as in the program.
        Print("Qt Serial Port on a pty, 1024 bytes waiting", Measure(*poll, comm, BenchCount(2000, 20), [&] {
                  // `prepare` returns nothing to Measure, so a failed write ends the run instead
                  // of averaging in ticks without data.
                  if (!master.Write(block))
                      std::abort();
                  for (int i = 0; i < 50; ++i)
                      QCoreApplication::processEvents();
              }));
        comm.CloseComm();
    }
    PComm::UseBackend(nullptr);
    return 0;
}
