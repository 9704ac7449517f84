// The calibration window on a fake clock and a played request line: what it
// shows along the way and when it refuses to write.

#include "AloneOnLine.h"
#include "CalibrationWindow.h"
#include "FakeRequestLine.h"
#include "FormControl.h"
#include "LanguageSwitcher.h"
#include "ManualClock.h"
#include "PlayedReplies.h"
#include "Prompt.h"
#include "RecordingPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

// Plays calibrations through the window: a test sets the boxes, clicks a button and hands the fake
// line one reply for each request, then compares the labels, the requests sent and the records
// handed over. One-point runs work out an offset; two-point runs take a resistance in each of two
// baths, write B and then the offset. Replies are hex without a CRC and have to come in the order
// of the requests, so a changed sequence in the calibration needs its lists changed too. The
// language is shared by the application and is set back around every test.
Q_DECLARE_METATYPE(KeepOutcome)

namespace {

QString StatusText(const QWidget& window) { return Named<QLabel>(window, "statusLabel")->text(); }

// What the status shows in red: all of it in a red label, else its red spans.
QString RedText(const QWidget& window)
{
    // The window has two ways to colour the status, so both are looked at: a style on the label
    // makes the whole text red, while spans mark single lines of it.
    const QLabel* label = Named<QLabel>(window, "statusLabel");
    if (label->styleSheet().contains(QStringLiteral("#b00000")))
        return label->text();
    QString red;
    // The match is non-greedy, so two red spans with plain text between them are taken separately
    // and the plain text is not counted as red.
    static const QRegularExpression span(QStringLiteral("<span style=\"color: #b00000;\">(.*?)</span>"));
    for (const QRegularExpressionMatch& m : span.globalMatch(label->text()))
        red += m.captured(1);
    return red;
}

// "offset1 0.00->-0.20" per value of a record.
QStringList Values(const ProductionRecord& r)
{
    // A value whose outcome is unknown has an empty after, which shows as "offset1 0.00->".
    QStringList shown;
    for (const ValueChange& v : r.values)
        shown << QStringLiteral("%1 %2->%3").arg(v.name, v.before, v.after);
    return shown;
}

// ID 14975, 33621 ohm in ice (two readings), then the warm bath: 2486 ohm, B 3800
// before and 3950 after, then the offset at 60: 60.2 read, -0.20 written.
const QStringList kIce = {"0103023A7F", "0103028355", "0103028355"};
// In order: ID, two resistances, B, the write of B and its reading back, then offset, two
// temperatures, the write of the offset, its reading back and a last temperature. 0x025A is 602,
// or 60.2 degrees, and 0xFFEC is -20, or -0.20.
const QStringList kWarm = {"0103023A7F", "01030209B6", "01030209B6", "0103020ED8",   "010602580F6E", "0103020F6E",
                           "0103020000", "010302025A", "010302025A", "010601F4FFEC", "010302FFEC",   "0103020258"};

} // namespace

// Most tests build a Bench or the same parts by hand, so each has its own window, clock and line.
// The _data slots come in pairs with the test of the same name, and many give each case in two
// languages.
class tst_calibrationwindow : public QObject
{
    Q_OBJECT

    struct Bench
    {
        // Declared in the order of use: line takes a timer from clock, and w takes both line and
        // prompt. They are destroyed in reverse, so the window goes before what it points to.
        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        CalibrationWindow w{
            {&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [] { return false; }}};
        QList<ProductionRecord> records;
        // What the sink returns. The sink reads it when a record arrives, so a test may change it
        // after KeepRecords.
        KeepOutcome keep{true, false, {}, 0};

