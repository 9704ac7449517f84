// The line monitor window over the real request cycle, a port in memory and a
// fake clock: what it shows, its counts, pause, filter and the saved text.

#include "LineMonitorWindow.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sends requests through a RequestCycle whose serial port lives in memory and whose clock is moved
// by hand, then reads back what the line monitor made of them. Each test builds its own Fixture,
// calls Exchange once per request, and checks the window's text through Lines and its table
// through Cell. Exchange is also what moves the clock, so results do not hang on the speed of the
// machine. The helper here turns hex into a frame with its checksum; a reply meant to fail that
// check is spelled out in full instead.
QByteArray Crc(const char* hex) { return WithCRC(QByteArray::fromHex(hex)); }

struct Fixture
{
    // Members are set up from top to bottom. port refers into backend, so backend has to stay
    // above it.
    ManualClock clock{1000};
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = backend->AddPort(1);
    std::unique_ptr<RequestCycle> cycle;
    std::unique_ptr<LineMonitorWindow> window;

    Fixture()
    {
        // The backend goes in before the cycle makes its port object, so that opening port 1
        // reaches the port added above.
        PComm::UseBackend(backend);
        cycle = std::make_unique<RequestCycle>(clock.MakeSeams(&prompt));
        cycle->CreatePortObject();
        cycle->oComm()->OpenComm(1, 9600, 0, 0);
        window = std::make_unique<LineMonitorWindow>(
            ToolSources{.seams = clock.MakeSeams(&prompt),
                        .lineShape =
                            [] {
                                return LineShape{9600, false, LineCode::StopBits::One};
                            }},
            *cycle);
    }
    ~Fixture()
    {
        // The window was built on *cycle, so it goes first. Both go by hand because members would
        // otherwise outlive this body and still exist when the backend is taken away.
        window.reset();
        cycle.reset();
        PComm::UseBackend(nullptr);
    }
    // A request to station, its reply fed at once (read at the next poll), then time for the cycle to take it.
    void Exchange(const char* request, const QByteArray& reply)
    {
        cycle->SetPendingCmd(7);
        cycle->SendCommand(QString::fromLatin1(request));
        if (!reply.isEmpty())
            port.Feed(reply);
        // An empty reply feeds nothing, and this same step then has to outlast the cycle's wait:
        // the no-answer lines come from it.
        clock.Advance(2000);
    }
    // Skipping empty parts makes a cleared view an empty list instead of a list with one empty
    // string.
    QStringList Lines() const { return window->view->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem* item = window->statsTable->item(row, column);
        return item ? item->text() : QString();
    }
};

} // namespace

class TestLineMonitorWindow : public QObject
{
    Q_OBJECT
private slots:
    void showsFramesRepliesAndCounts();
    void pauseHoldsTheViewAndResumeShowsAll();
    void filterShowsOneStation();
    void savesTheShownLinesAsUtf8();
    void forgetsWhatTheLineShowedOnReopening();
};

void TestLineMonitorWindow::showsFramesRepliesAndCounts()
{
    Fixture f;
    f.Exchange("01 03 00 21 00 01", Crc("0103021234"));
    // fromHex skips the space. 83 is function 03 with its top bit set, the mark of an exception
    // reply, and 02 is its code.
    f.Exchange("01 03 00 21 00 01", Crc("0183 02"));
    f.Exchange("01 03 00 21 00 01", QByteArray::fromHex("01030212340000"));
    f.Exchange("01 03 00 21 00 01", {});
    const QStringList lines = f.Lines();
    // Four exchanges give two lines each: even indexes are requests, odd ones what came of them.
    QCOMPARE(lines.size(), 8);
    QVERIFY2(lines[0].contains(QStringLiteral("→  01 03 00 21 00 01")), qPrintable(lines[0]));
    // Written at a tick, read at the next poll: a reply time is shown, the verdict last.
    QVERIFY2(lines[1].contains(QStringLiteral("←  01 03 02 12 34")) && lines[1].contains(QStringLiteral(" ms  正常")),
             qPrintable(lines[1]));
    QVERIFY2(lines[3].endsWith(QStringLiteral("异常 02 非法数据地址")), qPrintable(lines[3]));
    QVERIFY2(lines[5].endsWith(QStringLiteral("CRC错误")), qPrintable(lines[5]));
    QVERIFY2(lines[7].endsWith(QStringLiteral("站 1 无应答")), qPrintable(lines[7]));
    QCOMPARE(f.window->statsTable->rowCount(), 1);
    const QStringList counts{f.Cell(0, 0), f.Cell(0, 1), f.Cell(0, 2), f.Cell(0, 3), f.Cell(0, 4), f.Cell(0, 5)};
    // Station 1, four requests, three of them answered with bytes, and one each of the exception,
    // the checksum error and the silence.
    QCOMPARE(counts, (QStringList{"1", "4", "3", "1", "1", "1"}));
    // The table's columns take its whole width.
    f.window->resize(900, 600);
    f.window->show();
    QCoreApplication::processEvents();
    QVERIFY(f.window->statsTable->horizontalHeader()->length() >= f.window->statsTable->viewport()->width() - 1);
    // toInt gives 0 for a blank cell, so the first check also fails when no reply time was
    // entered.
    QVERIFY(f.Cell(0, 6).toInt() > 0 && f.Cell(0, 6).toInt() <= f.Cell(0, 7).toInt() &&
            f.Cell(0, 7).toInt() <= f.Cell(0, 8).toInt());
}

