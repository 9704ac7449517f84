#pragma once
// The main window on the real serial layer with its port open on the virtual
// module, for the end-to-end tests of the buttons and the tool windows:
//
//   WindowOnSim on;
//   QVERIFY2(on.Start({"--fixed-temp", "25"}), qPrintable(on.error));  // in initTestCase
//   on.window->Command8_Click(); ... on.prompt.messages ...
//   on.Stop();                                                          // in cleanupTestCase

#include "PComm.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "SimProcess.h"
#include "frmMain.h"

#include <QAction>
#include <QLineEdit>
#include <QStringList>
#include <memory>

class WindowOnSim
{
public:
    static constexpr int kComPort = 3;

    ~WindowOnSim() { Stop(); }

    // Starts the module with simArgs, lists it as COM3 and opens the window's port
    // there at 9600 8N1 for station 1, with the monitor log on. On failure, error says why.
    bool Start(const QStringList& simArgs)
    {
        if (!sim.start(simArgs)) {
            error = sim.errorString();
            return false;
        }
        PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{kComPort, sim.linkPath()}}));
        window = std::make_unique<frmMain>(Seams::Real(&prompt));
        window->Cycle().SetAllowMonitor(true);
        window->Slaveaddr->setText(QStringLiteral("1"));
        window->Cycle().CreatePortObject();
        const int opened = window->oComm()->OpenComm(kComPort, 9600, 0, 0);
        if (opened != 0) {
            error = QStringLiteral("OpenComm on the virtual module returned %1").arg(opened);
            return false;
        }
        return true;
    }
    // Opens a window from the menu entry named action, as the operator does.
    template <typename Window>
    Window& Open(const char* action)
    {
        window->findChild<QAction*>(QString::fromLatin1(action))->trigger();
        return *window->findChild<Window*>();
    }
    void Stop()
    {
        if (window && window->oComm())
            window->oComm()->CloseComm();
        window.reset();
        PComm::UseBackend(nullptr);
        sim.stop();
    }

    SimProcess sim;
    RecordingPrompt prompt;
    std::unique_ptr<frmMain> window;
    QString error;
};
