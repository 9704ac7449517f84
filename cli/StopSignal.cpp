#include "StopSignal.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>

namespace {

volatile std::sig_atomic_t stop = 0;

void OnSignal(int) { stop = 1; }

} // namespace

void CatchStopSignals()
{
    struct sigaction action
    {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return stop != 0; }

void SleepUnlessStopped(int ms)
{
    QElapsedTimer t;
    t.start();
    while (!stop && t.elapsed() < ms)
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, ms - t.elapsed())));
}