void TestLineMonitorWindow::pauseHoldsTheViewAndResumeShowsAll()
{
    Fixture f;
    f.Exchange("01 03 00 21 00 01", Crc("0103021234"));
    f.window->pauseButton->click();
    f.Exchange("02 03 00 21 00 01", Crc("0203021234"));
    // Station 2's two lines are held back here but not lost: after the second click they make
    // four.
    QCOMPARE(f.Lines().size(), 2);
    f.window->pauseButton->click();
    QCOMPARE(f.Lines().size(), 4);
    f.window->clearButton->click();
    QVERIFY(f.Lines().isEmpty());
    QCOMPARE(f.window->statsTable->rowCount(), 0);
}

void TestLineMonitorWindow::filterShowsOneStation()
{
    Fixture f;
    f.Exchange("01 03 00 21 00 01", Crc("0103021234"));
    f.Exchange("02 03 00 21 00 01", Crc("0203021234"));
    f.window->stationFilter->setValue(2);
    const QStringList lines = f.Lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].contains(QStringLiteral("02 03 00 21")));
    f.Exchange("01 03 00 21 00 01", Crc("0103021234"));
    QCOMPARE(f.Lines().size(), 2);
    f.window->stationFilter->setValue(-1);
    // Three exchanges of two lines each: those the filter hid were kept, including the pair that
    // arrived while it was set.
    QCOMPARE(f.Lines().size(), 6);
}

void TestLineMonitorWindow::savesTheShownLinesAsUtf8()
{
    Fixture f;
    f.Exchange("01 03 00 21 00 01", Crc("0103021234"));
    f.Exchange("01 03 00 21 00 01", {});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.txt"));
    // Stands in for the file dialog, so the click can run unattended.
    f.window->chooseSavePath = [&] { return path; };
    f.window->saveButton->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    QCOMPARE(saved, f.window->view->toPlainText() + QLatin1Char('\n'));
    QVERIFY(saved.contains(QStringLiteral("无应答")));
    // A folder that does not exist: nothing is written and the window says so.
    QVERIFY(!f.window->SaveShown(dir.filePath(QStringLiteral("no/such/line.txt"))));
}

// Whether the line echoes is known of the port as it was opened: opened again, it
// may have another adapter behind it, and the monitor asks again.
void TestLineMonitorWindow::forgetsWhatTheLineShowedOnReopening()
{
    Fixture f;
    // The request's own frame comes back ahead of the reply, as on a line that echoes. The silent
    // exchange after it must not undo that finding.
    f.Exchange("01 03 00 21 00 01", Crc("010300210001") + Crc("0103021234"));
    QCOMPARE(f.window->Monitor().LineEchoes(), std::optional(true));
    f.Exchange("01 03 00 21 00 01", {});
    QCOMPARE(f.window->Monitor().LineEchoes(), std::optional(true));

    f.cycle->oComm()->CloseComm();
    QCOMPARE(f.cycle->oComm()->OpenComm(1, 9600, 0, 0), 0);
    f.Exchange("01 03 00 21 00 01", {});
    // nullopt means not known, which differs from false. One silent exchange on the fresh port
    // gives nothing to judge by.
    QCOMPARE(f.window->Monitor().LineEchoes(), std::nullopt);
}

QTEST_MAIN(TestLineMonitorWindow)
#include "tst_linemonitorwindow.moc"
