#pragma once
// Listens to a request cycle and keeps what it reported: the accepted replies
// with their codes, the refused bytes, the sent frames, and the monitor log as
// the window would hold it (each MonitorLine text and CR LF, after `start`).

#include "RequestCycle.h"

#include <QList>
#include <QObject>

class CycleRecorder
{
public:
    struct Decoded
    {
        int32_t code;
        QByteArray reply;
    };

    explicit CycleRecorder(RequestCycle& cycle, const QString& start = QString()) : log(start)
    {
        QObject::connect(&cycle, &RequestCycle::ReplyAccepted, &context, [this](int32_t code, const QByteArray& reply) {
            decoded.append({code, reply});
        });
        QObject::connect(&cycle, &RequestCycle::FrameDropped, &context,
                         [this](const QByteArray& bytes) { dropped.append(bytes); });
        QObject::connect(&cycle, &RequestCycle::FrameSent, &context,
                         [this](const QByteArray& frame) { sent.append(frame); });
        QObject::connect(&cycle, &RequestCycle::MonitorLine, &context,
                         [this](const QString& text) { log += text + QStringLiteral("\r\n"); });
    }

    QList<Decoded> decoded;
    QList<QByteArray> dropped;
    QList<QByteArray> sent;
    QString log;

private:
    QObject context; // ends the connections with the recorder
};
