#include "MasterRequestLine.h"

#include "Module1.h"
#include "RtuFrame.h"

#include <QMetaObject>

MasterRequestLine::MasterRequestLine(RtuMaster& m, QObject* parent) : RequestLine(parent), master(m)
{
    // The master takes every echo off: what reaches the senders never begins with one.
    NoteLineEchoes(false);
}

void MasterRequestLine::Send(int32_t code, const QByteArray& requestWithoutCrc)
{
    awaiting = Awaiting{code, requestWithoutCrc};
    // Announced at once, as the cycle announces the frame it writes: the sender
    // takes what it hears inside its own Send as its own request.
    emit FrameSent(requestWithoutCrc.isEmpty() ? QByteArray() : WithCRC(requestWithoutCrc));
    QMetaObject::invokeMethod(this, &MasterRequestLine::Transact, Qt::QueuedConnection);
}

void MasterRequestLine::Transact()
{
    if (!awaiting)
        return;
    const Awaiting sent = *std::exchange(awaiting, std::nullopt);
    // A text that named no frame, a line already gone or closed: nothing goes out, and no reply comes.
    if (sent.request.isEmpty() || gone || !master.IsOpen()) {
        last = RtuReply{};
        emit ReplyOverdue();
        return;
    }
    ++transactions;
    last = master.Transact(sent.request);
    switch (last.outcome) {
    case RequestOutcome::Accepted:
    case RequestOutcome::Exception: emit ReplyAccepted(sent.code, last.frame); break;
    case RequestOutcome::Dropped: emit FrameDropped(last.frame); break;
    case RequestOutcome::LineGone:
        gone = gone || last.hungUp;
        emit ReplyOverdue();
        break;
    case RequestOutcome::NoReply:
    // A master ends no transaction so; no reply came all the same.
    case RequestOutcome::Interrupted:
    case RequestOutcome::PortClosed:
    case RequestOutcome::SearchRunning: emit ReplyOverdue(); break;
    }
}