        // With a record sink set, a one-point run reads the module's ID first, so the reply lists
        // gain 0103023A7F at the front; without one they begin with the offset.
        void KeepRecords()
        {
            w.SetRecordSink([this](const ProductionRecord& r) {
                records << r;
                return keep;
            });
            w.SetLineText([] { return QStringLiteral("9600 8N1"); });
        }
        // Fills in both baths and asks for two readings in each, which is what kIce and kWarm
        // supply. It clicks nothing, so a test can look at the buttons first.
        void TwoPoints(const QString& first, const QString& second)
        {
            Named<QComboBox>(w, "modeBox")->setCurrentIndex(1);
            Named<QLineEdit>(w, "firstEdit")->setText(first);
            Named<QLineEdit>(w, "secondEdit")->setText(second);
            Named<QSpinBox>(w, "readingsBox")->setValue(2);
        }
    };

private slots:
    void showsTheWayToTheNewOffset()
    {
        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        CalibrationWindow w(
            {&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [] { return false; }});
        Named<QComboBox>(w, "channelBox")->setCurrentIndex(1);
        Named<QLineEdit>(w, "referenceEdit")->setText(QStringLiteral("25"));
        Named<QSpinBox>(w, "readingsBox")->setValue(2);
        Named<QPushButton>(w, "startButton")->click();
        QVERIFY(!Named<QPushButton>(w, "startButton")->isEnabled());
        QVERIFY(!Named<QComboBox>(w, "channelBox")->isEnabled());
        // Channel 2: offset 0, readings 0x00FD and 0x00FB for 25.3 and 25.1, the write of 0xFFEC,
        // its reading back, then 25.0.
        for (const char* reply :
             {"0103020000", "01030200FD", "01030200FB", "010601F5FFEC", "010302FFEC", "01030200FA"}) {
            // One reply at a time: the clock step between them lets the window send its next
            // request before that one is answered.
            line.Reply(reply);
            clock.Advance(1);
        }
        QCOMPARE(Named<QLabel>(w, "offsetLabel")->text(), QStringLiteral("0"));
        QCOMPARE(Named<QLabel>(w, "readingsLabel")->text(), QStringLiteral("25.3, 25.1"));
        QCOMPARE(Named<QLabel>(w, "meanLabel")->text(), QStringLiteral("25.20"));
        QCOMPARE(Named<QLabel>(w, "spreadLabel")->text(), QStringLiteral("0.20"));
        // 0 + 25 - 25.20 = -0.20, which goes out as -20 hundredths, 0xFFEC.
        QCOMPARE(Named<QLabel>(w, "newOffsetLabel")->text(), QStringLiteral("-0.2"));
        QCOMPARE(Named<QLabel>(w, "afterLabel")->text(), QStringLiteral("25.0"));
        QVERIFY(StatusText(w).contains(QStringLiteral("-0.2")));
        QVERIFY(Named<QPushButton>(w, "startButton")->isEnabled());
        // The fourth request is the write; register 0x01F5 belongs to channel 2, one above channel
        // 1's 0x01F4.
        QCOMPARE(line.sent[3].request, HexBody("01 06 01 F5 FF EC"));
    }

    // With "0.01度" ticked the readings come in 0.01 degree and show two decimals,
    // as their mean does; whole values keep their decimals.
    void readingsInHundredthsShowAsTheirMean()
    {
        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        CalibrationWindow w({&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [] { return true; }});
        Named<QLineEdit>(w, "referenceEdit")->setText(QStringLiteral("25"));
        Named<QSpinBox>(w, "readingsBox")->setValue(2);
        Named<QPushButton>(w, "startButton")->click();
        // 0x09C4 is 2500 and 0x09E2 is 2530, so 25.00 and 25.30. The run is left unfinished, since
        // the labels for the readings are filled by then.
        PlayReplies(line, clock, {"0103020000", "01030209C4", "01030209E2"});
        QCOMPARE(Named<QLabel>(w, "readingsLabel")->text(), QStringLiteral("25.00, 25.30"));
        QCOMPARE(Named<QLabel>(w, "meanLabel")->text(), QStringLiteral("25.15"));
        QCOMPARE(Named<QLabel>(w, "spreadLabel")->text(), QStringLiteral("0.30"));
    }

    // Each button leaves room around its caption, in either language.
    void buttonsAreSizedToTheirCaptions_data()
    {
        QTest::addColumn<Language>("language");
        QTest::newRow("zh") << Language::Chinese;
        QTest::newRow("zh_TW") << Language::TraditionalChinese;
        QTest::newRow("en") << Language::English;
    }
    void buttonsAreSizedToTheirCaptions()
    {
        QFETCH(Language, language);
        Bench b;
        // Switched with the window already built, so the buttons have to find their size again for
        // the new captions.
        QVERIFY(ApplicationLanguage().Switch(language));
        Named<QComboBox>(b.w, "modeBox")->setCurrentIndex(1);
        b.w.show();
        // The layout is worked out when events are handled; before that the widths would not be
        // the final ones.
        QCoreApplication::processEvents();
        for (const char* name : {"firstPointButton", "secondPointButton", "cancelButton"}) {
            const QPushButton* button = Named<QPushButton>(b.w, name);
            const QFontMetrics metrics = button->fontMetrics();
            // The room asked for is one line height on top of the text, so it grows with the font.
            QVERIFY2(button->width() >= metrics.horizontalAdvance(button->text()) + metrics.height(), name);
        }
    }

