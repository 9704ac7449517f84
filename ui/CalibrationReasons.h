#pragma once
// Why a calibration from the window failed, as its record says it: in plain
// English like the command line's records, whatever the window's language, so
// that the records of every bench read alike.

#include "CalibrationRun.h"
#include "ModuleCheck.h"
#include "TwoPointRun.h"

#include <QString>

QString RequestProblemReason(ToolRequests::Problem problem);
QString OnePointReason(CalibrationRun::Failure failure, const CalibrationResult& result);
QString TwoPointReason(TwoPointRun::Failure failure, const TwoPointRun::Outcome& outcome,
                       ToolRequests::Problem problem);
// The operator stopped the calibration, or the check after it.
QString CancelledReason(bool checking);
// The check after a calibration could not read the module.
QString CheckProblemReason(ToolRequests::Problem problem);
// "check: ch1 outside the tolerance (+0.15 from 25.00)"; empty when both pass.
QString CheckReason(const ChannelCheck& channel1, const ChannelCheck& channel2, int64_t referenceHundredths);
