#include "RequestCycleWindow.h"

#include "Module1.h"
#include "Prompt.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

RequestCycleWindow::RequestCycleWindow(Seams s, QWidget* parent)
    : QWidget(parent), seams(std::move(s))
{
    txtMonitor = new QPlainTextEdit(this);
    txtMonitor->setObjectName(QStringLiteral("txtMonitor"));
    txtMonitor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtMonitor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMonitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMonitor->setUndoRedoEnabled(false);

    Timer1 = seams.NewTimer();
    Timer1->setInterval(300);
    connect(Timer1.get(), &ITimer::Timer, this, &RequestCycleWindow::Timer1_Timer);
    timerPCComm = seams.NewTimer();
}

RequestCycleWindow::~RequestCycleWindow() = default;

void RequestCycleWindow::CreatePortObject()
{
    oComm = std::make_unique<cComm>(seams.GetTickCount);
    oComm->InitObject(timerPCComm.get());
    connect(oComm.get(), &cComm::OnComm, this, &RequestCycleWindow::oComm_OnComm);
}

void RequestCycleWindow::ReleasePortObject() { oComm.reset(); }

void RequestCycleWindow::SendCommand(const QString& text)
{
    const std::optional<QByteArray> body = GetByteArrForHexString(text, QStringLiteral(" "));
    if (!body)
        return; // the request builders check their fields; a text that does not convert sends nothing
    const QByteArray frame = WithCRC(*body);
    if (oComm && oComm->PortOpen()) {
        oComm->SendData(frame);
        if (AllowMonitor)
            AddMonitorLine(SentLabel + QStringLiteral("\r\n") + GetHEXString(frame));
    } else {
        seams.prompt->Show(PortClosedMessage, kAppTitle, PromptIcon::Information);
    }
}

void RequestCycleWindow::AddMonitorLine(const QString& text)
{
    // Appends in place: the log is never set again as a whole, so it stays fast all day.
    QTextCursor end(txtMonitor->document());
    end.movePosition(QTextCursor::End);
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    end.insertText(line + QLatin1Char('\n'));
    txtMonitor->setTextCursor(end);
    txtMonitor->verticalScrollBar()->setValue(txtMonitor->verticalScrollBar()->maximum());
}

QString RequestCycleWindow::MonitorText() const
{
    return txtMonitor->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void RequestCycleWindow::SetMonitorText(const QString& text)
{
    QString plain = text;
    txtMonitor->setPlainText(plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void RequestCycleWindow::oComm_OnComm()
{
    if (PendingCmd == -1)
        return; // the frame stays in the port object for the auto-search
    Timer1->stop();
    Timer1->start();
}

void RequestCycleWindow::Timer1_Timer()
{
    Timer1->stop();
    if (PendingCmd != -1)
        ParseReply();
}

void RequestCycleWindow::ParseReply()
{
    if (PendingCmd == -1 || !oComm)
        return;
    ReplyBytes = oComm->GetData();
    if (ReplyBytes.size() < 2)
        return;
    if (!CheckCRC(ReplyBytes, static_cast<int16_t>(std::min<qsizetype>(ReplyBytes.size(), INT16_MAX))))
        return;
    DecodeReply();
    if (AllowMonitor)
        AddMonitorLine(ReceivedLabel + QStringLiteral("\r\n") + GetHEXString(ReplyBytes));
}
