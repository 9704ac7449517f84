#pragma once
// The one-point calibration of one channel through the main window's request
// cycle, with the same requests as its buttons (ModuleRequest): read the
// channel's offset, read the channel a few times, work out the new offset, write
// it, read the offset back and the channel once more. Requests go one at a
// time and wait while another request awaits its reply. Asked to, it reads the
// module's ID first, for the record of the calibration.

#include "OffsetCalibration.h"
#include "RequestTurn.h"
#include "ToolSources.h"

#include <QObject>
#include <functional>
#include <optional>

class CalibrationRun : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultReadings = 5;

    enum class Step { Idle, ReadId, ReadOffset, ReadChannel, WriteOffset, ReadBack, ReadAfter };
    enum class Failure {
        None,
        BadStation,  // the station address does not encode; nothing was sent
        Calculation, // see CalibrationResult::error; nothing was written
        PortClosed,
        DeviceGone, // the port's device went away; nothing was sent
        SearchRunning,
        NoReply,
        BadReply,        // failed CRC, exception reply or no value in it
        Interrupted,     // a button's request came between
        ReadBackMismatch // the module holds another offset than the one written
    };

    // What the record of a finished (or failed) run holds, in the registers' own units.
    struct Outcome
    {
        std::optional<int> offsetBefore; // as read before the write, 0.01 degree
        std::optional<int> offsetAfter;  // as read back after it; none when not read back
        CalibrationResult result;        // the calculation, or the refusal; empty until then
    };

    // Takes the request line, the seams, the station text and the "0.01度" box.
    explicit CalibrationRun(const ToolSources& sources);
    ~CalibrationRun() override;

    // channel 1 or 2. Does nothing while a run is under way.
    void Start(int channel, const QString& reference, int readings = kDefaultReadings);
    void Cancel();
    bool Running() const { return step != Step::Idle; }
    // Whether a run starts by reading the module's ID (off unless asked).
    void SetReadsIdFirst(bool on) { readsIdFirst = on; }
    const Outcome& LastOutcome() const { return outcome; }
    // The step a failed run stopped at (Idle: before anything was sent).
    Step FailedStep() const { return failedStep; }

signals:
    void StepStarted(CalibrationRun::Step step);
    void IdRead(int id);
    // The current offset as the offset box shows it ("-1.25").
    void OffsetRead(const QString& text);
    // One more reading of the channel, as read (a failed sensor ends the run).
    void ReadingTaken(int index, const Reading& reading);
    void Calculated(const CalibrationResult& result);
    // The offset is written and confirmed; the reading after it.
    void Done(const QString& offsetText, const Reading& readingAfter);
    void Failed(CalibrationRun::Failure failure, const CalibrationResult& result);

private:
    void Issue(RequestButton button, const QString& offsetText = QString());
    void OnFinished(const TurnResult& result);
    void OnLineFree();
    void Fail(Failure failure, const CalibrationResult& result = {});
    std::optional<Reading> Read(const TurnResult& result, Field field) const;
    void Send(const RequestPlan& plan);

    ToolSources sources;
    RequestTurn turn;
    QByteArray sentRequest; // the request the reply under way answers, without its CRC
    Step step = Step::Idle;
    Step failedStep = Step::Idle;
    int channel = 1;
    bool readsIdFirst = false;
    QString reference;
    int wanted = kDefaultReadings;
    int currentOffset = 0;
    QList<int> readings;
    CalibrationResult calculated;
    Outcome outcome;
    std::optional<RequestPlan> waiting; // planned while the line was busy
};
