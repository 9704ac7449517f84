// Request latency end to end: the bench plays the module on a pseudo-terminal;
// for each of 100 "读取CH1" requests it measures from the moment its reply's last
// byte is written to the moment the value shows in CH1. By design this lies
// between about 400 and 500 ms: up to one 50 ms poll, more than 100 ms of
// silence, then the 300 ms settle delay.
#include "BenchMode.h"
#include "Module1.h"
#include "Prompt.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <termios.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int requests = argc > 1 ? std::atoi(argv[1]) : BenchCount(100, 3);
    PseudoTerminal master;
    if (master.path().isEmpty())
        return 1;
    PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{1, master.path()}}));

    RecordingPrompt prompt;
    frmMain w(Seams::Real(&prompt));
    w.Cycle().SetAllowMonitor(true);
    w.Slaveaddr->setText(QStringLiteral("1"));
    w.Cycle().CreatePortObject();
    if (w.oComm()->OpenComm(1, 9600, 0, 0) != 0)
        return 1;

    QList<double> ms;
    for (int i = 0; i < requests; ++i) {
        // The click writes the request at once: forget what came before it, not the request.
        master.Forget();
        w.Command8->click();
        if (master.WaitFor(8, 2000, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); }).size() != 8)
            return 2;
        // A module answers at no fixed phase of the poll: wait 0..49 ms first.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < (i * 37) % 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const int16_t value = static_cast<int16_t>(200 + i);
        QByteArray body = QByteArray::fromHex("010302");
        body.append(static_cast<char>(value >> 8));
        body.append(static_cast<char>(value & 0xFF));
        const QByteArray reply = WithCRC(body);
        if (!master.Write(reply))
            return 3;
        tcdrain(master.masterFd());
        QElapsedTimer t;
        t.start();
        const QString expected = QString::number(value / 10.0);
        while (w.CH1->text() != expected && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        ms.append(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "| request latency, last reply byte to field (%d requests) | median %.1f ms, worst %.1f ms, best %.1f ms |\n",
        requests, ms[ms.size() / 2], ms.last(), ms.first());
    w.oComm()->CloseComm();
    w.Cycle().ReleasePortObject();
    PComm::UseBackend(nullptr);
    return 0;
}
