/*
 * A precise single-shot QTimer serves as the wake, and starting it again replaces a pending one.
 */
#include "PreciseWake.h"

#include "QtSerialLine.h"

#include <QTimer>
#include <algorithm>

struct PreciseWake::Impl
{
    QTimer timer;
};

PreciseWake::PreciseWake(std::function<void()> rang) : impl(std::make_unique<Impl>())
{
    impl->timer.setSingleShot(true);
    impl->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&impl->timer, &QTimer::timeout, &impl->timer, std::move(rang));
}

PreciseWake::~PreciseWake() = default;

void PreciseWake::At(int64_t atUs)
{
    // Rounded up so as not to ring early: 1200 us left gives 2 ms.
    impl->timer.start(int((std::max<int64_t>(atUs - LineClockUs(), 0) + 999) / 1000));
}

void PreciseWake::Stop() { impl->timer.stop(); }
