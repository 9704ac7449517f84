#pragma once
// How long a master waits for a reply that may not come: from writing a request
// until the reply must have begun, and, once bytes came, until the rest must have
// come. A module on the line answers within these; a silent station is given up
// at the first deadline instead of at a time-out. The fast scan times every try
// by them, and the command line's master each station of a list.

#include "LineTiming.h"

#include <QtGlobal>

// The module's own delay before the first byte of its reply, as allowed by default.
inline constexpr int kModuleReplyDelayMs = 10;
// How late the computer may take up bytes that the adapter handed over.
inline constexpr int kSchedulingMarginMs = 4;

// What a wait allows beyond the wire time: the module's own delay and the line's
// hand-over of received bytes (the adapter's, and the scheduling margin).
int ReplyAllowanceMs(int moduleDelayMs, int handOverMs);
// From writing a request of requestBytes until its reply must have begun: the
// request on the wire, the module's 3.5-character wait and the allowance.
int FirstByteDeadlineMs(qsizetype requestBytes, const LineShape& line, int allowanceMs);
// After bytes arrived: the missing ones on the wire, a frame gap and the allowance.
int RestDeadlineMs(qsizetype missingBytes, const LineShape& line, int allowanceMs);
// Until the reply's first byte can have been taken: the first byte's deadline and
// that byte's own time on the wire (a module at 1200 bit/s takes 8 ms for it).
int FirstByteHandedOverMs(qsizetype requestBytes, const LineShape& line, int allowanceMs);

// The shortest reply wait a master uses by default: modules slower than the
// module's allowed delay, and a busy computer, still answer within it; one slower
// still is heard late and teaches the longer wait.
inline constexpr int kReplyWaitFloorMs = 200;
// A Modbus TCP gateway answers for a silent station only after its own wait
// (commonly a second): a master through one waits for that answer by default.
inline constexpr int kGatewayReplyWaitMs = 1500;
// How long a master waits by default for a reply beyond the reply's own time on
// the wire (the request's and the reply's characters): the module's 3.5-character
// wait, its own delay and the line's hand-over, as the scan allows them, and at
// least kReplyWaitFloorMs.
int DefaultReplyWaitMs(const LineShape& line, int handOverMs);
