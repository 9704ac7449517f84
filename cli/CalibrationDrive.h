#pragma once
// calibrate's part of the core's calibration runs: each run goes on the
// session's master as a request line (MasterRequestLine) until it ends; what
// the record keeps is gathered in the facts, a run that ends well is written
// to the output, and why one failed is said (CalibrationSentences) on stderr
// and kept as the record's reason.

#include "CalibrationRecord.h"
#include "CalibrationSentences.h"
#include "FirstPointFile.h"
#include "MasterRequestLine.h"
#include "ModuleSession.h"
#include "Output.h"

#include <functional>

// Says why on stderr; the first reason is the record's.
void SayForRecord(CalibrationFacts& facts, const QString& text);
// A field of the output that is a number.
OutputField NumberField(const QString& name, const QString& text);

// What the runs take of the command line.
struct CalibrationChoice
{
    int channel = 1;
    int readings = CalibrationRun::kDefaultReadings;
    bool hundredths = false; // the channel's temperature in 0.01 degree, else 0.1
};

// The module's line as the runs take it: the session's master as a request
// line, the session's station, the temperature registers chosen.
class CalibrationLine
{
public:
    CalibrationLine(ModuleSession& session, bool hundredths);

    ToolSources Sources();
    // Where a run stood when it stopped: the line's last transaction.
    CalibrationContext Context(int channel) const;

private:
    ModuleSession& session;
    MasterRequestLine line;
    bool hundredths;
};

// The one-point method at the reference (0.01 degree), the module's ID first.
int OnePointCalibration(CalibrationLine& line, const CalibrationChoice& choice, int64_t reference, OutputWriter& out,
                        CalibrationFacts& facts);

// The two-point run, bath by bath.
class TwoBaths
{
public:
    TwoBaths(CalibrationLine& line, const CalibrationChoice& choice, CalibrationFacts& facts);

    // The first bath (0.01 degree): the ID and the resistance readings; else
    // false, with why said.
    bool TakeFirst(int64_t celsius);
    // A first point kept from an earlier run.
    void Restore(const FirstPoint& point);
    const std::optional<TwoPointRun::FirstPoint>& First() const { return run.First(); }
    // The exit code of the first bath that failed, with why said.
    int FirstBathFailure();

    // The second bath: B worked out, written and read back, then the offset
    // there. When the module is not the first point's, otherModule(its ID) is
    // said instead.
    int Finish(int64_t celsius, const std::function<QString(int here)>& otherModule, OutputWriter& out);

private:
    bool Bath(const std::function<void()>& start);
    int Said(bool firstBath);

    CalibrationLine& line;
    CalibrationChoice choice;
    CalibrationFacts& facts;
    TwoPointRun run;
    QList<int> bathOhms; // this bath's resistance readings
    std::optional<Reading> after;
    TwoPointRun::Failure failure = TwoPointRun::Failure::None;
};
