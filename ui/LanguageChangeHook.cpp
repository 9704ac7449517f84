/*
 * An event filter, owned by the widget it watches and deleted with it, calls the stored function
 * on each LanguageChange and then lets the event go on to the widget.
 */
#include "LanguageChangeHook.h"

#include <QEvent>
#include <QWidget>

namespace {

class LanguageChangeHook final : public QObject
{
public:
    LanguageChangeHook(QWidget* watched, std::function<void()> setTexts)
        : QObject(watched), setTexts(std::move(setTexts))
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::LanguageChange)
            setTexts();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> setTexts;
};

} // namespace

void OnLanguageChange(QWidget* watched, std::function<void()> setTexts, bool now)
{
    // Must come before the move below, which hands the function over to the hook.
    if (now)
        setTexts();
    new LanguageChangeHook(watched, std::move(setTexts));
}
