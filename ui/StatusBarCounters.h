#pragma once
// The line's counters in the status bar: every frame sent, reply taken or
// dropped and every reply that never came, whoever sent the request; counted
// from the port's open, reset by a click on them; and the no-reply hint until
// the next answer.

#include "LineCounters.h"
#include "Seams.h"

#include <QObject>

class ConnectionPanel;
class MainStatusBar;
class RequestCycle;

class StatusBarCounters final : public QObject
{
    Q_OBJECT
public:
    StatusBarCounters(const Seams& seams, RequestCycle& cycle, ConnectionPanel& panel, MainStatusBar& statusBar);

    LineCounters& Counters() { return counters; }

private:
    LineCounters counters;
};
