#pragma once
// The live trend's schedule: a round of reads every interval through the main
// window's request cycle (the same requests as the 读取 buttons), one request at
// a time and never over another request that awaits its reply. A round that
// falls due while the line is busy starts as soon as it is free; a tick that
// comes while a round still runs is folded into one late round, never queued.
//
// Each round reads both channels in one request and, when asked, the module
// temperature and both resistances (ModuleRequest's reads), and reports
// one sample. A problem ends the round at once, so the sample marks a gap; a
// port closed at the start also stops the schedule, since no round could be read.
//
// Each read takes the request cycle's time (its settle delay and more), so rounds
// of several reads may come later than the interval asks: the schedule reports
// the interval it reaches.
//
// It reads the station typed into "地址", or a list of modules on the line (up to
// kMaxStations): then a round reads one module after another, each its own
// sample, and a module that does not answer is a gap of that module only. A
// problem of the whole line (the port closed, the device gone, an auto-search)
// is a gap of every module left in the round, and nothing more is sent in it.
// The list's requests leave kListCode in PendingCmd, so the main window does not
// show one module's values under another's address.

#include "PendingCmdCodes.h"
#include "RequestCatalogue.h"
#include "RequestTurn.h"
#include "ToolSources.h"
#include "TrendSample.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class TrendSchedule : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMinIntervalMs = 500;
    static constexpr int kMaxIntervalMs = 60000;
    static constexpr int kDefaultIntervalMs = 1000;
    static constexpr int kMaxStations = 8;
    // The code the list's requests leave in PendingCmd: one the window decodes into no field.
    static constexpr int32_t kListCode = CodeOf(PendingCmdCode::TrendList);

    enum class State { Stopped, Running, Paused };

    // Takes the request line, the seams, the wall clock, and what the requests read
    // at the moment they are planned: the station text and the "0.01度" box.
    explicit TrendSchedule(const ToolSources& sources);
    ~TrendSchedule() override;

    // Clamped to kMinIntervalMs..kMaxIntervalMs; takes effect at once.
    void SetInterval(int ms);
    int Interval() const;
    void SetExtras(bool moduleTemperature, bool resistances);
    // The modules to read, in this order, from the next round on; empty: the
    // station in "地址". A list of more than kMaxStations, with a station outside
    // 1..247 or one station twice is refused (false) and nothing changes.
    bool SetStations(const QList<int>& stations);
    const QList<int>& Stations() const { return stations; }
    static bool ValidStations(const QList<int>& stations);

    void Start();
    void Pause();
    void Stop();
    State CurrentState() const { return state; }
    // The mean time between the starts of the last rounds since Start; 0 before the second round.
    int ReachedIntervalMs() const { return reachedMs; }

signals:
    void SampleTaken(const TrendSample& sample);
    void StateChanged(TrendSchedule::State state);
    // The station address does not encode: the schedule has stopped; nothing was sent.
    void Refused(const OperatorMessage& message);
    // A round began: the interval reached so far (see ReachedIntervalMs).
    void IntervalReached(int ms);

private:
    void OnTick();
    void BeginRound();
    void BeginModule();
    void NextStep();
    void NoteRoundStart(qint64 atMs);
    void EndModule(TrendProblem problem);
    void EndRound();
    void OnFinished(const TurnResult& result);
    void OnLineFree();
    void TryDueRound();
    qint64 ElapsedMs();
    void SetState(State s);

    const Seams seams;
    ToolSources sources;
    RequestTurn turn;
    std::unique_ptr<ITimer> ticker;
    State state = State::Stopped;
    bool moduleTemperature = false, resistances = false;
    QList<int> stations; // empty: the station in "地址"

    bool roundActive = false;
    bool due = false;                  // a tick came while the line or the previous round was busy
    bool stepWaiting = false;          // the round's next read waits for another sender's reply
    QList<std::optional<int>> modules; // the modules still to read in this round; none: "地址"
    QList<RequestButton> steps;        // what is still to read of the module in hand
    int32_t stepCode = 0;              // the code the step's reply decodes under
    TrendSample sample;

    QList<qint64> roundStarts; // of the last rounds, for the interval reached
    int reachedMs = 0;

    uint32_t lastTick = 0;
    qint64 elapsedMs = 0;
};
