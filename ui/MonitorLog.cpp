#include "MonitorLog.h"

#include "LeanScrollBar.h"

#include <QScrollBar>
#include <QTextCursor>

MonitorLog::MonitorLog(QWidget* parent) : QPlainTextEdit(parent), bar(new LeanScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("txtMonitor"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Every line moves the scroll bar; it paints again only where it changed.
    setVerticalScrollBar(bar);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
}

void MonitorLog::AddMonitorLine(const QString& text)
{
    // Appends in place: the log is never set again as a whole, so it stays fast all day.
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    line += QLatin1Char('\n');
    // The range grows as the text does and the value then follows it to the end:
    // the bar paints once, what differs when both are done.
    const LeanScrollBar::Batch once(bar);
    QTextCursor caret = textCursor();
    if (!caret.hasSelection() && caret.atEnd()) {
        // The caret is after the last character already: text inserted there
        // leaves it after the new last character, with no need to place it.
        caret.insertText(line);
    } else {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(line);
        setTextCursor(end);
    }
    bar->setValue(bar->maximum());
}

QString MonitorLog::MonitorText() const { return toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }

void MonitorLog::SetMonitorText(const QString& text)
{
    QString plain = text;
    setPlainText(plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
