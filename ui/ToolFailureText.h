#pragma once
// What went wrong, as the tool windows say it on screen, in the current
// language: a calibration refused or stopped, a check not finished, a record
// not kept, a trend's read or file that failed, a sweep of the line that could
// not run. The texts keep the translation context of the window that shows them
// ("CalibrationWindow", "TrendWindow", "BusOverviewWindow"). What a record says
// of the same, in plain English, is CalibrationReasons.h.

#include "BusSweep.h"
#include "CalibrationRun.h"
#include "RecordKeeper.h"
#include "TrendSample.h"
#include "TwoPointRun.h"

#include <QString>

// The new offset as the calibration window shows it: as the register will hold
// it, or, when it does not fit the register, as worked out ("375.00"), as the
// message says.
QString ComputedOffsetText(const CalibrationResult& result);

// The calibration window.
QString CalibrationProblemText(ToolRequests::Problem problem);
QString OnePointFailureText(CalibrationRun::Failure failure, const CalibrationResult& result);
// Of the run's last try: the module it met, the first point it holds, the step that failed.
QString TwoPointFailureText(TwoPointRun::Failure failure, const TwoPointResult& result, const TwoPointRun& run);
QString CheckNotFinishedText(ToolRequests::Problem problem);
// A record that was not stored: queued for later, or lost.
QString RecordNotKeptText(const KeepOutcome& kept);

// The live trend.
QString TrendProblemText(TrendProblem problem);
QString CsvNotOpenedText(const QString& why);
QString CsvRowNotWrittenText(const QString& why);

// The module overview.
QString SweepRangeRefusedText();
// A sweep that ended for the line (the port closed or gone, an auto-search on it); empty for the others.
QString SweepFailureText(BusSweep::End end);
