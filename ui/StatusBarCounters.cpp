/*
 * Joins the request cycle, the line counters and the status bar by signals. Frames and replies
 * flow from the cycle into the counters, whose totals and no-reply hint go on to the status bar; a
 * click there comes back as a reset. The panel's open and close buttons start and end the
 * counting.
 */
#include "StatusBarCounters.h"

#include "ConnectionPanel.h"
#include "MainStatusBar.h"
#include "RequestCycle.h"

#include <QComboBox>

StatusBarCounters::StatusBarCounters(const Seams& seams, RequestCycle& cycle, ConnectionPanel& panel,
                                     MainStatusBar& statusBar)
    : counters(seams.NewTimer())
{
    // Each request waits for its reply as long as the request cycle lets it.
    counters.SetReplyWait([&cycle](qsizetype bytes) { return cycle.ReplyWaitMs(bytes); });
    connect(&cycle, &RequestCycle::FrameSent, &counters, &LineCounters::FrameSent);
    connect(&cycle, &RequestCycle::ReplyAccepted, &counters, &LineCounters::ReplyAccepted);
    connect(&cycle, &RequestCycle::FrameDropped, &counters, &LineCounters::FrameDropped);
    connect(&counters, &LineCounters::CountsChanged, &statusBar, &MainStatusBar::SetCounts);
    connect(&counters, &LineCounters::NoReply, &statusBar,
            [&statusBar] { statusBar.SetHint(MainStatusBar::NoReplyHint()); });
    connect(&counters, &LineCounters::Answered, &statusBar, [&statusBar] { statusBar.SetHint({}); });
    connect(&statusBar, &MainStatusBar::CountersClicked, &counters, &LineCounters::Reset);
    // The click alone does not show that the port opened, so the port itself is asked. Whatever
    // opens it on this click must have run before this slot; Qt calls directly connected slots in
    // the order of their connection.
    connect(&panel, &ConnectionPanel::OpenClicked, this, [this, &cycle, &panel] {
        if (const cComm* port = cycle.oComm(); port && port->PortOpen())
            counters.Opened(panel.Combt->currentText().toInt());
    });
    connect(&panel, &ConnectionPanel::CloseClicked, &counters, &LineCounters::Closed);
}
