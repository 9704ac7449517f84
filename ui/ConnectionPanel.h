#pragma once
// The connection panel "通迅口": the port and line-setting lists, open and close
// of the port through the request cycle's oComm, and the two list positions kept
// between runs. The controls are made as children of the given client widget,
// whose layout puts them into Frame1.

#include <QObject>
#include <cstdint>

class QComboBox;
class QPushButton;
class QWidget;
class Prompt;
class RequestCycle;

class ConnectionPanel final : public QObject
{
    Q_OBJECT
public:
    ConnectionPanel(RequestCycle& cycle, Prompt* prompt, QWidget* client, QObject* parent = nullptr);
    ~ConnectionPanel() override;

    QComboBox* ComboPort = nullptr;
    QComboBox* Combt = nullptr; // its twelve rates are filled here
    QComboBox* StopBit = nullptr;
    QComboBox* Parity = nullptr;
    QPushButton* cmdOpenPort = nullptr;
    QPushButton* cmdClosePort = nullptr;

    // The panel's part of the window's load, once oComm exists: the line settings'
    // first entries, the button state, the ports that open and the stored positions.
    void Load();
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void SetButtonState();

    // Selects the port and the rate at which the auto-search found the module.
    void SelectFound(int32_t port, int32_t rate);
    // Disables (or enables again) the panel while the auto-search holds the port.
    void LockForSearch(bool locked);

signals:
    // The operator opened or closed the port (whether or not the port opened).
    void OpenClicked();
    void CloseClicked();
    // The buttons were set for a port that is (or is not) open: after every open,
    // close and load, whatever the click's outcome.
    void PortStateShown(bool open);

private:
    RequestCycle& cycle;
    Prompt* const prompt;
};