    // The longest result line, the check's, wraps inside the window at its first
    // size in every language: nothing of it runs past the result box.
    void resultsFitTheWindow_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("check");
        QTest::newRow("zh") << Language::Chinese
                            << "PASS：CH1 合格（60.00 ℃，偏差 +0.00）；CH2 合格（60.00 ℃，偏差 +0.00）";
        QTest::newRow("zh_TW") << Language::TraditionalChinese
                               << "PASS：CH1 合格（60.00 ℃，偏差 +0.00）；CH2 合格（60.00 ℃，偏差 +0.00）";
        QTest::newRow("en") << Language::English
                            << "PASS: CH1 passes (60.00 ℃, off by +0.00); CH2 passes (60.00 ℃, off by +0.00)";
    }
    void resultsFitTheWindow()
    {
        QFETCH(Language, language);
        QFETCH(QString, check);
        Bench b;
        QVERIFY(ApplicationLanguage().Switch(language));
        Named<QComboBox>(b.w, "modeBox")->setCurrentIndex(1);
        QLabel* label = Named<QLabel>(b.w, "checkLabel");
        // Written straight into the label, as only the layout is under test and no check has to be
        // run.
        label->setText(check);
        b.w.show();
        QCoreApplication::processEvents();
        const QWidget* box = Named<QWidget>(b.w, "resultGroup");
        // The label's rectangle is put into the box's coordinates, because the label may sit in a
        // widget of its own inside the box.
        const QRect inBox(label->mapTo(box, QPoint(0, 0)), label->size());
        QVERIFY(box->contentsRect().contains(inBox));
        // Lying inside the box is not enough: a label lower than its wrapped text needs would cut
        // off the last line.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
    }

    // Follows a whole two-point run: the first bath only reads and unlocks the second button, and
    // the second bath writes B before it measures for the offset. That order matters because B
    // alters the temperature the module shows, so an offset worked out earlier would no longer
    // fit.
    void twoPointModeWritesBThenTheOffset()
    {
        Bench b;
        b.TwoPoints(QStringLiteral("0"), QStringLiteral("60.00"));
        // The one-point rows give way to the two baths.
        QVERIFY(Named<QPushButton>(b.w, "startButton")->isHidden());
        QVERIFY(!Named<QPushButton>(b.w, "firstPointButton")->isHidden());
        QVERIFY(!Named<QPushButton>(b.w, "secondPointButton")->isEnabled()); // no first point yet
        Named<QPushButton>(b.w, "firstPointButton")->click();
        // The mode is locked while a bath is being read, so the rows cannot change under a run.
        QVERIFY(!Named<QComboBox>(b.w, "modeBox")->isEnabled());
        PlayReplies(b.line, b.clock, kIce);
        QCOMPARE(Named<QLabel>(b.w, "ohms1Label")->text(), QStringLiteral("33621.0"));
        QVERIFY2(StatusText(b.w).contains(QStringLiteral("第一点已取")), qPrintable(StatusText(b.w)));
        // Until the second bath is known there is nothing to work out, so the first may not write.
        QCOMPARE(WritesSent(b.line), 0);
        QVERIFY(Named<QPushButton>(b.w, "secondPointButton")->isEnabled());

        Named<QPushButton>(b.w, "secondPointButton")->click();
        PlayReplies(b.line, b.clock, kWarm);
        QCOMPARE(Named<QLabel>(b.w, "ohms2Label")->text(), QStringLiteral("2486.0"));
        QCOMPARE(Named<QLabel>(b.w, "bBeforeLabel")->text(), QStringLiteral("3800"));
        // B = ln(33621 / 2486) / (1/273.15 - 1/333.15), or about 2.6045 / 0.00065934, which rounds
        // to 3950.
        QCOMPARE(Named<QLabel>(b.w, "newBLabel")->text(), QStringLiteral("3950"));
        QCOMPARE(Named<QLabel>(b.w, "offsetLabel")->text(), QStringLiteral("0"));
        // 60.2 was read with the new B in place, and 0 + 60.00 - 60.20 = -0.20.
        QCOMPARE(Named<QLabel>(b.w, "newOffsetLabel")->text(), QStringLiteral("-0.2"));
        QCOMPARE(Named<QLabel>(b.w, "afterLabel")->text(), QStringLiteral("60.0"));
        QVERIFY2(StatusText(b.w).contains(QStringLiteral("3950")), qPrintable(StatusText(b.w)));
        // The first bath took requests 0 to 2; in the second, ID, two resistances and B are 3 to
        // 6, so the write of B is number 7. 0x0F6E is 3950.
        QCOMPARE(b.line.sent[7].request, HexBody("01 06 02 58 0F 6E"));
        QCOMPARE(WritesSent(b.line), 2);
        QVERIFY(!Named<QPushButton>(b.w, "secondPointButton")->isEnabled()); // used: the next starts in the first bath
        QVERIFY(Named<QComboBox>(b.w, "modeBox")->isEnabled());
        QVERIFY(b.prompt.messages.isEmpty());
    }

    // The rows without replies are refused on the typed references alone. In the others the second
    // bath breaks off at an open sensor, at a resistance equal to the first, at a strange ID, or
    // at silence.
    void twoPointRefusalsAreSaidAndNothingIsWritten_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("replies"); // of the second bath
        QTest::addColumn<QString>("said");

        struct Row
        {
            // The C strings become QString columns when they are streamed into a row, read as
            // UTF-8, so the Chinese texts can stand here as they are.
            const char *name, *first, *second;
            QStringList replies;
            const char *saidZh, *saidEn;
        };
        // clang-format off
        const Row rows[] = {
            {"same temperature", "25", "25.00", {}, "两个参考温度相同", "Both references are the same"},
            {"too close", "20", "23", {}, "相差不到 5", "less than 5"},
            {"not a number", "0", "warm", {}, "参考温度格式错误", "Reference temperature format error"},
            {"open sensor", "0", "60", {"0103023A7F", "010302FFFF"}, "传感器错误（开路", "Sensor error (open"},
            {"resistance unchanged", "0", "60", {"0103023A7F", "0103028355", "0103028355"}, "两点的电阻相同", "same at both points"},
            {"another module", "0", "60", {"0103020001"}, "不是取第一点的模块（ID 14975）", "not the one of the first point (ID 14975)"},
            {"no reply", "0", "60", {"0103023A7F", "silent"}, "模块没有回复，未写入", "did not answer; nothing written"},
        };
        // clang-format on
        for (const Row& r : rows) {
            // Each case runs once per language. The values have to be streamed in the order of the
            // addColumn calls, since Qt Test matches them by position and type.
            QTest::addRow("%s zh", r.name) << Language::Chinese << r.first << r.second << r.replies << r.saidZh;
            QTest::addRow("%s en", r.name) << Language::English << r.first << r.second << r.replies << r.saidEn;
        }
    }
    void twoPointRefusalsAreSaidAndNothingIsWritten()
    {
        QFETCH(Language, language);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, replies);
        QFETCH(QString, said);

        QVERIFY(ApplicationLanguage().Switch(language));
        Bench b;
        b.KeepRecords();
        b.TwoPoints(first, second);
        Named<QPushButton>(b.w, "firstPointButton")->click();
        // The first bath succeeds in every row; for "warm" or too close a reference the refusal
        // comes only with the second button.
        PlayReplies(b.line, b.clock, kIce);
        Named<QPushButton>(b.w, "secondPointButton")->click();
        PlayReplies(b.line, b.clock, replies);
        QVERIFY2(StatusText(b.w).contains(said), qPrintable(StatusText(b.w)));
        QCOMPARE(WritesSent(b.line), 0);
        QVERIFY(Named<QPushButton>(b.w, "firstPointButton")->isEnabled());
        QVERIFY(Named<QPushButton>(b.w, "secondPointButton")
                    ->isEnabled()); // the first point is kept: try the second bath again
        QVERIFY(b.prompt.messages.isEmpty());
        // What reached the module is on record as a FAIL; a refusal before any request is not.
        QCOMPARE(b.records.size(), replies.isEmpty() ? 0 : 1);
        if (!b.records.isEmpty()) {
            QVERIFY(!b.records[0].passed);
            QVERIFY(!b.records[0].reason.isEmpty());
        }

        const QString shown = StatusText(b.w);
        QVERIFY(ApplicationLanguage().Switch(language == Language::English ? Language::Chinese : Language::English));
        // The refusal has to be said anew in the other language and then come back unchanged, with
        // its numbers still in it.
        QVERIFY2(StatusText(b.w) != shown, qPrintable(shown));
        QVERIFY(ApplicationLanguage().Switch(language));
        QCOMPARE(StatusText(b.w), shown);
    }

    // A resistance taken on one channel says nothing about the other's sensor, so changing the
    // channel has to drop the first point along with its label; otherwise the second bath would
    // work out B from two different sensors.
    void anotherChannelForgetsTheFirstPoint()
    {
        Bench b;
        b.TwoPoints(QStringLiteral("0"), QStringLiteral("60"));
        Named<QPushButton>(b.w, "firstPointButton")->click();
        PlayReplies(b.line, b.clock, kIce);
        QVERIFY(Named<QPushButton>(b.w, "secondPointButton")->isEnabled());
        Named<QComboBox>(b.w, "channelBox")->setCurrentIndex(1);
        QVERIFY(!Named<QPushButton>(b.w, "secondPointButton")->isEnabled());
        QVERIFY(Named<QLabel>(b.w, "ohms1Label")->text().isEmpty());
    }

    // Each calibration that reached the module hands its record over, and the
    // status says what became of it; the first bath alone hands none.
    void recordsGoToTheSink_data()
    {
        // The values column lists what the record must hold, each as before->after. Measured
        // values have the same text on both sides, because they were not changed.
        QTest::addColumn<bool>("twoPoints");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("said");

        // One point at 25 with the ID read first: 25.3 read, -0.30 written.
        const QStringList one = {"0103023A7F", "0103020000", "01030200FD", "010601F4FFE2", "010302FFE2", "01030200FA"};
        // clang-format off
        QTest::newRow("one point, stored") << false << one << true << true << ""
            << QStringList{"offset1 0.00->-0.30", "at 25.00->25.00"} << "记录已保存";
        // Here 0x0032 is an offset of 0.50 and 0xF800 a failed sensor. Nothing is written, so the
        // offset is recorded as 0.50 on both sides.
        QTest::newRow("one point refused, queued") << false << QStringList{"0103023A7F", "0103020032", "010302F800"} << false << false
            << "the channel shows a failed sensor" << QStringList{"offset1 0.50->0.50", "at 25.00->25.00"} << "已放入本地队列";
        // The write got no answer, so it is unknown whether the module took the new offset, and
        // the record leaves the after side empty.
        QTest::newRow("one point, write unanswered") << false << QStringList{"0103023A7F", "0103020000", "01030200FD", "silent"} << true << false
            << "no reply" << QStringList{"offset1 0.00->", "at 25.00->25.00"} << "记录已保存";
        // 0xFFEC gives -0.20 and B goes from 3800 to 3950; the first bath's point and resistance
        // are in the record too.
        QTest::newRow("two points, stored") << true << kWarm << true << true << ""
            << QStringList{"offset1 0.00->-0.20", "b1 3800->3950", "point1 0.00->0.00", "ohms1 33621.0->33621.0",
                           "point2 60.00->60.00", "ohms2 2486.0->2486.0"} << "记录已保存";
        // The warm bath reads 33622 ohm, one more than the ice. The logarithm turns slightly
        // negative and B comes out at about -0.05, outside 1 to 32767. The run stops before B or
        // the offset is read, so both stay empty.
        QTest::newRow("two points, B out of range") << true << QStringList{"0103023A7F", "0103028356", "0103028356"} << true << false
            << "outside 1 to 32767" << QStringList{"offset1 ->", "b1 ->", "point1 0.00->0.00", "ohms1 33621.0->33621.0",
                           "point2 60.00->60.00", "ohms2 33622.0->33622.0"} << "记录已保存";
        // clang-format on
    }
    void recordsGoToTheSink()
    {
        QFETCH(bool, twoPoints);
        QFETCH(QStringList, replies);
        QFETCH(bool, stored);
        QFETCH(QString, said);

        Bench b;
        b.KeepRecords();
        // The database refused the record but the local queue took it; the window has to show the
        // queue and the database's error.
        if (!stored)
            b.keep = {false, true, QStringLiteral("database is locked"), 0};
        if (twoPoints) {
            b.TwoPoints(QStringLiteral("0"), QStringLiteral("60"));
            Named<QPushButton>(b.w, "firstPointButton")->click();
            PlayReplies(b.line, b.clock, kIce);
            // Half a calibration is not a result, so the first bath leaves no record.
            QVERIFY(b.records.isEmpty());
            Named<QPushButton>(b.w, "secondPointButton")->click();
        } else {
            Named<QLineEdit>(b.w, "referenceEdit")->setText(QStringLiteral("25"));
            // One reading, because the one-point lists hold a single temperature between the
            // offset and the write.
            Named<QSpinBox>(b.w, "readingsBox")->setValue(1);
            Named<QPushButton>(b.w, "startButton")->click();
        }
        PlayReplies(b.line, b.clock, replies);
        QCOMPARE(b.records.size(), 1);
        const ProductionRecord& r = b.records[0];
        QTEST(r.passed, "passed");
        QFETCH(QString, reason);
        // An expected empty reason has to be tested as empty: contains("") is true for any text
        // and would let a wrong reason pass.
        QVERIFY2(reason.isEmpty() ? r.reason.isEmpty() : r.reason.contains(reason), qPrintable(r.reason));
        QTEST(Values(r), "values");
        QCOMPARE(r.job, QStringLiteral("calibrate"));
        // 0x3A7F is 14975, the ID read at the start of the run.
        QCOMPARE(r.moduleId, std::optional<qint64>(14975));
        QCOMPARE(r.station, 1);
        QCOMPARE(r.line, QStringLiteral("9600 8N1"));
        QVERIFY(r.tool.startsWith(QStringLiteral("zrv7716 ")));
        QVERIFY2(StatusText(b.w).contains(said), qPrintable(StatusText(b.w)));
        if (!stored)
            QVERIFY(StatusText(b.w).contains(QStringLiteral("database is locked")));
        // Also true in two-point mode, where the button is hidden: being enabled does not depend
        // on being shown.
        QVERIFY(Named<QPushButton>(b.w, "startButton")->isEnabled());
        // Successes in the text colour, failures in red, line by line.
        const QString red = RedText(b.w);
        // said is the line about the record, so it is red just when the record did not reach the
        // database, whatever the calibration did.
        QCOMPARE(red.contains(said), !stored);
        // Either failure alone is enough to bring red into the status.
        QCOMPARE(red.isEmpty(), r.passed && stored);
        for (const char* success : {"校准完成", "记录已保存"})
            QVERIFY2(!red.contains(QString::fromUtf8(success)), qPrintable(red));
    }

    // A record that takes its time holds nothing: the window says it is being
    // saved and is ready for the next calibration at once; the outcome shows
    // when it comes, unless a newer run's status has taken its place.
    void recordThatTakesItsTimeHoldsNothing_data()
    {
        QTest::addColumn<bool>("startsAnother");
        QTest::addColumn<KeepOutcome>("outcome");
        QTest::addColumn<QString>("said");
        // The first two rows deliver the outcome to a window at rest; the last one starts a new
        // run before it arrives.
        QTest::newRow("stored") << false << KeepOutcome{true, false, {}, 0} << "记录已保存";
        QTest::newRow("queued") << false << KeepOutcome{false, true, QStringLiteral("no route to host"), 0}
                                << "no route to host";
        QTest::newRow("newer run shown") << true << KeepOutcome{true, false, {}, 0} << "正在读取";
    }
    void recordThatTakesItsTimeHoldsNothing()
    {
        QFETCH(bool, startsAnother);
        QFETCH(KeepOutcome, outcome);
        QFETCH(QString, said);
        Bench b;
        std::function<void(const KeepOutcome&)> pending;
        // This sink returns at once and gets a callback for the outcome, unlike the one in
        // KeepRecords, which returns the outcome itself. Naming the type picks the form meant.
        b.w.SetRecordSink(CalibrationWindow::LaterRecordSink(
            [&](const ProductionRecord& r, std::function<void(const KeepOutcome&)> done) {
                b.records << r;
                // Keeping the callback holds the outcome back until the test calls it, as a slow
                // database would.
                pending = std::move(done);
            }));
        b.w.SetLineText([] { return QStringLiteral("9600 8N1"); });
        Named<QLineEdit>(b.w, "referenceEdit")->setText(QStringLiteral("25"));
        Named<QSpinBox>(b.w, "readingsBox")->setValue(1);
        Named<QPushButton>(b.w, "startButton")->click();
        PlayReplies(b.line, b.clock,
                    QStringList{"0103023A7F", "0103020000", "01030200FD", "010601F4FFE2", "010302FFE2", "01030200FA"});
        QCOMPARE(b.records.size(), 1);
        QVERIFY(pending);
        QVERIFY2(StatusText(b.w).contains(u"正在保存记录"), qPrintable(StatusText(b.w)));
        // Checked with the outcome still pending: the run is over although its record is not yet
        // stored.
        QVERIFY(Named<QPushButton>(b.w, "startButton")->isEnabled());
        if (startsAnother)
            Named<QPushButton>(b.w, "startButton")->click();
        // The outcome of the first record comes now; in the last row it belongs to a run that is
        // no longer shown.
        pending(outcome);
        QVERIFY2(StatusText(b.w).contains(said), qPrintable(StatusText(b.w)));
        // Holds in either case: the saving note was replaced by the outcome or by the newer run.
        QVERIFY(!StatusText(b.w).contains(u"正在保存记录"));
    }

    // In the replies 0x00FA, 0x00FB and 0x00FF are 25.0, 25.1 and 25.5. Against 25 with a
    // tolerance of 0.20, +0.10 passes and +0.50 does not, so one channel is enough to fail the
    // module.
    void checkAfterCalibration_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QStringList>("checkReplies"); // both temperatures, then both resistances
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("reason");
        // After the one point at 25: CH1 25.0, CH2 25.1 or 25.5 with a tolerance of 0.20.
        // clang-format off
        QTest::newRow("pass zh") << Language::Chinese << QStringList{"01030400FA00FB", "01030427102710"} << true
                                 << "PASS：CH1 合格（25.00 ℃，偏差 +0.00）；CH2 合格（25.10 ℃，偏差 +0.10）" << "";
        QTest::newRow("outside en") << Language::English << QStringList{"01030400FA00FF", "01030427102710"} << false
                                    << "FAIL: CH1 passes (25.00 ℃, off by +0.00); CH2 outside the tolerance (25.50 ℃, off by +0.50)"
                                    << "check: ch2: outside the tolerance (+0.50 from 25.00)";
        // CH1 shows the error in both readings, 0xF800 as a temperature and 0xFFFF as a
        // resistance.
        QTest::newRow("open sensor zh") << Language::Chinese << QStringList{"010304F80000FA", "010304FFFF2710"} << false
                                        << "CH1 传感器错误" << "check: ch1: sensor fault";
        // Silence on the first request ends the check, so no second reply is listed.
        QTest::newRow("silent en") << Language::English << QStringList{"silent"} << false
                                   << "Check not finished: The module did not answer" << "check: no reply";
        // clang-format on
    }
    void checkAfterCalibration()
    {
        QFETCH(Language, language);
        QFETCH(QStringList, checkReplies);
        QFETCH(bool, passed);
        QFETCH(QString, shown);
        QFETCH(QString, reason);

        QVERIFY(ApplicationLanguage().Switch(language));
        Bench b;
        b.KeepRecords();
        // With this box ticked the run goes on after the last temperature: both channels are read
        // again and judged against the reference within the tolerance.
        Named<QCheckBox>(b.w, "checkAfterBox")->setChecked(true);
        Named<QDoubleSpinBox>(b.w, "toleranceBox")->setValue(0.20);
        Named<QLineEdit>(b.w, "referenceEdit")->setText(QStringLiteral("25"));
        Named<QSpinBox>(b.w, "readingsBox")->setValue(1);
        Named<QPushButton>(b.w, "startButton")->click();
        // The module already reads 25.0, so the offset stays 0; it is still written and read back.
        PlayReplies(b.line, b.clock,
                    {"0103023A7F", "0103020000", "01030200FA", "010601F40000", "0103020000", "01030200FA"});
        QVERIFY(b.records.isEmpty()); // the record waits for the check
        QVERIFY(!Named<QPushButton>(b.w, "startButton")->isEnabled());
        // Six requests belong to the calibration; the seventh is the check's first, still waiting
        // for its answer.
        QCOMPARE(b.line.sent.size(), 7);
        // One read of two registers from 0x28, so both temperatures come in a single reply.
        QCOMPARE(b.line.sent[6].request, HexBody("01 03 00 28 00 02"));
        PlayReplies(b.line, b.clock, checkReplies);
        QVERIFY2(Named<QLabel>(b.w, "checkLabel")->text().contains(shown),
                 qPrintable(Named<QLabel>(b.w, "checkLabel")->text()));
        QCOMPARE(b.records.size(), 1);
        // The calibration itself succeeded in every row, so a failed record here comes from the
        // check alone.
        QCOMPARE(b.records[0].passed, passed);
        QCOMPARE(b.records[0].reason, reason);
        // The one write is the calibration's offset.
        QCOMPARE(WritesSent(b.line), 1); // the check writes nothing
        QVERIFY(Named<QPushButton>(b.w, "startButton")->isEnabled());
        // The calibration's own words stay in the status.
        QVERIFY2(StatusText(b.w).contains(language == Language::Chinese ? QStringLiteral("校准完成")
                                                                        : QStringLiteral("Calibrated")),
                 qPrintable(StatusText(b.w)));
    }

    // Station 0 reaches every module: a calibration there goes out only once the
    // operator says the module is alone on the line, and is asked once per opening.
    void stationZeroAsksBeforeWriting_data()
    {
        // The alone column is the answer the operator would give; at station 1 it is not asked
        // for, so false there does not stop the run.
        QTest::addColumn<bool>("twoPoints");
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("alone");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("sends");
        for (const bool two : {false, true}) {
            const char* tool = two ? "two points" : "one point";
            QTest::addRow("%s, station 1", tool) << two << "1" << false << false << true;
            QTest::addRow("%s, station 0, alone", tool) << two << "0" << true << true << true;
            QTest::addRow("%s, station 0, not alone", tool) << two << "0" << false << true << false;
            // 000 is station 0 as well, so the decision must rest on the number and not on the
            // typed text.
            QTest::addRow("%s, station 000, not alone", tool) << two << "000" << false << true << false;
        }
    }
    void stationZeroAsksBeforeWriting()
    {
        QFETCH(bool, twoPoints);
        QFETCH(QString, station);
        QFETCH(bool, alone);
        QFETCH(bool, asked);
        QFETCH(bool, sends);

        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        QString typed = QStringLiteral("1");
        // Stands for the count of times the port was opened; raising it is how this test reopens
        // the port.
        uint32_t openings = 1;
        // Keeps the operator's answer together with the opening it was given for, and asks again
        // once that number has changed.
        AloneOnLineQuestion question(&prompt, [&openings] { return openings; });
        ToolSources sources{&line, clock.MakeSeams(&prompt), [&typed] { return typed; }, [] { return false; }};
        // Put in separately, because the other tests build their ToolSources without this callback
        // and are not asked.
        sources.aloneOnLine = [&question] { return question.Alone(); };
        CalibrationWindow w(sources);
        // The button whose run writes: the second bath in two-point mode, since the first one only
        // reads.
        QPushButton* go = Named<QPushButton>(w, twoPoints ? "secondPointButton" : "startButton");
        Named<QSpinBox>(w, "readingsBox")->setValue(2);
        if (twoPoints) {
            Named<QComboBox>(w, "modeBox")->setCurrentIndex(1);
            Named<QLineEdit>(w, "firstEdit")->setText(QStringLiteral("0"));
            Named<QLineEdit>(w, "secondEdit")->setText(QStringLiteral("60"));
            Named<QPushButton>(w, "firstPointButton")->click(); // reads only: never asked
            PlayReplies(line, clock, kIce);
            QVERIFY(go->isEnabled());
        } else {
            Named<QLineEdit>(w, "referenceEdit")->setText(QStringLiteral("25"));
        }
        QCOMPARE(prompt.questions, 0);
        // The first bath has sent three requests by now, so what follows is compared with this
        // count and not with 0.
        const qsizetype before = line.sent.size();
        // The station is changed only after the first bath, which was read at station 1, so the
        // question can come from the writing step alone.
        typed = station;
        prompt.answers = {alone};
        go->click();
        QCOMPARE(prompt.questions, asked ? 1 : 0);
        if (asked)
            QCOMPARE(prompt.messages.first().text, AloneOnLineQuestion::QuestionText());
        // A refusal has to come before the first request, as even a read at station 0 would be
        // answered by every module on the line.
        QCOMPARE(line.sent.size() > before, sends);
        // The rows that send are finished; below is only what follows a "not alone".
        if (sends)
            return;
        QCOMPARE(StatusText(w), NotAloneText());
        // The refusal leaves the button ready, and in two-point mode the first point is kept.
        QVERIFY(go->isEnabled());
        // The answer holds until the port is opened again.
        go->click();
        QCOMPARE(prompt.questions, 1);
        QCOMPARE(line.sent.size(), before);
        // A new opening may mean another line, so the old answer no longer counts and the same
        // click asks once more.
        ++openings;
        prompt.answers = {true};
        go->click();
        QCOMPARE(prompt.questions, 2);
        QVERIFY(line.sent.size() > before);
    }

    // Runs before each row. Many checks compare Chinese texts, so each has to start in Chinese
    // whatever ran before it.
    void init() { QVERIFY(ApplicationLanguage().Switch(Language::Chinese)); }
    // Runs even when a check has ended the test early, so a test that failed in English does not
    // leave English behind.
    void cleanup() { QVERIFY(ApplicationLanguage().Switch(Language::Chinese)); }

    // The first two rows fail on the typed text and send nothing; the last two send two reads, the
    // offset and one temperature, and stop before the write.
    void refusalsAreSaidAndNothingIsWritten_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("newOffset"); // as the window shows it
        QTest::addColumn<QString>("readings");
        QTest::addColumn<int>("sent");

        struct Row
        {
            const char* name;
            // 256 does not fit the single byte of a station address, and "25,5" has a comma where
            // a point is expected.
            const char *station, *reference;
            QStringList replies;
            // The readings need a text per language, because a failed sensor shows as a word;
            // newOffset is a number and the same in both.
            const char *saidZh, *saidEn, *newOffset, *readingsZh, *readingsEn;
            int sent;
        };
        // clang-format off
        const Row rows[] = {
            {"reference", "1", "25,5", {}, "参考温度格式错误", "Reference temperature format error", "", "", "", 0},
            {"station", "256", "25", {}, "地址格式错误", "Address format error", "", "", "", 0},
            // 0 + 400.00 - 25.00: the value worked out, as the message says it.
            {"range", "1", "400", {"0103020000", "01030200FA"}, "375.00 超出范围", "375.00 is outside", "375.00", "25.0", "25.0", 2},
            {"open sensor", "1", "25", {"0103020000", "010302F800"}, "传感器错误", "Sensor error", "", "错误", "Error", 2},
        };
        // clang-format on
        for (const Row& r : rows) {
            // One row per language, streamed in the order of the columns: the two differ only in
            // the language, the message and the readings.
            QTest::addRow("%s zh", r.name) << Language::Chinese << r.station << r.reference << r.replies << r.saidZh
                                           << r.newOffset << r.readingsZh << r.sent;
            QTest::addRow("%s en", r.name) << Language::English << r.station << r.reference << r.replies << r.saidEn
                                           << r.newOffset << r.readingsEn << r.sent;
        }
    }
    void refusalsAreSaidAndNothingIsWritten()
    {
        QFETCH(Language, language);
        QFETCH(QString, station);
        QFETCH(QString, reference);
        QFETCH(QStringList, replies);
        QFETCH(QString, said);
        QFETCH(QString, newOffset);
        QFETCH(QString, readings);
        QFETCH(int, sent);

        QVERIFY(ApplicationLanguage().Switch(language));
        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        // No record sink is set here, so the run begins with the offset and not with the ID.
        CalibrationWindow w({&line, clock.MakeSeams(&prompt), [&] { return station; }, [] { return false; }});
        Named<QLineEdit>(w, "referenceEdit")->setText(reference);
        Named<QSpinBox>(w, "readingsBox")->setValue(1);
        Named<QPushButton>(w, "startButton")->click();
        // Empty for the rows refused at once, so the loop is skipped and the status is checked
        // just as the click left it.
        for (const QString& reply : replies) {
            line.Reply(reply.toLatin1().constData());
            clock.Advance(1);
        }
        QVERIFY2(StatusText(w).contains(said), qPrintable(StatusText(w)));
        // For the range row the worked-out 375.00 is shown although it is not written: 37500
        // hundredths is more than a signed 16-bit register can hold.
        QCOMPARE(Named<QLabel>(w, "newOffsetLabel")->text(), newOffset);
        QCOMPARE(Named<QLabel>(w, "readingsLabel")->text(), readings);
        // Counts reads as well as writes, so it also proves that a typing error put nothing on the
        // line.
        QCOMPARE(line.sent.size(), sent);
        QVERIFY(Named<QPushButton>(w, "startButton")->isEnabled());
        // The refusal belongs in the status; no message box may stop the operator.
        QVERIFY(prompt.messages.isEmpty());

        // A switch of language says the same in the other one, and back.
        const QString shown = StatusText(w);
        const Language other = language == Language::English ? Language::Chinese : Language::English;
        QVERIFY(ApplicationLanguage().Switch(other));
        QVERIFY2(StatusText(w) != shown, qPrintable(shown));
        QVERIFY(ApplicationLanguage().Switch(language));
        QCOMPARE(StatusText(w), shown);
    }
};

QTEST_MAIN(tst_calibrationwindow)
#include "tst_calibrationwindow.moc"
