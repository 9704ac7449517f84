#pragma once
// The two-point calibration of one channel through the main window's request
// cycle, with the requests of the window's buttons (ModuleRequest). In the
// first bath (its temperature typed): the module's ID, then the channel's
// resistance a few times. In the second bath: the ID again (it must be the same
// module), the resistance again; B = ln(R1/R2) / (1/T1 - 1/T2)
// (TwoPointCalibration), refused unless it fits the B register; the B value
// before, the new one written and read back; then the offset by the
// one-point method at the second bath (CalibrationRun). Nothing is written
// when anything before the B write fails.

#include "CalibrationRun.h"
#include "ToolRequests.h"
#include "TwoPointCalibration.h"

#include <QObject>
#include <optional>

class TwoPointRun : public QObject
{
    Q_OBJECT
public:
    enum class Step { Idle, ReadId, ReadResistance, ReadB, WriteB, ReadBackB, Offset };
    enum class Failure {
        None,
        Reference,   // a typed temperature is not a number; nothing was sent
        Calculation, // see TwoPointResult::error; nothing was written
        NoFirstPoint,
        OtherModule,      // the second bath's module is not the first bath's; nothing was written
        Line,             // see the request problem; nothing was written unless the step was WriteB or later
        ReadBackMismatch, // the module holds another B than the one written
        Offset,           // B is written; the one-point stage failed (CalibrationRun says how)
    };

    struct FirstPoint
    {
        int channel = 1;
        int id = 0;
        double celsius = 0.0;
        int64_t hundredths = 0; // the same, as typed in 0.01 degree
        QList<int> resistances;
    };

    // What the record of a finished (or failed) second bath holds.
    struct Outcome
    {
        std::optional<int> id;
        TwoPointResult result;
        std::optional<int> bBefore; // as read before the write
        std::optional<int> bAfter;  // as read back; none when not confirmed
        // How the one-point stage failed (Failure::Offset).
        CalibrationRun::Failure offsetFailure = CalibrationRun::Failure::None;
        CalibrationResult offsetResult;
    };

    // Takes the request line, the seams, the station text and the "0.01度" box.
    explicit TwoPointRun(const ToolSources& sources);
    ~TwoPointRun() override;

    // Each does nothing while a run is under way. TakeFirstPoint forgets an earlier first point.
    void TakeFirstPoint(int channel, const QString& celsius, int readings = CalibrationRun::kDefaultReadings);
    void TakeSecondPoint(const QString& celsius, int readings = CalibrationRun::kDefaultReadings);
    void Cancel();
    // The first bath is forgotten (the operator chose another channel or mode).
    void ForgetFirstPoint() { first.reset(); }
    // A first point taken earlier and kept (by a run before this one): the next
    // second bath finishes it, on its channel and only on its module. Does nothing
    // while a run is under way.
    void RestoreFirstPoint(const FirstPoint& point);
    bool Running() const { return step != Step::Idle || offsetRun->Running(); }
    const std::optional<FirstPoint>& First() const { return first; }
    const Outcome& LastOutcome() const { return outcome; }
    ToolRequests::Problem LastProblem() const { return problem; }
    Step FailedStep() const { return failedStep; }

    // The one-point stage: its signals show the offset's way as in one-point mode.
    CalibrationRun& OffsetRun() { return *offsetRun; }
    const CalibrationRun& OffsetRun() const { return *offsetRun; }

signals:
    void StepStarted(TwoPointRun::Step step);
    void IdRead(int id);
    void ResistanceTaken(int index, int ohms);
    void FirstPointTaken(double meanOhms);
    void Calculated(const TwoPointResult& result);
    void BValueRead(int before);
    // B and the offset are written and confirmed; the reading after.
    void Done(int bValue, const QString& offsetText, const Reading& readingAfter);
    void Failed(TwoPointRun::Failure failure, const TwoPointResult& result);

private:
    enum class Bath { First, Second };

    void Begin(Bath bath, const QString& celsius, int readings);
    void OnAnswered(int32_t code, const QByteArray& reply);
    void OnProblem(ToolRequests::Problem p);
    void Enter(Step next);
    void ReadResistance();
    void Fail(Failure failure);

    ToolRequests requests;
    std::unique_ptr<CalibrationRun> offsetRun;
    Step step = Step::Idle;
    Step failedStep = Step::Idle;
    Bath bath = Bath::First;
    int channel = 1;
    int wanted = CalibrationRun::kDefaultReadings;
    QString celsiusText; // this bath's, as typed
    int64_t celsiusHundredths = 0;
    QList<int> resistances;
    std::optional<FirstPoint> first;
    Outcome outcome;
    ToolRequests::Problem problem = ToolRequests::Problem::None;
};
