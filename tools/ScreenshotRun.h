#pragma once
// What the screenshot programs share: a widget's picture saved (and said on
// stdout), the event loop run for a while or until something is done, and the
// virtual module started on a pseudo-terminal of its own.

#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class QWidget;

// Lets pending events run, then grabs the widget into path.
bool SavePicture(QWidget* widget, const QString& path);
void RunFor(int ms);
// True once done() holds; false when limitMs passed first.
bool RunUntil(const std::function<bool()>& done, int limitMs);
// Starts zrv7716-sim (beside this program, or $ZRV7716_SIM) with its link at
// linkPath and the further arguments; the link's path as it reports it, or
// empty (said on stderr) when it did not start.
QString StartVirtualModule(QProcess& sim, const QString& linkPath, const QStringList& arguments = {});
