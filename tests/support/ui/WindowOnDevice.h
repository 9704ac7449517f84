#pragma once
// The main window on the real serial layer (Qt Serial Port) as the program starts
// it, with COM3 standing for a device path through the port map, for the
// end-to-end tests of faults on the line:
//
//   WindowOnDevice tool(sim.linkPath());   // or a pseudo-terminal's path
//   QVERIFY(tool.Open());                  // COM3 at 9600
//   tool.window->Command8_Click(); ... tool.prompt.messages ...

#include "Module1.h"
#include "PComm.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "frmMain.h"

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

// The main window on the real serial layer, with COM3 standing for `device`.
struct WindowOnDevice
{
    explicit WindowOnDevice(const QString& device)
    {
        qputenv("ZRV7716_PORTS", ("COM3=" + device).toLocal8Bit());
        PComm::UseBackend(std::make_shared<QtSerialBackend>());
        window = std::make_unique<frmMain>(Seams::Real(&prompt));
        window->Form_Load();
        window->Slaveaddr->setText(QStringLiteral("1"));
    }
    ~WindowOnDevice()
    {
        window->Form_Unload();
        window.reset();
        PComm::UseBackend(nullptr);
        qunsetenv("ZRV7716_PORTS");
    }
    bool Open(const QString& baud = QStringLiteral("9600"))
    {
        window->ComboPort->setCurrentIndex(window->ComboPort->findText(QStringLiteral("COM3")));
        window->Combt->setCurrentIndex(window->Combt->findText(baud));
        window->cmdOpenPort_Click();
        return window->oComm()->PortOpen();
    }
    RecordingPrompt prompt;
    std::unique_ptr<frmMain> window;
};

// Station 1's reply to a read of one register holding value, with its CRC.
inline QByteArray OneRegisterReply(int16_t value)
{
    QByteArray body = QByteArray::fromHex("010302");
    body.append(static_cast<char>(value >> 8));
    body.append(static_cast<char>(value & 0xFF));
    return WithCRC(body);
}
