// The live trend window on a fake clock and a played request line: what the
// chart and the span summary show, gaps, and the CSV record, including a disk
// that refuses a row in the middle of a recording.

#include "FakeRequestLine.h"
#include "ManualClock.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "TrendWindow.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <csignal>
#include <sys/resource.h>

namespace {

struct TrendFixture
{
    ManualClock clock;
    RecordingPrompt prompt;
    FakeRequestLine line{clock.NewTimer()};
    bool hundredths = false;
    TrendWindow window{
        {&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [this] { return hundredths; }}};

    // One read at the interval, answered with CH1 and CH2 as register values.
    void Read(int ch1, int ch2)
    {
        clock.AdvanceUntil([&] { return line.sent.size() > answered; }, 2000);
        ++answered;
        const QByteArray body = QByteArray::fromHex("010304") + Register(ch1) + Register(ch2);
        line.ReplyBody(body);
        clock.Advance(1);
    }
    void Miss()
    {
        clock.AdvanceUntil([&] { return line.sent.size() > answered; }, 2000);
        ++answered;
        clock.Advance(FakeRequestLine::kReplyWaitMs + 1);
    }
    static QByteArray Register(int v)
    {
        const auto u = static_cast<uint16_t>(v);
        return QByteArray(1, static_cast<char>(u >> 8)) + QByteArray(1, static_cast<char>(u & 0xFF));
    }
    QString Summary(int row, int column) const { return window.summaryTable->item(row, column)->text(); }
    qsizetype answered = 0;
};

} // namespace

class tst_trendwindow : public QObject
{
    Q_OBJECT

private slots:
    void showsBothChannelsAndTheirSpan()
    {
        TrendFixture f;
        f.window.startButton->click();
        f.Read(253, 248);
        f.Read(255, 247);
        f.Read(251, 249);
        QCOMPARE(f.Summary(TrendWindow::CH1, 0), QStringLiteral("25.1"));
        QCOMPARE(f.Summary(TrendWindow::CH1, 1), QStringLiteral("25.1"));
        QCOMPARE(f.Summary(TrendWindow::CH1, 2), QStringLiteral("25.5"));
        QCOMPARE(f.Summary(TrendWindow::CH1, 3), QStringLiteral("25.30"));
        QCOMPARE(f.Summary(TrendWindow::CH2, 1), QStringLiteral("24.7"));
        QCOMPARE(f.window.History(TrendWindow::CH2).Points().size(), 3u);
        QVERIFY(!f.window.startButton->isEnabled());
        QVERIFY(f.window.pauseButton->isEnabled());
    }

    void hundredthsFollowTheBox()
    {
        TrendFixture f;
        f.hundredths = true;
        f.window.startButton->click();
        QCOMPARE(f.line.sent.last().request, QStringLiteral("01 03 00 3c 00 02"));
        f.Read(2512, 2498);
        f.Read(2514, 2498);
        QCOMPARE(f.Summary(TrendWindow::CH1, 2), QStringLiteral("25.14"));
        QCOMPARE(f.Summary(TrendWindow::CH1, 3), QStringLiteral("25.130"));
    }

