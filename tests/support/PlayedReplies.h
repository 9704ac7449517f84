#pragma once
// Replies a test plays on a FakeRequestLine, one by one on the fake clock, and
// the writes the tool sent.

#include "FakeRequestLine.h"
#include "ManualClock.h"

#include <QStringList>

// "silent" lets the line's wait pass, "button" has a main-window button send in
// between, anything else is a reply in hex without CRC (spaces allowed).
inline void PlayReplies(FakeRequestLine& line, ManualClock& clock, const QStringList& replies)
{
    for (const QString& reply : replies) {
        if (reply == u"silent")
            clock.Advance(FakeRequestLine::kReplyWaitMs);
        else if (reply == u"button")
            line.PressButton(2, QStringLiteral("01 03 00 28 00 01"));
        else
            line.Reply(QString(reply).remove(u' ').toLatin1().constData());
        clock.Advance(1);
    }
}

// The single-register writes (function 06) to station 1 sent so far.
inline int WritesSent(const FakeRequestLine& line)
{
    int n = 0;
    for (const FakeRequestLine::Sent& s : line.sent)
        n += s.request.startsWith(HexBody("01 06"));
    return n;
}
