#pragma once
// The main window's status bar, two rows under the client area:
//   the notice: why the port did not open or went away, the no-reply hint, a
//     save's result, else how many devices do not open (elided; full in its tooltip);
//     a settings file that cannot be read stands in front of all but why the port
//     does not work, until the operator clicks it
//   the line: "COM3 → /dev/ttyUSB0 9600 8N1" or "串口已关闭", and the counters
//     since the open (a click on them resets them)

#include "LineCounters.h"

#include <QStatusBar>

class QLabel;
class ElidedLabel;
class CountersLabel;

class MainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    // Why the last open failed or the open line vanished; empty clears it.
    void SetPortProblem(const QString& text);
    // The no-reply hint; empty clears it.
    void SetHint(const QString& text);
    // How many devices do not open and why the first; empty when all do.
    void SetSurvey(const QString& text);
    // A passing message (a save's result): shown until the next notice of any kind.
    void SetPassing(const QString& text);
    // Why the settings file cannot be read (empty: it can); told in the notice
    // row until the operator clicks it there, whatever the other notices do.
    void SetSettingsProblem(const QString& why);
    QString SettingsProblem() const { return settingsProblem; }
    static QString SettingsProblemText(const QString& why);
    // What the notice row shows now, in full.
    QString Notice() const;
    QString PortProblem() const { return portProblem; }

    void SetLine(const QString& text);
    QString Line() const;
    void SetCounts(const LineCounts& counts);
    QString CountsText() const;

    static QString LineText(const QString& portName, const QString& device, int32_t baudrate, int dataBits,
                            int parityIndex, int stopBitIndex);
    static QString ClosedText();
    static QString CountsTextOf(const LineCounts& counts);
    static QString NoReplyHint();

signals:
    void CountersClicked();

protected:
    // The counters, the closed line and the fixed texts are written again in the new language.
    void changeEvent(QEvent* event) override;

private:
    void ShowNotice();
    void SetTexts();
    // The operator clicked the notice: a settings problem it showed has been seen.
    void NoticeClicked();
    bool ShowsSettingsProblem() const { return !settingsProblem.isEmpty() && portProblem.isEmpty(); }
    bool lineClosed = false; // the line shows ClosedText()

    LineCounts shownCounts;
    QString portProblem, hint, survey, passing, settingsProblem;
    ElidedLabel* notice = nullptr;
    QLabel* line = nullptr;
    CountersLabel* counters = nullptr;
};
