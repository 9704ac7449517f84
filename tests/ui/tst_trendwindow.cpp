// The live trend window on a fake clock and a played request line: what the
// chart and the span summary show, gaps, and the CSV record, including a disk
// that refuses a row in the middle of a recording.

#include "ChartScale.h"
#include "FakeLineModules.h"
#include "FakeRequestLine.h"
#include "FormControl.h"
#include "LanguageSwitcher.h"
#include "ManualClock.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "TrendWindow.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <csignal>
#include <sys/resource.h>

namespace {

// Drives a real trend window by clicking its buttons and answering its requests by hand, then
// reads the outcome back from its labels, summary table, chart lines and CSV file. Time moves only
// when a test advances the fixture's clock, except where a test lets Qt lay out a shown window.
// Tests of one station answer each request through the fixture's Read and Miss, which share a
// count of the requests dealt with; tests of several stations attach fake modules that answer
// instead. The application's language is shared by all the tests, so it is put back to Chinese
// after each.
QString StatusText(const QWidget& window) { return Named<QLabel>(window, "statusLabel")->text(); }

// The order of the members matters: the line takes its timer from the clock, and the window is
// given the line, the clock's seams and the prompt, so it is built last and destroyed first. Its
// last callback captures this, so a fixture must stay where it was made.
struct TrendFixture
{
    ManualClock clock;
    RecordingPrompt prompt;
    FakeRequestLine line{clock.NewTimer()};
    // The window asks for this through a callback, so a test can change it while the trend is
    // running.
    bool hundredths = false;
    TrendWindow window{
        {&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [this] { return hundredths; }}};

    // One read at the interval, answered with CH1 and CH2 as register values.
    void Read(int ch1, int ch2)
    {
        // Waits, for up to 2 s of the fake clock, for a request beyond those already dealt with.
        // The first one is out as soon as the start button is clicked, so the first Read need not
        // wait.
        clock.AdvanceUntil([&] { return line.sent.size() > answered; }, 2000);
        ++answered;
        // Station 1, function 3 and four data bytes, then the two registers: Read(253, 248)
        // answers 01 03 04 00 FD 00 F8.
        const QByteArray body = QByteArray::fromHex("010304") + Register(ch1) + Register(ch2);
        line.ReplyBody(body);
        clock.Advance(1);
    }
    // Lets one request go unanswered: it is counted as dealt with, then the clock passes the end
    // of the reply wait by 1 ms.
    void Miss()
    {
        clock.AdvanceUntil([&] { return line.sent.size() > answered; }, 2000);
        ++answered;
        clock.Advance(FakeRequestLine::kReplyWaitMs + 1);
    }
    // A register goes out high byte first. A negative value wraps to 16 bits in the cast, so -2048
    // becomes F8 00.
    static QByteArray Register(int v)
    {
        const auto u = static_cast<uint16_t>(v);
        return QByteArray(1, static_cast<char>(u >> 8)) + QByteArray(1, static_cast<char>(u & 0xFF));
    }
    // Columns are the latest value, minimum, maximum and mean, from 0 to 3. With one module
    // followed, a quantity is its own row number.
    QString Summary(int row, int column) const
    {
        return Named<QTableWidget>(window, "summaryTable")->item(row, column)->text();
    }
    // The summary row of a quantity of the module at that place in the list followed.
    QString Summary(int module, int quantity, int column) const
    {
        // Each module has a block of QuantityCount rows, in the order of the list followed, so the
        // third module's CH2 is at 2 * QuantityCount + CH2.
        return Summary(module * TrendWindow::QuantityCount + quantity, column);
    }
    QString RowName(int module, int quantity) const
    {
        return Named<QTableWidget>(window, "summaryTable")
            ->verticalHeaderItem(module * TrendWindow::QuantityCount + quantity)
            ->text();
    }
    // Runs the trend until the module at that place has `points` points (values or gaps) of CH1.
    bool RunUntil(int module, std::size_t points)
    {
        // A missed reply counts here as a point too, so a silent module does not hold this up.
        // False comes back when 20 s of the fake clock were not enough.
        return clock.AdvanceUntil([&] { return window.History(TrendWindow::CH1, module).Points().size() >= points; },
                                  20000);
    }
    QChart* Chart() const { return window.findChild<QChartView*>(QStringLiteral("trendChart"))->chart(); }
    // How many of line.sent have been answered or missed. A test that calls ReplyBody itself has
    // to raise this as well, or the next Read would take that old request for a new one and answer
    // without waiting.
    qsizetype answered = 0;
};

} // namespace

// Each test makes its own fixture, so clock, requests and window start afresh. A failed check
// returns from the test at once, and what has to be undone even then belongs in cleanup().
class tst_trendwindow : public QObject
{
    Q_OBJECT

private slots:
    // A test that fails in another language leaves the next one in Chinese.
    void cleanup() { QVERIFY(ApplicationLanguage().Switch(Language::Chinese)); }

