#include "StopSignal.h"

#include <QEventLoop>
#include <QTimer>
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

void WaitUnlessStopped(int ms)
{
    if (stop || ms <= 0)
        return;
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer); // a watch's rows keep their interval to the millisecond
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A signal handler may only set the flag: it is looked at every 20 ms.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&loop] {
        if (stop)
            loop.quit();
    });
    end.start(ms);
    look.start(20);
    loop.exec();
}
