#pragma once
// The monitor log txtMonitor: a read-along of every frame sent and every reply
// accepted (the request cycle's MonitorLine texts) and of the auto-search's
// progress. Texts come and go with CR LF line ends, as the log shows them.

#include <QPlainTextEdit>

class LeanScrollBar;

class MonitorLog final : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MonitorLog(QWidget* parent = nullptr);

    // Appends the text and a line break and scrolls so that the newest line is in view.
    void AddMonitorLine(const QString& text);
    // The whole log text, lines ended by CR LF.
    QString MonitorText() const;
    // Replaces the whole log text.
    void SetMonitorText(const QString& text);

private:
    LeanScrollBar* bar;
};
