#include "PreciseWake.h"

#include "QtSerialLine.h"

#include <QSocketNotifier>
#include <QTimer>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>

// On CLOCK_MONOTONIC, the clock LineClockUs reads, set to absolute times. Should
// the system give no timerfd (no descriptor left), a precise QTimer stands in,
// to the millisecond: slower, never silent.
struct PreciseWake::Impl
{
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer fallback;

    // Reads an expiry that is due, so that it does not ring again; true when there was one.
    bool Drain() const
    {
        uint64_t expirations = 0;
        return ::read(fd, &expirations, sizeof expirations) == sizeof expirations;
    }
};

PreciseWake::PreciseWake(std::function<void()> rang) : impl(std::make_unique<Impl>())
{
    impl->fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (impl->fd < 0) {
        impl->fallback.setSingleShot(true);
        impl->fallback.setTimerType(Qt::PreciseTimer);
        QObject::connect(&impl->fallback, &QTimer::timeout, &impl->fallback, std::move(rang));
        return;
    }
    impl->notifier = std::make_unique<QSocketNotifier>(impl->fd, QSocketNotifier::Read);
    QObject::connect(impl->notifier.get(), &QSocketNotifier::activated, impl->notifier.get(),
                     [this, rang = std::move(rang)] {
                         if (impl->Drain())
                             rang();
                     });
}

PreciseWake::~PreciseWake()
{
    impl->notifier.reset();
    if (impl->fd >= 0)
        ::close(impl->fd);
}

void PreciseWake::At(int64_t atUs)
{
    if (impl->fd < 0) {
        impl->fallback.start(int((std::max<int64_t>(atUs - LineClockUs(), 0) + 999) / 1000));
        return;
    }
    // An absolute time already past goes off at once; zero would disarm instead.
    const int64_t at = std::max<int64_t>(atUs, 0);
    itimerspec when{};
    when.it_value.tv_sec = at / 1000000;
    when.it_value.tv_nsec = (at % 1000000) * 1000 + 1;
    ::timerfd_settime(impl->fd, TFD_TIMER_ABSTIME, &when, nullptr);
}

void PreciseWake::Stop()
{
    if (impl->fd < 0) {
        impl->fallback.stop();
        return;
    }
    const itimerspec off{};
    ::timerfd_settime(impl->fd, TFD_TIMER_ABSTIME, &off, nullptr);
    impl->Drain();
}
