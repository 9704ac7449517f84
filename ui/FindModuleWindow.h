#pragma once
// "查找模块": the fast scan in a window of its own, opened from the menu. It shows
// how far the scan has got (ports × rates × parities × stop bits) and what it is
// trying, lists the modules it finds, and a click on one hands the line it answered
// on (port, rate, stop bits, parity) and its station to the main window's
// connection panel and "地址", as the operator would set them by hand (the port is
// not opened). Cancel stops the scan at once.

#include "FastScan.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The main window's controls a chosen module is handed to; any but ports and rates may be null.
struct ConnectionControls
{
    QComboBox* ports = nullptr;    // "COMn"
    QComboBox* rates = nullptr;    // "9600" ...
    QComboBox* stopBits = nullptr; // "1", "2"
    QComboBox* parity = nullptr;   // "None", "Odd", "Even"
    QLineEdit* station = nullptr;  // the station address the requests carry
};

class FindModuleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FindModuleWindow(ScanEnvironment environment, QWidget* parent = nullptr);
    ~FindModuleWindow() override;

    // The lines to scan; without a call every port of the port map at the time of Start.
    void SetTargets(const QList<ScanTarget>& targets);

    void Start();
    void Cancel();
    bool Running() const;

    // Selects "COMn" and the rate in the connection lists; false (nothing changed)
    // when either list lacks the entry.
    static bool SelectIn(QComboBox* ports, QComboBox* rates, int comPort, int rate);
    // Selects the module's port, rate, stop bits and parity and puts its station in
    // the station box; false (nothing changed) when a list lacks the entry.
    static bool SelectIn(const ConnectionControls& controls, const FoundModule& module);
    // The main window's menu entry: shows the one find window of owner (made on first use),
    // whose chosen module is handed to controls.
    static FindModuleWindow* ShowFor(QWidget* owner, const ConnectionControls& controls);
    static FindModuleWindow* ShowFor(QWidget* owner, QComboBox* ports, QComboBox* rates)
    {
        return ShowFor(owner, ConnectionControls{ports, rates});
    }

    QProgressBar* Progress = nullptr;
    QLabel* Current = nullptr;
    QTableWidget* Found = nullptr;
    QPlainTextEdit* Notes = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* CancelButton = nullptr;

    static QString ParityText(ScanParity parity);
    static QString OpenFailureText(const ScanTarget& target, const SerialError& error);

signals:
    // The line the module answered on: its port, rate, stop bits (1, 2), parity and its station.
    void ModuleChosen(int comPort, int baudRate, int stopBits, ScanParity parity, int station);

private:
    void OnProgress(int done, int total, const ScanTarget& target, const LineSetting& setting, int station);
    void OnFound(const FoundModule& module);
    void OnEnded(std::function<QString()> text);
    // The fixed texts, set again on a language change.
    void SetTexts();
    // The line under the progress bar, kept as how to word it, so that it follows the language.
    void ShowCurrent(std::function<QString()> text);
    void changeEvent(QEvent* event) override;
    void OnRowClicked(int row);
    void ShowRunning(bool running);

    std::unique_ptr<ScanMemory> ownMemory; // ShowFor's: the tool's settings file
    QLabel* hint = nullptr;
    QLabel* notesCaption = nullptr; // says what the notes below the list are
    std::function<QString()> currentText;
    std::unique_ptr<FastScan> scan;
    std::optional<QList<ScanTarget>> targets;
    QList<FoundModule> modules;
};
