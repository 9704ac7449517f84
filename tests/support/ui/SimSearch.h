#pragma once
// One auto-search, in real time, against the virtual module reached as COM3
// through Qt Serial Port (every other port from 1 to 16 absent), for the
// end-to-end test and the benchmark.
//
//   SimSearch search(sim.linkPath());
//   search.Run(30000);
//   search.lines, search.wallMs, search.PlannedWaitsMs(), search.window.Combt ...

#include "PComm.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "cAutoComm.h"
#include "frmMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

class SimSearch
{
public:
    static constexpr int kModulePort = 3;
    static constexpr qsizetype kProbeBytes = 8;

    explicit SimSearch(const QString& simLink)
    {
        PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{kModulePort, simLink}}));
        window = std::make_unique<frmMain>(Seams::Real(&prompt));
        window->SetMonitorText(QString());
        window->Cycle().CreatePortObject();
        window->Search().CreateAutoDetect();
        window->ComboPort->addItems({QStringLiteral("COM1"), QStringLiteral("COM3")});
    }
    ~SimSearch()
    {
        window.reset();
        PComm::UseBackend(nullptr);
    }

    // Runs the search to its end (or the limit); true when it ended.
    bool Run(int limitMs)
    {
        QElapsedTimer wall;
        wall.start();
        window->Command1_Click();
        while (window->SearchRunning() && wall.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        wallMs = wall.elapsed();
        lines = window->MonitorText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return !window->SearchRunning();
    }

    // What the scan planned to wait for the attempts in its log: the first
    // interval, the wait of every attempt that opened and had no reply, the pauses
    // between attempts, and the settle time after the reply. Not in it: the
    // module's reply and the port object's report of it.
    int PlannedWaitsMs() const
    {
        static const QRegularExpression ended(
            QStringLiteral("^完成检测: COM-(\\d+), 波特率 = (\\d+), 通讯(超时|正常)$"));
        int planned = cAutoComm::SettleMs; // from StartAutoDetect to the first attempt
        int attempts = 0;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = ended.match(line);
            if (!m.hasMatch())
                continue;
            ++attempts;
            const int port = m.captured(1).toInt();
            const int rate = m.captured(2).toInt();
            const bool opened = port == kModulePort && rate != 56000;
            if (m.captured(3) == QStringLiteral("正常"))
                planned += cAutoComm::SettleMs;
            else if (opened)
                planned += cAutoComm::ReplyWaitMs(kProbeBytes, rate);
        }
        return planned + (attempts - 1) * cAutoComm::PauseMs;
    }

    RecordingPrompt prompt;
    std::unique_ptr<frmMain> window;
    qint64 wallMs = 0;
    QStringList lines;
};
