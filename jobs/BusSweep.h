#pragma once
// The sweep of a line's station addresses, and the refresh of the modules found,
// through the main window's request cycle: one read at a time, each taken only
// while no other request awaits its reply (the buttons go first).
//
// Each station is first asked for its hardware ID; a station that answers is
// then asked for CH1 and CH2 and its rate, stop-bit and parity codes. A damaged
// reply is asked again once (a second damaged one marks the station). While the
// window is open after a sweep, the temperatures are read again every refresh
// interval, one module after another.
//
// A probe of a station ends early when nothing at all has come back by the time
// a reply would have begun (ProbeSilentAfterMs; once replies came, from how late
// they were handed over, measured): the line listens out as long again, so that a late reply is dropped rather than
// taken for the next station's, and a station whose reply came late is asked once more with the line's whole wait. Any
// byte in time means the whole reply is awaited; on a line that echoes, only a byte beyond the request's echo counts.

#include "BusModules.h"
#include "HandOverEstimate.h"
#include "LineTiming.h"
#include "LowLatency.h"
#include "PendingCmdCodes.h"
#include "RequestTurn.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

// One read of the sweep: what it asks, of which station, as the frame without its CRC.
struct BusStep
{
    int station = 0;
    BusItem item = BusItem::Id;
    QByteArray request;
    bool operator==(const BusStep&) const = default;
};

// The request of one item at a station.
BusStep StepFor(int station, BusItem item);
// The temperature read in 0.01 degree or in 0.1 degree.
BusItem TemperatureItem(bool hundredths);
// The reads that follow a found module's ID, the temperatures in 0.01 degree or 0.1 degree.
QList<BusStep> DetailSteps(int station, bool hundredths = false);

// From a probe of requestBytes going out until its reply must have begun, in ms:
// the request on the wire, the module's 3.5-character wait and its own answer
// time, the adapter's hand-over of received bytes and a margin for the event loop.
int ProbeSilentAfterMs(qsizetype requestBytes, const LineShape& line);
// The same once the line's replies measured how late they are handed over (the
// module's delay and the adapter's hand-over together): the request, the frame
// end and the reply's first character on the wire, then what was measured and the
// scheduling margin; never more than the above, which also holds before a measure.
int ProbeSilentAfterMs(qsizetype requestBytes, const LineShape& line, const HandOverEstimate& measured);

class BusSweep : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFirstStation = 1;
    static constexpr int kLastStation = 247;
    // The code the sweep's requests leave in PendingCmd: one the window decodes into no field.
    static constexpr int32_t kCode = CodeOf(PendingCmdCode::BusSweep);
    static constexpr int kTriesOfDamaged = 2;
    static constexpr int kDefaultRefreshMs = 5000;
    // The module's own delay before its reply's first byte, as the fast scan allows it.
    static constexpr int kModuleAnswerMs = 10;
    static constexpr int kSchedulingMarginMs = LowLatency::kSchedulingMarginMs;

    enum class State { Idle, Sweeping, Refreshing };
    enum class End { Done, Cancelled, PortClosed, DeviceGone, SearchRunning };

    BusSweep(RequestLine& line, const Seams& seams, BusModules& modules);
    ~BusSweep() override;

    // Whether first..last is a range a sweep takes (1..247, first <= last).
    static bool ValidRange(int first, int last);
    // Starts a sweep of first..last (an invalid range does nothing and returns false).
    bool Start(int first, int last);
    void Cancel();
    State CurrentState() const { return state; }

    // 0 stops refreshing.
    void SetRefreshInterval(int ms);
    // The line's shape, to reckon when a request has left the line.
    void SetLineShape(std::function<LineShape()> shape) { lineShape = std::move(shape); }
    // Whether temperatures are read in 0.01 degree (the main window's "0.01度" box), asked at each read.
    void SetHundredths(std::function<bool()> ticked) { hundredths = std::move(ticked); }
    // Each piece of bytes the port object read, with its read tick: times the replies.
    void NoteBytes(uint32_t tick);
    // The same from the bytes themselves: those of an echo of the request are not the reply's.
    void NoteBytes(const QByteArray& bytes, uint32_t tick);
    // How late this sweep's replies were handed over, as measured so far.
    const HandOverEstimate& HandOver() const { return handOver; }

signals:
    void Progress(int done, int total);
    void ModulesChanged();
    void Ended(BusSweep::End end);
    void StateChanged(BusSweep::State state);

private:
    void Next();
    void OnFinished(const TurnResult& result);
    void OnLineFree();
    void OnRefreshTick();
    void Finish(End end);
    void SetState(State s);
    bool Hundredths() const { return hundredths && hundredths(); }

    RequestLine& line;
    const Seams seams;
    BusModules& modules;
    RequestTurn turn;
    std::unique_ptr<ITimer> refreshTimer;
    std::function<LineShape()> lineShape;
    std::function<bool()> hundredths;
    State state = State::Idle;
    QList<BusStep> steps;
    int damagedTries = 0;
    bool waiting = false;                // the next step waits for another sender's reply
    bool ours = false;                   // our request awaits its reply
    bool wholeWait = false;              // the probe's reply came late: it is asked again without an early end
    uint32_t sentTick = 0;               // when our request was written
    std::optional<uint32_t> writtenTick; // when the cycle wrote it
    std::optional<uint32_t> firstByteTick;
    QByteArray sentFrame;
    QByteArray received;       // read since our request went out, as far as they tell an echo from a reply
    HandOverEstimate handOver; // measured from this sweep's replies
    int total = 0, done = 0;
};
