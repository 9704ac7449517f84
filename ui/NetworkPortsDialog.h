#pragma once
// "网络串口": the network ports kept in the settings (COMn → URL), listed; one
// added (a COM number and a URL), tested (a connection with a short time-out
// says "connected" or why not) or removed. Not modal: it stays open beside the
// window, and tells after each change so that the port list is filled again.

#include "NetworkPorts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class NetworkPortsDialog final : public QDialog
{
    Q_OBJECT
public:
    NetworkPortsDialog(NetworkPorts ports, NetworkPorts::Connector connect, QWidget* parent = nullptr);

    QTableWidget* table = nullptr;
    QSpinBox* number = nullptr;
    QLineEdit* url = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* testButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* result = nullptr;

    void Add();
    // Tests the URL in the address box (a selected row puts its own there).
    void Test();
    void Remove();
    QString Result() const;

signals:
    // A port was added or removed.
    void Changed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void SetTexts();
    void ShowList();
    void Selected();
    int SelectedNumber() const;

    QLabel* numberLabel = nullptr;
    QLabel* urlLabel = nullptr;
    NetworkPorts ports;
    NetworkPorts::Connector connect;
};
