// Wall time of an auto-search that finds the virtual module (as COM3 at each of
// a few rates), against the sum of the waits the scan plans.
#include "AutoSearchWindow.h"
#include "PComm.h"
#include "PlannedWaits.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "SimProcess.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    for (int rate : {2400, 9600, 115200}) {
        SimProcess sim;
        if (!sim.start({QStringLiteral("--baud"), QString::number(rate)})) {
            std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
            return 1;
        }
        PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{3, sim.linkPath()}}));
        RecordingPrompt prompt;
        AutoSearchWindow window(Seams::Real(&prompt));
        window.SetMonitorText(QString());
        window.CreatePortObject();
        window.CreateAutoDetect();
        window.ComboPort->addItems({QStringLiteral("COM1"), QStringLiteral("COM3")});

        QElapsedTimer wall;
        wall.start();
        window.Command1_Click();
        while (window.SearchRunning() && wall.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const qint64 wallMs = wall.elapsed();
        const QStringList lines = window.MonitorText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const int planned = PlannedWaitsMs(lines, 8, 3);
        std::printf("| auto-search finding the module at %d bit/s on COM3 | wall %lld ms, planned waits %d ms, rest %lld ms%s |\n",
                    rate, wallMs, planned, wallMs - planned,
                    window.Combt->currentText() == QString::number(rate) ? "" : " (NOT FOUND)");
        window.oComm.reset();
        PComm::UseBackend(nullptr);
    }
    return 0;
}