    void aMissedReplyBreaksTheLine()
    {
        TrendFixture f;
        f.window.startButton->click();
        f.Read(250, 250);
        f.Read(251, 250);
        f.Miss();
        QVERIFY(f.window.statusLabel->text().contains(QStringLiteral("没有回复")));
        f.Read(252, 250);
        f.Read(253, 250);
        const QList<QLineSeries*> pieces = f.window.Pieces(TrendWindow::CH1);
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0]->count(), 2);
        QCOMPARE(pieces[1]->count(), 2);
        QCOMPARE(f.Summary(TrendWindow::CH1, 1), QStringLiteral("25.0")); // the gap counts for nothing
    }

    void aNewReadingRedrawsOnlyWhatChanged()
    {
        // Every piece or axis handed to the chart again is laid out and drawn again:
        // a reading that moves only the newest piece, within the scale, touches no more.
        TrendFixture f;
        f.window.startButton->click();
        f.Read(250, 250);
        f.Read(251, 250);
        f.Miss();
        f.Read(252, 250);
        f.Read(253, 250);
        const QList<QLineSeries*> pieces = f.window.Pieces(TrendWindow::CH1);
        QCOMPARE(pieces.size(), 2);
        auto* valueAxis = qobject_cast<QValueAxis*>(
            f.window.findChild<QChartView*>(QStringLiteral("trendChart"))->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(valueAxis);
        const double low = valueAxis->min(), high = valueAxis->max();
        QSignalSpy oldPiece(pieces[0], &QXYSeries::pointsReplaced);
        QSignalSpy newPiece(pieces[1], &QXYSeries::pointsReplaced);
        QSignalSpy range(valueAxis, &QValueAxis::rangeChanged);
        QSignalSpy ticks(valueAxis, &QValueAxis::tickCountChanged);
        QSignalSpy format(valueAxis, &QValueAxis::labelFormatChanged);
        f.Read(252, 250);
        QCOMPARE(newPiece.count(), 1);
        QCOMPARE(pieces[1]->count(), 3);
        QCOMPARE(oldPiece.count(), 0);
        QCOMPARE(pieces[0]->count(), 2);
        QCOMPARE(range.count(), 0);
        QCOMPARE(ticks.count(), 0);
        QCOMPARE(format.count(), 0);
        QCOMPARE(valueAxis->min(), low);
        QCOMPARE(valueAxis->max(), high);
        // A reading beyond the scale moves it, to the nice numbers of the new range.
        f.Read(400, 250);
        QCOMPARE(range.count(), 1);
        QVERIFY(valueAxis->max() >= 40.0);
        QVERIFY(valueAxis->min() <= 25.0);
        // The 0.01 degree mode changes the labels' format.
        f.hundredths = true;
        f.Read(4000, 2500);
        QCOMPARE(format.count(), 1);
        QCOMPARE(valueAxis->labelFormat(), QStringLiteral("%.2f"));
    }

    void anExtraNoLongerReadLeavesTheChart()
    {
        TrendFixture f;
        f.window.moduleTemperatureBox->setChecked(true);
        f.window.startButton->click();
        f.Read(250, 250);
        f.line.ReplyBody(QByteArray::fromHex("010302012C")); // 30.0
        ++f.answered;
        f.clock.Advance(1);
        QCOMPARE(f.window.Pieces(TrendWindow::ModuleTemperature).size(), 1);
        f.window.moduleTemperatureBox->setChecked(false);
        QVERIFY(f.window.Pieces(TrendWindow::ModuleTemperature).isEmpty());
        QVERIFY(f.window.summaryTable->isRowHidden(TrendWindow::ModuleTemperature));
        QCOMPARE(f.window.Pieces(TrendWindow::CH1).size(), 1);
    }

    void aPauseBreaksTheLine()
    {
        TrendFixture f;
        f.window.startButton->click();
        f.Read(250, 250);
        f.Read(251, 250);
        f.window.pauseButton->click();
        f.clock.Advance(10000);
        f.window.startButton->click();
        f.Read(252, 250);
        f.Read(253, 250);
        const QList<QLineSeries*> pieces = f.window.Pieces(TrendWindow::CH1);
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0]->count(), 2);
        QCOMPARE(pieces[1]->count(), 2);
        QCOMPARE(f.Summary(TrendWindow::CH1, 1), QStringLiteral("25.0")); // the paused time counts for nothing
    }

    void startingWithThePortClosedSaysSoAndStops()
    {
        TrendFixture f;
        f.line.open = false;
        f.window.startButton->click();
        f.clock.Advance(1);
        QCOMPARE(f.window.Schedule().CurrentState(), TrendSchedule::State::Stopped);
        QVERIFY(f.window.startButton->isEnabled());
        QVERIFY(!f.window.pauseButton->isEnabled());
        QVERIFY(f.window.statusLabel->text().contains(QStringLiteral("串口未打开")));
        f.clock.Advance(5000);
        QVERIFY(f.line.sent.isEmpty());
    }

    void theCsvDialogOffersAName()
    {
        const QString name = TrendWindow::CsvFileName(QDateTime(QDate(2026, 12, 31), QTime(14, 5, 9)));
        QCOMPARE(name, QStringLiteral("实时曲线-20261231-140509.csv"));
    }

    void clearEmptiesTheChart()
    {
        TrendFixture f;
        f.window.startButton->click();
        f.Read(250, 250);
        f.window.clearButton->click();
        QVERIFY(f.window.History(TrendWindow::CH1).Points().empty());
        QVERIFY(f.Summary(TrendWindow::CH1, 1).isEmpty());
        QVERIFY(f.window.Pieces(TrendWindow::CH1).isEmpty());
    }

    void recordsRowsInTheSharedFormat()
    {
        TrendFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trend.csv"));
        f.window.chooseCsvPath = [&] { return path; };
        f.window.moduleTemperatureBox->setChecked(true);
        f.window.startButton->click();
        f.window.recordButton->click();
        QVERIFY(f.window.Recording());
        QVERIFY(!f.window.moduleTemperatureBox->isEnabled());
        f.Read(253, 248);
        f.line.ReplyBody(QByteArray::fromHex("0103020136"));
        ++f.answered;
        f.clock.Advance(1);
        f.Miss();
        f.window.recordButton->click(); // stop recording
        QVERIFY(!f.window.Recording());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, the empty rest after the last line break
        QCOMPARE(lines[0], QByteArray("time,ch1,ch2,module_temp,error"));
        QVERIFY2(lines[1].endsWith(",25.3,24.8,31,"), lines[1].constData());
        QVERIFY2(lines[2].endsWith(",,,,no reply"), lines[2].constData());
        QVERIFY(QDateTime::fromString(QString::fromLatin1(lines[1].split(',').first()), Qt::ISODateWithMs).isValid());
    }

    void aFileThatCannotBeOpenedIsSaid()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        TrendFixture f;
        f.window.chooseCsvPath = [] { return QStringLiteral("/dev/full"); };
        f.window.recordButton->click();
        QVERIFY(!f.window.Recording());
        QVERIFY(f.window.statusLabel->text().contains(QStringLiteral("/dev/full")));
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void aDiskThatRefusesARowStopsTheRecordNotTheTrend()
    {
        TrendFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("full.csv"));
        f.window.chooseCsvPath = [&] { return path; };
        f.window.startButton->click();
        f.window.recordButton->click();
        f.Read(253, 248);
        const qint64 size = QFileInfo(path).size();

        // The file may grow by a few bytes only: the next row does not fit.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = old;
        tight.rlim_cur = static_cast<rlim_t>(size + 5);
        setrlimit(RLIMIT_FSIZE, &tight);
        f.Read(254, 248);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!f.window.Recording());
        QVERIFY(f.window.statusLabel->text().contains(QStringLiteral("写入CSV文件失败")));
        QCOMPARE(QFileInfo(path).size(), size); // no half row stays behind
        f.Read(255, 248);                       // the trend goes on
        QCOMPARE(f.Summary(TrendWindow::CH1, 0), QStringLiteral("25.5"));
    }

    void closingStopsTheReads()
    {
        TrendFixture f;
        f.window.show();
        f.window.startButton->click();
        f.Read(250, 250);
        f.window.close();
        f.clock.Advance(5000);
        QCOMPARE(f.line.sent.size(), 1);
    }
};

QTEST_MAIN(tst_trendwindow)
#include "tst_trendwindow.moc"
