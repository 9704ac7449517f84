#pragma once
// What calibrate says when the core's calibration runs end without success:
// the sentence for stderr and the record, and the exit code. The runs say
// which step stopped and why in values; the line's last transaction (the
// master's own outcome) gives the words for a reply that did not come.

#include "CalibrationRun.h"
#include "RtuMaster.h"
#include "TwoPointRun.h"

#include <QString>
#include <QStringList>

struct CalibrationEnd
{
    int exitCode = 0;
    QString sentence;
};

// Where the run stood when it stopped.
struct CalibrationContext
{
    int channel = 1;
    QString where;           // "COM3 (/dev/ttyUSB0) at 9600 8N1, station 1"
    RtuReply lastReply;      // the line's last transaction
    bool deviceGone = false; // the line has hung up
    QStringList written;     // what this calibration wrote before the stage that stopped ("b1")
};

// The one-point run, alone or as the offset stage of two points.
CalibrationEnd OffsetRunEnd(const CalibrationRun& run, CalibrationRun::Failure failure,
                            const CalibrationContext& context);

// The two-point run in either bath; a run that stopped in its offset stage is
// said as that stage. Failure::OtherModule is for the caller to word: only it
// knows where the first point came from.
CalibrationEnd TwoPointRunEnd(const TwoPointRun& run, TwoPointRun::Failure failure, bool firstBath,
                              const CalibrationContext& context);

// Why a reference, a point or a B value is refused, as a clause.
QString TwoPointRefusal(TwoPointError error);
QString OffsetRefusal(CalibrationError error);
