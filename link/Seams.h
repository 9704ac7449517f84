#pragma once
// Everything with which the program meets time and the operator: new timers, the
// millisecond tick count, the "let pending window events run" hook and the prompt
// for messages. Whoever makes cComm, the request cycle, the splash, the scan or a
// window hands them in; the program passes Seams::Real, tests a ManualClock's.

#include "Prompt.h"
#include "TimeSeams.h"

#include <cstdint>
#include <functional>
#include <memory>

struct Seams
{
    std::function<std::unique_ptr<ITimer>()> NewTimer;
    std::function<uint32_t()> GetTickCount;
    std::function<void()> DoEvents;
    Prompt* prompt = nullptr;

    // Qt timers, a monotonic millisecond counter and QCoreApplication::processEvents.
    static Seams Real(Prompt* prompt);
};
