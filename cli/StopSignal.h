#pragma once
// Ctrl-C (SIGINT) and SIGTERM for the commands that run until stopped: the
// signal only sets a flag, which the loop looks at between transactions, so a
// row being written is always written whole.

// Installs the handlers; call once before the loop.
void CatchStopSignals();
bool StopRequested();
// Waits up to ms milliseconds on the event loop, less when a stop signal comes:
// the line's bytes and hang-ups are taken meanwhile, as during a transaction.
void WaitUnlessStopped(int ms);
