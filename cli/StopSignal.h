#pragma once
// Ctrl-C (SIGINT) and SIGTERM for the commands that run until stopped: the
// signal only sets a flag, which the loop looks at between transactions, so a
// row being written is always written whole.

// Installs the handlers; call once before the loop.
void CatchStopSignals();
bool StopRequested();
// Waits up to ms milliseconds, less when a stop signal comes.
void SleepUnlessStopped(int ms);
