// The monitor log widget: what it holds after appends, and that it shows what
// the request cycle reports, "发送: " and "接收: " entries in their order.
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "MonitorLog.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"

#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

namespace {

// What the window shows of a widget now: its place in the window's backing store.
QImage Shown(QWidget* w)
{
    QWidget* window = w->window();
    const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
    return window->windowHandle()
        ->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), at.width(), at.height())
        .toImage();
}

// The regions a widget is asked to paint.
struct PaintRects : QObject
{
    QList<QRegion> rects;
    explicit PaintRects(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

} // namespace

class tst_monitorlog : public QObject
{
    Q_OBJECT
private slots:
    // Each line moves the scroll bar, which then paints only where it changed:
    // what the window shows is at every step what a whole paint of it shows.
    void theScrollBarShowsWhatAWholePaintShows()
    {
        MonitorLog log;
        log.resize(300, 200);
        log.SetMonitorText(QStringLiteral("本软件不支持43000波特率\r\n自动查找功能只能接一个设备\r\n"));
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QScrollBar* bar = log.verticalScrollBar();
        const PaintRects painted(bar);
        int partial = 0;
        for (int line = 1; line <= 300; ++line) {
            // Now and then the user has scrolled up: the new line brings the handle back down.
            const bool scrolledUp = line % 50 == 1 && line > 1;
            if (scrolledUp) {
                bar->setValue(bar->value() - 5);
                QCoreApplication::processEvents();
            }
            log.AddMonitorLine(QStringLiteral("接收: \r\n01 03 04 00 FD 01 02 %1").arg(line));
            QCoreApplication::processEvents();
            if (line % 7 != 0 && line < 290 && !scrolledUp && line > 20)
                continue;
            const QImage shown = Shown(bar);
            bar->repaint();
            QCOMPARE(Shown(bar), shown);
        }
        for (const QRegion& r : painted.rects)
            partial += r != QRegion(bar->rect());
        QVERIFY(partial > 0);
        // A long log keeps its handle at the bottom, at its least length: a new line
        // paints nothing of the bar, though its range grew before its value followed.
        const qsizetype before = painted.rects.size();
        log.AddMonitorLine(QStringLiteral("发送: \r\n01 03 00 28 00 02"));
        QCoreApplication::processEvents();
        QCOMPARE(painted.rects.size(), before);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Wherever the caret was (at the end, inside the text, around a selection),
    // it is after the last character once a line is added, and the line in view.
    void theCaretEndsAfterTheLastCharacter_data()
    {
        QTest::addColumn<int>("caretAt"); // -1: at the end
        QTest::addColumn<int>("selected");
        QTest::newRow("at the end") << -1 << 0;
        QTest::newRow("at the start") << 0 << 0;
        QTest::newRow("inside") << 3 << 0;
        QTest::newRow("a selection") << 1 << 4;
        QTest::newRow("a selection to the end") << 2 << -1;
    }
    void theCaretEndsAfterTheLastCharacter()
    {
        QFETCH(int, caretAt);
        QFETCH(int, selected);
        MonitorLog log;
        log.resize(300, 120);
        for (int i = 0; i < 20; ++i)
            log.AddMonitorLine(QStringLiteral("发送: \r\n01 03 00 28 00 02 %1").arg(i));
        QTextCursor caret = log.textCursor();
        if (caretAt >= 0) {
            caret.setPosition(caretAt);
            if (selected > 0)
                caret.setPosition(caretAt + selected, QTextCursor::KeepAnchor);
            else if (selected < 0)
                caret.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            log.setTextCursor(caret);
        }
        const QString before = log.MonitorText();
        log.AddMonitorLine(QStringLiteral("接收: \r\n01 03 04 00 FD 01 02"));
        QCOMPARE(log.MonitorText(), before + QStringLiteral("接收: \r\n01 03 04 00 FD 01 02\r\n"));
        QVERIFY(!log.textCursor().hasSelection());
        QCOMPARE(log.textCursor().position(), log.document()->characterCount() - 1);
        QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
    }

    void logAppendsAfterWhatItHolds()
    {
        MonitorLog log;
        log.SetMonitorText(QStringLiteral(" "));
        log.AddMonitorLine(QStringLiteral("a"));
        log.AddMonitorLine(QStringLiteral("b\r\nc"));
        QCOMPARE(log.MonitorText(), QStringLiteral(" a\r\nb\r\nc\r\n"));
    }

    void logShowsWhatTheCycleReports()
    {
        ManualClock clock;
        RecordingPrompt prompt;
        auto backend = std::make_shared<MemorySerialBackend>();
        MemorySerialBackend::Port& port = backend->AddPort(1);
        port.onWrite = [](MemorySerialBackend::Port& p, const QByteArray&) {
            p.Feed(QByteArray::fromHex("01030200FD79C5"));
        };
        PComm::UseBackend(backend);
        {
            RequestCycle cycle(clock.MakeSeams(&prompt));
            MonitorLog log;
            log.SetMonitorText(QStringLiteral("log\r\n"));
            connect(&cycle, &RequestCycle::MonitorLine, &log, &MonitorLog::AddMonitorLine);
            cycle.SetAllowMonitor(true);
            cycle.CreatePortObject();
            QCOMPARE(cycle.oComm()->OpenComm(1, 9600, 0, 0), 0);
            cycle.SetPendingCmd(2);
            cycle.SendCommand(QStringLiteral("01 03 00 28 00 01"));
            clock.Advance(600);
            QCOMPARE(log.MonitorText(), QStringLiteral("log\r\n发送: \r\n01 03 00 28 00 01 04 02\r\n"
                                                       "接收: \r\n01 03 02 00 FD 79 C5\r\n"));
        }
        PComm::UseBackend(nullptr);
    }
};

QTEST_MAIN(tst_monitorlog)
#include "tst_monitorlog.moc"