    void showsBothChannelsAndTheirSpan()
    {
        TrendFixture f;
        Named<QPushButton>(f.window, "startButton")->click();
        // The registers hold tenths of a degree. CH1 reads 25.3, 25.5 and 25.1, so the latest
        // value and the minimum are both 25.1, the maximum is 25.5 and the mean is 75.9 / 3 =
        // 25.3.
        f.Read(253, 248);
        f.Read(255, 247);
        f.Read(251, 249);
        QCOMPARE(f.Summary(TrendWindow::CH1, 0), QStringLiteral("25.1"));
        QCOMPARE(f.Summary(TrendWindow::CH1, 1), QStringLiteral("25.1"));
        QCOMPARE(f.Summary(TrendWindow::CH1, 2), QStringLiteral("25.5"));
        QCOMPARE(f.Summary(TrendWindow::CH1, 3), QStringLiteral("25.3")); // the mean in the unit's decimals too
        QCOMPARE(f.Summary(TrendWindow::CH2, 1), QStringLiteral("24.7"));
        // Numbers right-aligned, so that their decimals line up down a column.
        const QTableWidget* table = Named<QTableWidget>(f.window, "summaryTable");
        for (int c = 0; c < table->columnCount(); ++c)
            QCOMPARE(table->item(TrendWindow::CH2, c)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(f.window.History(TrendWindow::CH2).Points().size(), 3u);
        // While the trend runs it can be paused but not started a second time.
        QVERIFY(!Named<QPushButton>(f.window, "startButton")->isEnabled());
        QVERIFY(Named<QPushButton>(f.window, "pauseButton")->isEnabled());
    }

    void hundredthsFollowTheBox()
    {
        TrendFixture f;
        f.hundredths = true;
        Named<QPushButton>(f.window, "startButton")->click();
        // The mode chooses the registers as well as the scale: two from 0x3C here, where a trend
        // in tenths asks for two from 0x28.
        QCOMPARE(f.line.sent.last().request, HexBody("01 03 00 3c 00 02"));
        // The same two registers now count hundredths: 2512 is 25.12, and the mean of 25.12 and
        // 25.14 is 25.13.
        f.Read(2512, 2498);
        f.Read(2514, 2498);
        QCOMPARE(f.Summary(TrendWindow::CH1, 2), QStringLiteral("25.14"));
        QCOMPARE(f.Summary(TrendWindow::CH1, 3), QStringLiteral("25.13"));
    }

    // The curve is cut where a reply is missing instead of being drawn across the hole: 25.0 and
    // 25.1, a miss, then 25.2 and 25.3 make two lines of two points. A miss taken as zero would
    // also pull the minimum down.
    void aMissedReplyBreaksTheLine()
    {
        TrendFixture f;
        Named<QPushButton>(f.window, "startButton")->click();
        f.Read(250, 250);
        f.Read(251, 250);
        f.Miss();
        QVERIFY(StatusText(f.window).contains(QStringLiteral("没有回复")));
        f.Read(252, 250);
        f.Read(253, 250);
        const QList<QLineSeries*> pieces = f.window.Pieces(TrendWindow::CH1);
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0]->count(), 2);
        QCOMPARE(pieces[1]->count(), 2);
        QCOMPARE(f.Summary(TrendWindow::CH1, 1), QStringLiteral("25.0")); // the gap counts for nothing
    }

    // Equal readings draw one over the other: CH1 wide and solid under CH2's
    // narrow dashes and the module temperature's dots, so that each stays in sight.
    void equalChannelsStayTellable()
    {
        TrendFixture f;
        Named<QCheckBox>(f.window, "moduleTemperatureBox")->setChecked(true);
        Named<QPushButton>(f.window, "startButton")->click();
        f.Read(250, 250);
        // The module temperature has a request of its own, which follows the channels' one and is
        // answered with a single register.
        f.line.ReplyBody(QByteArray::fromHex("01030200FA")); // 25.0, as CH1 and CH2
        ++f.answered;
        f.clock.Advance(1);
        const QPen ch1 = f.window.Pieces(TrendWindow::CH1).first()->pen();
        const QPen ch2 = f.window.Pieces(TrendWindow::CH2).first()->pen();
        // The factor leaves room for other widths; what counts is that CH1 shows on both sides of
        // CH2.
        QVERIFY2(ch1.widthF() > 1.5 * ch2.widthF(), qPrintable(QString::number(ch1.widthF())));
        QCOMPARE(ch1.style(), Qt::SolidLine);
        QCOMPARE(ch2.style(), Qt::DashLine);
        QCOMPARE(f.window.Pieces(TrendWindow::ModuleTemperature).size(), 1);
        QCOMPARE(f.window.Pieces(TrendWindow::ModuleTemperature).first()->pen().style(), Qt::DotLine);
    }

    void aNewReadingRedrawsOnlyWhatChanged()
    {
        // Every piece or axis handed to the chart again is laid out and drawn again:
        // a reading that moves only the newest piece, within the scale, touches no more.
        TrendFixture f;
        Named<QPushButton>(f.window, "startButton")->click();
        f.Read(250, 250);
        f.Read(251, 250);
        f.Miss();
        f.Read(252, 250);
        f.Read(253, 250);
        // These pointers are used after further readings: a reading has to update the existing
        // lines in place, not replace them with new ones, or the spies below would watch the wrong
        // objects.
        const QList<QLineSeries*> pieces = f.window.Pieces(TrendWindow::CH1);
        QCOMPARE(pieces.size(), 2);
        auto* valueAxis = qobject_cast<QValueAxis*>(
            f.window.findChild<QChartView*>(QStringLiteral("trendChart"))->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(valueAxis);
        // The limits are kept to compare later, so that the axis is checked by its values as well
        // as by its signals.
        const double low = valueAxis->min(), high = valueAxis->max();
        // QXYSeries emits pointsReplaced once when its whole list of points is replaced, so the
        // count tells how often a line was handed to the chart.
        QSignalSpy oldPiece(pieces[0], &QXYSeries::pointsReplaced);
        QSignalSpy newPiece(pieces[1], &QXYSeries::pointsReplaced);
        QSignalSpy range(valueAxis, &QValueAxis::rangeChanged);
        QSignalSpy ticks(valueAxis, &QValueAxis::tickCountChanged);
        QSignalSpy format(valueAxis, &QValueAxis::labelFormatChanged);
        // 25.2 lies between values already drawn, so the scale has no reason to move.
        f.Read(252, 250);
        // The newest line is replaced once and grows from two points to three; the line before the
        // gap gets nothing.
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
        // One signal for the whole move: setting the two ends one after the other could emit two
        // and lay the chart out twice.
        QCOMPARE(range.count(), 1);
        QVERIFY(valueAxis->max() >= 40.0);
        QVERIFY(valueAxis->min() <= 25.0);
        // The 0.01 degree mode changes the labels' format.
        f.hundredths = true;
        // In hundredths these are the same 40.0 and 25.0 degrees as in the reading before; the
        // number of decimals is what is new.
        f.Read(4000, 2500);
        QCOMPARE(format.count(), 1);
        QCOMPARE(valueAxis->labelFormat(), QStringLiteral("%.2f"));
    }

    void anExtraNoLongerReadLeavesTheChart()
    {
        TrendFixture f;
        Named<QCheckBox>(f.window, "moduleTemperatureBox")->setChecked(true);
        Named<QPushButton>(f.window, "startButton")->click();
        f.Read(250, 250);
        // 0x012C is 300, in tenths.
        f.line.ReplyBody(QByteArray::fromHex("010302012C")); // 30.0
        ++f.answered;
        f.clock.Advance(1);
        QCOMPARE(f.window.Pieces(TrendWindow::ModuleTemperature).size(), 1);
        // Unticking the box takes effect at once: the checks below run without another reading or
        // a step of the clock.
        Named<QCheckBox>(f.window, "moduleTemperatureBox")->setChecked(false);
        QVERIFY(f.window.Pieces(TrendWindow::ModuleTemperature).isEmpty());
        // The row is hidden and not removed, so the rows after it keep their numbers and can still
        // be found by module and quantity.
        QVERIFY(Named<QTableWidget>(f.window, "summaryTable")->isRowHidden(TrendWindow::ModuleTemperature));
        QCOMPARE(f.window.Pieces(TrendWindow::CH1).size(), 1);
    }

    // A pause leaves the history in place and cuts the curve like a missed reply: 25.0 and 25.1
    // stay in the first line, and 25.2 and 25.3 begin a second one.
    void aPauseBreaksTheLine()
    {
        TrendFixture f;
        Named<QPushButton>(f.window, "startButton")->click();
        f.Read(250, 250);
        f.Read(251, 250);
        Named<QPushButton>(f.window, "pauseButton")->click();
        // Ten seconds pass without a reading; the start button then resumes the trend.
        f.clock.Advance(10000);
        Named<QPushButton>(f.window, "startButton")->click();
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
        // The line refuses requests from the outset, so the trend has to go back to Stopped by
        // itself and offer the start button again.
        f.line.open = false;
        Named<QPushButton>(f.window, "startButton")->click();
        f.clock.Advance(1);
        QCOMPARE(f.window.Schedule().CurrentState(), TrendSchedule::State::Stopped);
        QVERIFY(Named<QPushButton>(f.window, "startButton")->isEnabled());
        QVERIFY(!Named<QPushButton>(f.window, "pauseButton")->isEnabled());
        QVERIFY(StatusText(f.window).contains(QStringLiteral("串口未打开")));
        // Five more seconds would show a retry, if the stopped trend made one.
        f.clock.Advance(5000);
        QVERIFY(f.line.sent.isEmpty());
    }

    void theCsvDialogOffersAName()
    {
        // Date and time are written without separators and with leading zeros, so 14:05:09 becomes
        // 140509 and names sort by time. The word in front follows the window's language, Chinese
        // here.
        const QString name = TrendWindow::CsvFileName(QDateTime(QDate(2026, 12, 31), QTime(14, 5, 9)));
        QCOMPARE(name, QStringLiteral("实时曲线-20261231-140509.csv"));
    }

    void clearEmptiesTheChart()
    {
        TrendFixture f;
        Named<QPushButton>(f.window, "startButton")->click();
        f.Read(250, 250);
        Named<QPushButton>(f.window, "clearButton")->click();
        // The history, the summary and the drawn lines are checked one by one, since emptying the
        // first alone would leave old values on the screen.
        QVERIFY(f.window.History(TrendWindow::CH1).Points().empty());
        QVERIFY(f.Summary(TrendWindow::CH1, 1).isEmpty());
        QVERIFY(f.window.Pieces(TrendWindow::CH1).isEmpty());
    }

    void recordsRowsInTheSharedFormat()
    {
        TrendFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trend.csv"));
        // Takes the place of the file dialog, which would otherwise wait for a user.
        f.window.chooseCsvPath = [&] { return path; };
        Named<QCheckBox>(f.window, "moduleTemperatureBox")->setChecked(true);
        Named<QPushButton>(f.window, "startButton")->click();
        Named<QPushButton>(f.window, "recordButton")->click();
        QVERIFY(f.window.Recording());
        // The ticked extras decide the columns, and the header is written once; the box is
        // therefore locked while a file is being recorded.
        QVERIFY(!Named<QCheckBox>(f.window, "moduleTemperatureBox")->isEnabled());
        f.Read(253, 248);
        // 0x0136 is 310, so 31.0 degrees. The file has it as "31", without the fixed decimals that
        // the summary would show. The row is complete only after this second answer.
        f.line.ReplyBody(QByteArray::fromHex("0103020136"));
        ++f.answered;
        f.clock.Advance(1);
        // A single missed request makes a whole row: the three value columns stay empty and the
        // error column says why.
        f.Miss();
        Named<QPushButton>(f.window, "recordButton")->click(); // stop recording
        QVERIFY(!f.window.Recording());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, the empty rest after the last line break
        QCOMPARE(lines[0], QByteArray("time,temp1,temp2,module-temp,error"));
        QVERIFY2(lines[1].endsWith(",25.3,24.8,31,"), lines[1].constData());
        QVERIFY2(lines[2].endsWith(",,,,no reply"), lines[2].constData());
        // The time has to parse as an ISO date with milliseconds, because other programs read this
        // column.
        QVERIFY(QDateTime::fromString(QString::fromLatin1(lines[1].split(',').first()), Qt::ISODateWithMs).isValid());
    }

    void aFailedSensorIsRecordedAlikeInEitherLanguage_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("shown"); // the summary's current value of CH1
        QTest::newRow("Chinese") << Language::Chinese << "错误";
        QTest::newRow("English") << Language::English << "Error";
    }
    // The summary shows the failed reading in the window's language, while the file has "error" in
    // the value's column and the reason in the last one. CH2 is not affected by the failure of
    // CH1: its 24.8 is both shown and recorded.
    void aFailedSensorIsRecordedAlikeInEitherLanguage()
    {
        QFETCH(Language, language);
        QFETCH(QString, shown);
        QVERIFY(ApplicationLanguage().Switch(language));
        TrendFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trend.csv"));
        f.window.chooseCsvPath = [&] { return path; };
        Named<QPushButton>(f.window, "startButton")->click();
        Named<QPushButton>(f.window, "recordButton")->click();
        f.Read(-2048, 248); // CH1's sensor failed
        Named<QPushButton>(f.window, "recordButton")->click();
        QCOMPARE(f.Summary(0, 0), shown);
        QCOMPARE(f.Summary(1, 0), QStringLiteral("24.8"));
        QVERIFY(ApplicationLanguage().Switch(Language::Chinese));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The header, one row and the empty rest after the last line break.
        QCOMPARE(lines.size(), 3);
        // The record's words are the command line's, whatever the window's language.
        QVERIFY2(lines[1].endsWith(",error,24.8,CH1 sensor error"), lines[1].constData());
    }

    void spanListFitsItsEntriesAfterASwitch_data()
    {
        QTest::addColumn<Language>("first");
        QTest::newRow("made in Chinese") << Language::Chinese;
        QTest::newRow("made in English") << Language::English;
    }
    // The box is measured after a switch away from the language it was made in, and again after
    // the switch back. A width worked out once, for the first language's entries, could cut off
    // longer ones later.
    void spanListFitsItsEntriesAfterASwitch()
    {
        QFETCH(Language, first);
        const Language other = first == Language::English ? Language::Chinese : Language::English;
        QVERIFY(ApplicationLanguage().Switch(first));
        TrendFixture f;
        f.window.show();
        // The window has to be really shown, or its layout would not have given the box a final
        // size.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        for (Language language : {other, first}) {
            QVERIFY(ApplicationLanguage().Switch(language));
            // The layout reacts to the new texts through posted events, so they are handled before
            // anything is measured.
            QCoreApplication::processEvents();
            QComboBox* spans = f.window.findChild<QComboBox*>(QStringLiteral("spanBox"));
            QVERIFY(spans);
            // The room the box leaves for its text, and the widest entry.
            QStyleOptionComboBox option;
            option.initFrom(spans);
            option.rect = spans->rect();
            // The style knows how much of the box its frame and arrow take; the width of the whole
            // box would be too generous.
            const int room = spans->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, spans)
                                 .width();
            for (int i = 0; i < spans->count(); ++i) {
                const int needed = spans->fontMetrics().horizontalAdvance(spans->itemText(i));
                QVERIFY2(
                    needed <= room,
                    qPrintable(
                        QStringLiteral("\"%1\" needs %2 px, has %3").arg(spans->itemText(i)).arg(needed).arg(room)));
            }
        }
        QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
    }

    void aFileThatCannotBeOpenedIsSaid()
    {
        // A device of Linux that can be opened but fails each write as if the disk were full. The
        // trend is not even started here, so the click itself has to notice the failure before the
        // window counts as recording.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        TrendFixture f;
        f.window.chooseCsvPath = [] { return QStringLiteral("/dev/full"); };
        Named<QPushButton>(f.window, "recordButton")->click();
        QVERIFY(!f.window.Recording());
        QVERIFY(StatusText(f.window).contains(QStringLiteral("/dev/full")));
        // The failure is told in the status line, without a message box to dismiss.
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void aDiskThatRefusesARowStopsTheRecordNotTheTrend()
    {
        TrendFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("full.csv"));
        f.window.chooseCsvPath = [&] { return path; };
        Named<QPushButton>(f.window, "startButton")->click();
        Named<QPushButton>(f.window, "recordButton")->click();
        // One good row first, so that there is something in the file that the failure must not
        // damage.
        f.Read(253, 248);
        // The size is taken while the recording is still on, so each row has to reach the file as
        // soon as it is read; the check for a half row below starts from this number.
        const qint64 size = QFileInfo(path).size();

        // The file may grow by a few bytes only: the next row does not fit.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error instead, as on a full disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = old;
        // Only the soft limit is lowered, so the old one can be set again without privileges. Five
        // bytes are less than the time at the start of a row, so part of the row may be written
        // before the failure.
        tight.rlim_cur = static_cast<rlim_t>(size + 5);
        setrlimit(RLIMIT_FSIZE, &tight);
        f.Read(254, 248);
        // Limit and signal handler belong to the whole process. They are put back before the first
        // check, since a failed check leaves the test at once and later tests would inherit them.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!f.window.Recording());
        QVERIFY(StatusText(f.window).contains(QStringLiteral("写入CSV文件失败")));
        QCOMPARE(QFileInfo(path).size(), size); // no half row stays behind
        f.Read(255, 248);                       // the trend goes on
        QCOMPARE(f.Summary(TrendWindow::CH1, 0), QStringLiteral("25.5"));
    }

    void followsSeveralModulesEachWithItsCurves_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("curve");   // the legend's name of station 3's CH1
        QTest::addColumn<QString>("row");     // the summary's name of station 12's CH2
        QTest::addColumn<QString>("silence"); // what the status says of station 7
        QTest::newRow("Chinese") << Language::Chinese << "站 3 CH1"
                                 << "站 12 CH2(℃)"
                                 << "站 7：模块没有回复";
        QTest::newRow("English") << Language::English << "Station 3 CH1"
                                 << "Station 12 CH2 (℃)"
                                 << "Station 7: The module did not answer";
    }
    // Three stations are followed and the middle one stays silent. Lines and rows are found by a
    // station's place in the list, not by its number: 0 is station 3, 1 is station 7 and 2 is
    // station 12.
    void followsSeveralModulesEachWithItsCurves()
    {
        QFETCH(Language, language);
        QFETCH(QString, curve);
        QFETCH(QString, row);
        QFETCH(QString, silence);
        QVERIFY(ApplicationLanguage().Switch(language));
        TrendFixture f;
        // From here on the fake modules answer the requests, all but station 7, so the fixture's
        // Read and Miss are not used in this test.
        FakeLineModules bus(f.clock, f.line, {7});
        QVERIFY(f.window.Follow({3, 7, 12}));
        QCOMPARE(f.window.Schedule().CurrentState(), TrendSchedule::State::Running); // started by the choice
        // Station 12 is asked last, so its second point means that two whole rounds are over.
        QVERIFY(f.RunUntil(2, 2));
        QCOMPARE(bus.overlaps, 0);
        // Only the first six are compared, as a third round may have begun. The silent station
        // keeps its turn in the second round.
        QCOMPARE(bus.asked.mid(0, 6), (QList<int>{3, 7, 12, 3, 7, 12}));
        // A pair of curves for each module that answers; the silent one has none, and stops nothing.
        QCOMPARE(f.window.Pieces(TrendWindow::CH1, 0).size(), 1);
        QCOMPARE(f.window.Pieces(TrendWindow::CH1, 0).first()->count(), 2);
        QVERIFY(f.window.Pieces(TrendWindow::CH1, 1).isEmpty());
        QCOMPARE(f.window.Pieces(TrendWindow::CH2, 2).first()->count(), 2);
        QCOMPARE(f.window.Pieces(TrendWindow::CH1, 0).first()->name(), curve);
        // Colours tell the modules apart, as CH1 of each would otherwise look alike.
        QVERIFY(f.window.Pieces(TrendWindow::CH1, 0).first()->color() !=
                f.window.Pieces(TrendWindow::CH1, 2).first()->color());
        // With a list the legend stands beside the chart, where its many names fit one below the
        // other; for a single module it is at the bottom.
        QCOMPARE(f.Chart()->legend()->alignment(), Qt::AlignRight);
        // The summary has the rows of each module, its station in the name.
        QCOMPARE(Named<QTableWidget>(f.window, "summaryTable")->rowCount(), 3 * TrendWindow::QuantityCount);
        QCOMPARE(f.RowName(2, TrendWindow::CH2), row);
        // The fake modules give readings that differ by station, so a value filed under the wrong
        // module would be seen here.
        QCOMPARE(f.Summary(0, TrendWindow::CH1, 0), QStringLiteral("25.3"));
        QCOMPARE(f.Summary(2, TrendWindow::CH2, 0), QStringLiteral("25.2"));
        QVERIFY(f.Summary(1, TrendWindow::CH1, 0).isEmpty());
        QVERIFY(Named<QTableWidget>(f.window, "summaryTable")
                    ->isRowHidden(TrendWindow::QuantityCount + TrendWindow::ModuleTemperature));
        // Station 12 has answered since station 7's last miss, and the status must still name
        // station 7: an answer from one module does not clear the trouble of another.
        QVERIFY2(StatusText(f.window).contains(silence), qPrintable(StatusText(f.window)));
        // Which modules it follows, and the way back.
        QVERIFY(Named<QWidget>(f.window, "followRow")->isVisibleTo(&f.window));
        QVERIFY2(Named<QLabel>(f.window, "followLabel")->text().contains(QStringLiteral("3")) &&
                     Named<QLabel>(f.window, "followLabel")->text().contains(QStringLiteral("12")),
                 qPrintable(Named<QLabel>(f.window, "followLabel")->text()));
        // The status of the last reading follows a switch of language.
        const QString status = StatusText(f.window);
        // No reading comes between the switch and the check, so the text on show has to be made
        // again from what the window remembers.
        QVERIFY(ApplicationLanguage().Switch(language == Language::English ? Language::Chinese : Language::English));
        QVERIFY2(StatusText(f.window) != status, qPrintable(status));
        QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
        // Lines already drawn take the new language too, not just those made after the switch.
        QCOMPARE(f.window.Pieces(TrendWindow::CH1, 0).first()->name(), QStringLiteral("站 3 CH1"));
        QVERIFY2(StatusText(f.window).contains(QStringLiteral("站 7：模块没有回复")), qPrintable(StatusText(f.window)));
    }

    // The summary's headers leave room for bold text as Qt's own headers do (a
    // bold CJK face is not loaded for it): the table is laid out as it always was.
    void theSummaryHeadersAreSizedAsQtsOwn_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<bool>("list");
        QTest::newRow("Chinese, one module") << Language::Chinese << false;
        QTest::newRow("Chinese, a list") << Language::Chinese << true;
        QTest::newRow("English, one module") << Language::English << false;
        QTest::newRow("English, a list") << Language::English << true;
    }
    // Builds an ordinary table with the same font and header texts and compares the size hints of
    // the headers, so the expected sizes come from Qt on this machine and not from fixed pixel
    // numbers.
    void theSummaryHeadersAreSizedAsQtsOwn()
    {
        QFETCH(Language, language);
        QFETCH(bool, list);
        QVERIFY(ApplicationLanguage().Switch(language));
        TrendFixture f;
        // A hidden row does not count in a header's size hint. With the extras ticked their rows
        // are in view, as they are in the plain table.
        Named<QCheckBox>(f.window, "moduleTemperatureBox")->setChecked(true);
        Named<QCheckBox>(f.window, "resistanceBox")->setChecked(true);
        if (list)
            QVERIFY(f.window.Follow({3, 7, 12}));
        const QTableWidget* summary = Named<QTableWidget>(f.window, "summaryTable");
        QTableWidget plain(summary->rowCount(), summary->columnCount());
        plain.setFont(summary->font());
        for (int r = 0; r < summary->rowCount(); ++r)
            plain.setVerticalHeaderItem(r, new QTableWidgetItem(summary->verticalHeaderItem(r)->text()));
        for (int c = 0; c < summary->columnCount(); ++c)
            plain.setHorizontalHeaderItem(c, new QTableWidgetItem(summary->horizontalHeaderItem(c)->text()));
        QCOMPARE(summary->verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint());
        QCOMPARE(summary->horizontalHeader()->sizeHint(), plain.horizontalHeader()->sizeHint());
    }

    // Follows a list, then goes back to the one station in the address box, and checks that each
    // thing the list changed is as it was: the stations, the row of controls, the summary, the
    // legend, the requests and the names.
    void goesBackToTheStationInTheAddressBox()
    {
        TrendFixture f;
        FakeLineModules bus(f.clock, f.line);
        QVERIFY(!Named<QWidget>(f.window, "followRow")->isVisibleTo(&f.window));
        // Taken before the list changes the legend, since the default shape is Qt's choice.
        const QLegend::MarkerShape markers = f.Chart()->legend()->markerShape();
        QVERIFY(f.window.Follow({3, 7}));
        QVERIFY(f.RunUntil(1, 1));
        Named<QPushButton>(f.window, "addressButton")->click();
        // An empty list of stations stands for the address box.
        QVERIFY(f.window.Stations().isEmpty());
        QVERIFY(!Named<QWidget>(f.window, "followRow")->isVisibleTo(&f.window));
        // QCOMPARE needs the same type on both sides, hence the cast of the enum value.
        QCOMPARE(Named<QTableWidget>(f.window, "summaryTable")->rowCount(),
                 static_cast<int>(TrendWindow::QuantityCount));
        QCOMPARE(f.Chart()->legend()->alignment(), Qt::AlignBottom);
        QCOMPARE(f.Chart()->legend()->markerShape(), markers); // the legend as it was
        const qsizetype before = f.line.sent.size();
        // Waits for the second new request after the button, so the last one sent no longer
        // belongs to the list. It asks station 1, which is what the fixture's callback gives as
        // the address.
        QVERIFY(f.clock.AdvanceUntil([&] { return f.line.sent.size() > before + 1; }, 5000));
        QCOMPARE(f.line.sent.last().request, HexBody("01 03 00 28 00 02"));
        QCOMPARE(f.line.sent.last().code, 6);
        QVERIFY(f.clock.AdvanceUntil([&] { return !f.window.Pieces(TrendWindow::CH1).isEmpty(); }, 5000));
        // With one module the name has no station in front and carries the unit instead.
        QCOMPARE(f.window.Pieces(TrendWindow::CH1).first()->name(), QStringLiteral("CH1(℃)"));
        QCOMPARE(f.Summary(TrendWindow::CH1, 0), QStringLiteral("25.1"));
        QCOMPARE(bus.overlaps, 0);
    }

    void aListTheScheduleRefusesChangesNothing_data()
    {
        QTest::addColumn<QList<int>>("stations");
        QTest::newRow("none") << QList<int>{};
        QTest::newRow("nine") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        // Address 0 is the Modbus broadcast, which no module answers. One such entry refuses the
        // whole list, although station 3 alone would do.
        QTest::newRow("broadcast") << QList<int>{0, 3};
    }
    void aListTheScheduleRefusesChangesNothing()
    {
        QFETCH(QList<int>, stations);
        TrendFixture f;
        // A refused list is reported by the return value. The window stays with the address box,
        // and the trend is not started as it would be by a good list.
        QVERIFY(!f.window.Follow(stations));
        QVERIFY(f.window.Stations().isEmpty());
        QCOMPARE(f.window.Schedule().CurrentState(), TrendSchedule::State::Stopped);
        QVERIFY(f.line.sent.isEmpty());
    }

    void eachModuleHasItsExtras()
    {
        TrendFixture f;
        FakeLineModules bus(f.clock, f.line);
        Named<QCheckBox>(f.window, "moduleTemperatureBox")->setChecked(true);
        QVERIFY(f.window.Follow({3, 7}));
        QVERIFY(f.RunUntil(1, 1));
        // RunUntil looks at CH1 only, and the module temperature comes with a later request, so
        // this waits on for it.
        QVERIFY(f.clock.AdvanceUntil(
            [&] { return !f.window.History(TrendWindow::ModuleTemperature, 1).Points().empty(); }, 5000));
        QCOMPARE(f.window.Pieces(TrendWindow::ModuleTemperature, 1).size(), 1);
        QVERIFY(!Named<QTableWidget>(f.window, "summaryTable")
                     ->isRowHidden(TrendWindow::QuantityCount + TrendWindow::ModuleTemperature));
        // The resistance box is not ticked, so those rows stay hidden while the temperature row of
        // the same module is in view.
        QVERIFY(
            Named<QTableWidget>(f.window, "summaryTable")->isRowHidden(TrendWindow::QuantityCount + TrendWindow::RES0));
        QCOMPARE(f.Summary(1, TrendWindow::ModuleTemperature, 0), QStringLiteral("25.7"));
        QCOMPARE(f.window.Pieces(TrendWindow::ModuleTemperature, 1).first()->name(), QStringLiteral("站 7 模块温度"));
    }

    void recordsAListWithTheStationColumn()
    {
        TrendFixture f;
        FakeLineModules bus(f.clock, f.line, {7});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("line.csv"));
        f.window.chooseCsvPath = [&] { return path; };
        QVERIFY(f.window.Follow({3, 7}));
        // Following has already started the trend, but the clock has not moved since, so the first
        // answer is still to come and goes into the file.
        Named<QPushButton>(f.window, "recordButton")->click();
        QVERIFY(f.window.Recording());
        // The second reading of station 3 ends the wait, which gives the rows 3, 7 and 3 in that
        // order.
        QVERIFY(f.RunUntil(0, 2));
        Named<QPushButton>(f.window, "recordButton")->click();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY2(lines.size() >= 4, QByteArray::number(lines.size()).constData());
        QCOMPARE(lines[0], QByteArray("time,station,temp1,temp2,error"));
        QVERIFY2(lines[1].endsWith(",3,25.3,24.3,"), lines[1].constData());
        // The row of a silent module still names its station; only the values are empty.
        QVERIFY2(lines[2].endsWith(",7,,,no reply"), lines[2].constData());
        QVERIFY2(lines[3].endsWith(",3,25.3,24.3,"), lines[3].constData());
    }

    void aRecordingEndsWhenItsColumnsWouldChange_data()
    {
        QTest::addColumn<QList<int>>("first"); // followed when the recording starts; none: "地址"
        QTest::addColumn<QList<int>>("then");  // followed next
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("address box to a list") << QList<int>{} << QList<int>{3, 7} << false;
        QTest::newRow("a list to the address box") << QList<int>{3, 7} << QList<int>{} << false;
        // Both lists write the station column, so the header stays right and the same file goes on
        // with the new station.
        QTest::newRow("a list to another") << QList<int>{3, 7} << QList<int>{12} << true;
    }
    void aRecordingEndsWhenItsColumnsWouldChange()
    {
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, then);
        QFETCH(bool, goesOn);
        TrendFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.csv"));
        f.window.chooseCsvPath = [&] { return path; };
        if (!first.isEmpty())
            QVERIFY(f.window.Follow(first));
        // A recording can be switched on before the trend runs, as it is here in the case that
        // begins with the address box.
        Named<QPushButton>(f.window, "recordButton")->click();
        QVERIFY(f.window.Recording());
        if (then.isEmpty())
            f.window.FollowAddressBox();
        else
            QVERIFY(f.window.Follow(then));
        // Going between the address box and a list adds or removes the station column, which the
        // header already written cannot follow. The recording then ends, and the status says so.
        QCOMPARE(f.window.Recording(), goesOn);
        if (!goesOn)
            QVERIFY2(StatusText(f.window).contains(QStringLiteral("记录已停止")), qPrintable(StatusText(f.window)));
    }

    void theTimeAxisMovesInWholeSteps_data()
    {
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<qint64>("minMs");
        QTest::addColumn<qint64>("maxMs");
        // A span of 300 s in 5 steps of 60 s, from an origin at 1000 s.
        QTest::newRow("at the origin") << qint64(1000000) << qint64(700000) << qint64(1000000);
        // The axis ends at the first step boundary at or after the present time and begins one
        // span earlier: 1 ms past the boundary at 1000 s moves the end to 1060 s and the start to
        // 760 s.
        QTest::newRow("just after") << qint64(1000001) << qint64(760000) << qint64(1060000);
        QTest::newRow("in the step") << qint64(1059000) << qint64(760000) << qint64(1060000);
        QTest::newRow("at its end") << qint64(1060000) << qint64(760000) << qint64(1060000);
        QTest::newRow("the next step") << qint64(1060500) << qint64(820000) << qint64(1120000);
        QTest::newRow("before the origin") << qint64(950000) << qint64(700000) << qint64(1000000);
        // This time is itself a boundary, so it is the end. Before the origin the distance is
        // negative, here -60000, and rounding up by adding a step less 1 and dividing would give 0
        // and an end of 1000000, since C++ truncates toward zero.
        QTest::newRow("a step before") << qint64(940000) << qint64(640000) << qint64(940000);
        QTest::newRow("far before") << qint64(879999) << qint64(580000) << qint64(880000);
    }
    void theTimeAxisMovesInWholeSteps()
    {
        QFETCH(qint64, nowMs);
        QFETCH(qint64, minMs);
        QFETCH(qint64, maxMs);
        // Six ticks make five steps, so a step is 300000 / 5 = 60000 ms.
        const TimeRange range = SteppedTimeRange(nowMs, 300000, 6, 1000000);
        QCOMPARE(range.minMs, minMs);
        QCOMPARE(range.maxMs, maxMs);
        // The present time may lie on the right edge but not on the left one, so the newest
        // reading is on the axis in each case.
        QVERIFY(range.minMs < nowMs && nowMs <= range.maxMs);
    }

    void aReadingInsideAStepLeavesTheTimeAxisAndTheOlderPieces()
    {
        // The axis is laid out again once a step (60 s of the 5 minutes), and only the
        // newest piece of line (a quarter step) is handed over.
        TrendFixture f;
        Named<QPushButton>(f.window, "startButton")->click();
        // One reading a second, from 0 to 69 s, all between 25.0 and 25.2 degrees.
        for (int i = 0; i < 70; ++i)
            f.Read(250 + i % 3, 250);
        const QList<QLineSeries*> pieces = f.window.Pieces(TrendWindow::CH1);
        QCOMPARE(pieces.size(), 5); // 0, 15, 30, 45 and 60 s on, each joined to the next
        // The last point of a piece is repeated as the first of the next; without that the curve
        // would show a hole at each join.
        for (int i = 1; i < pieces.size(); ++i)
            QCOMPARE(pieces[i - 1]->at(pieces[i - 1]->count() - 1), pieces[i]->at(0));
        auto* timeAxis = f.Chart()->axes(Qt::Horizontal).value(0);
        // The axis is held by its base class, which lacks this signal, so it is named as a string
        // and looked up at run time.
        QSignalSpy axis(timeAxis, SIGNAL(rangeChanged(QDateTime, QDateTime)));
        QSignalSpy older(pieces[3], &QXYSeries::pointsReplaced);
        QSignalSpy newest(pieces[4], &QXYSeries::pointsReplaced);
        // These come at 70 to 73 s, before the next piece would begin at 75 s, so the fifth piece
        // takes all four.
        for (int i = 0; i < 4; ++i)
            f.Read(250 + i % 3, 250);
        QCOMPARE(axis.count(), 0);
        QCOMPARE(older.count(), 0);
        // One replacement for each reading.
        QCOMPARE(newest.count(), 4);
        // Into the next step: the axis moves on once.
        for (int i = 0; i < 50; ++i)
            f.Read(250, 250);
        // Fifty more readings, at 74 to 123 s, pass a single step boundary.
        QCOMPARE(axis.count(), 1);
        // Every point of the span is still there, in the history and its summary.
        QCOMPARE(f.window.History(TrendWindow::CH1).Points().size(), 124u);
    }

    void aLongStatusWrapsAndIsShownWhole()
    {
        // The status line lays the window out again when a text needs more lines, and only then.
        TrendFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        Named<QPushButton>(f.window, "startButton")->click();
        f.Read(250, 250);
        QCoreApplication::processEvents();
        // The height of a short status, measured after the layout has settled, is what the longer
        // text is compared with.
        const int oneLine = Named<QLabel>(f.window, "statusLabel")->height();
        QVERIFY(oneLine > 0);
        // The folder does not exist, so opening fails, and the status quotes a path of more than
        // 300 characters, too long for one line.
        f.window.chooseCsvPath = [] {
            return QStringLiteral("/nonexistent/") + QString(300, u'x') + QStringLiteral(".csv");
        };
        Named<QPushButton>(f.window, "recordButton")->click();
        QCoreApplication::processEvents();
        QLabel* status = Named<QLabel>(f.window, "statusLabel");
        QVERIFY2(status->text().contains(QStringLiteral("nonexistent")), qPrintable(status->text()));
        QVERIFY(status->height() > oneLine);
        // The label must be at least as high as its text needs at its present width, or the last
        // lines would be cut off.
        QVERIFY(status->height() >= status->heightForWidth(status->width()));
        // A label of the right height could still hang over the edge, so its bottom must lie
        // within its parent, and the parent's within the window.
        QVERIFY(status->geometry().bottom() < Named<QLabel>(f.window, "statusLabel")->parentWidget()->height());
        QVERIFY(Named<QLabel>(f.window, "statusLabel")->parentWidget()->geometry().bottom() < f.window.height());
        // Back to one line.
        f.Read(250, 250);
        QCoreApplication::processEvents();
        // The new reading's short status replaces the long one, and the extra height has to be
        // given back.
        QCOMPARE(status->height(), oneLine);
    }

    void closingStopsTheReads()
    {
        TrendFixture f;
        f.window.show();
        Named<QPushButton>(f.window, "startButton")->click();
        f.Read(250, 250);
        f.window.close();
        f.clock.Advance(5000);
        // The one request is the one that Read answered; a trend still running would have sent
        // more in the 5 s since.
        QCOMPARE(f.line.sent.size(), 1);
    }
};

// Widgets and charts need a full QApplication, which this macro makes.
QTEST_MAIN(tst_trendwindow)
#include "tst_trendwindow.moc"
