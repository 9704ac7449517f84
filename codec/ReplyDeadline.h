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
