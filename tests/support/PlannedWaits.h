#pragma once
// What an auto-search plans to wait for the attempts in its log: the first
// interval, the wait of every attempt that opened and had no reply, the pauses
// between attempts, and the settle time after the reply. Not in it: the module's
// reply and the port object's report of it. Only modulePort opens.

#include "cAutoComm.h"

#include <QRegularExpression>
#include <QStringList>

inline int PlannedWaitsMs(const QStringList& lines, qsizetype probeBytes, int modulePort)
{
    static const QRegularExpression ended(QStringLiteral("^完成检测: COM-(\\d+), 波特率 = (\\d+), 通讯(超时|正常)$"));
    int planned = cAutoComm::SettleMs; // from StartAutoDetect to the first attempt
    int attempts = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = ended.match(line);
        if (!m.hasMatch())
            continue;
        ++attempts;
        const int port = m.captured(1).toInt();
        const int rate = m.captured(2).toInt();
        const bool opened = port == modulePort && rate != 56000;
        if (m.captured(3) == QStringLiteral("正常"))
            planned += cAutoComm::SettleMs;
        else if (opened)
            planned += cAutoComm::ReplyWaitMs(probeBytes, rate);
    }
    return planned + (attempts - 1) * cAutoComm::PauseMs;
}
