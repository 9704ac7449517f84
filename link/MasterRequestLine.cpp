#include "MasterRequestLine.h"

#include "Module1.h"
#include "RtuFrame.h"

#include <QMetaObject>
#include <QPointer>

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
    // One transaction on the line at a time: the request waiting goes when the one under way ends.
    if (!awaiting || running)
        return;
    const Awaiting sent = *std::exchange(awaiting, std::nullopt);
    // A text that named no frame, a line already gone or closed: nothing goes out, and no reply comes.
    if (sent.request.isEmpty() || gone || !master.IsOpen()) {
        last = RtuReply{};
        emit ReplyOverdue();
        return;
    }
    ++transactions;
    running = true;
    // The master waits on the line from the event loop; its end comes back here,
    // unless this line has gone by then.
    master.Start(sent.request, RtuPatience::Full,
                 [self = QPointer<MasterRequestLine>(this), code = sent.code](const RtuReply& reply) {
                     if (self)
                         self->Answered(code, reply);
                 });
}

void MasterRequestLine::Answered(int32_t code, const RtuReply& reply)
{
    running = false;
    last = reply;
    switch (last.outcome) {
    case RequestOutcome::Accepted:
    case RequestOutcome::Exception: emit ReplyAccepted(code, last.frame); break;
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
    if (awaiting)
        QMetaObject::invokeMethod(this, &MasterRequestLine::Transact, Qt::QueuedConnection);
}
