// The tool windows, opened from the main window's "工具" menu and working on its
// own request cycle, against the virtual module over a pseudo-terminal, in real
// time: a calibration from reference to confirmed offset, the trend reading on
// while a button of the main window is pressed between two reads, and a
// two-point calibration of a sensor whose B is not its register's (3800 against
// 3950: right at 25 degrees, where the other tests read, wrong elsewhere).

#include "CalibrationWindow.h"
#include "FormControl.h"
#include "ReplyDecoder.h"
#include "TrendWindow.h"
#include "WindowOnSim.h"
#include "WindowRecords.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

class tst_tools_e2e : public QObject
{
    Q_OBJECT

    WindowOnSim on;
    QTemporaryDir scratch;
    QString BathFile() const { return scratch.filePath(QStringLiteral("bath")); }
    bool SetBath(const QByteArray& celsius) const
    {
        QFile f(BathFile());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(celsius + '\n') > 0;
    }
    RecordingPrompt& prompt = on.prompt;
    std::unique_ptr<frmMain>& w = on.window;

    int Logged(const QString& label) const { return w->MonitorText().count(label); }
    template <typename Window>
    Window& Open(const char* action)
    {
        return on.Open<Window>(action);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QVERIFY2(on.Start({"--fixed-temp", "25", "--bath-file", BathFile(), "--sensor-b", "1=3800"}),
                 qPrintable(on.error));
    }
    void cleanupTestCase() { on.Stop(); }

    void calibratesChannelOneAgainstAReference()
    {
        CalibrationWindow& c = Open<CalibrationWindow>("calibrationAction");
        Named<QComboBox>(c, "channelBox")->setCurrentIndex(0);
        Named<QLineEdit>(c, "referenceEdit")->setText(QStringLiteral("25.40"));
        Named<QSpinBox>(c, "readingsBox")->setValue(3);
        const int sentBefore = Logged(RequestCycle::SentLabel);
        Named<QPushButton>(c, "startButton")->click();
        QVERIFY2(QTest::qWaitFor([&] { return Named<QPushButton>(c, "startButton")->isEnabled(); }, 15000),
                 qPrintable(Named<QLabel>(c, "statusLabel")->text()));
        QVERIFY2(Named<QLabel>(c, "afterLabel")->text() == u"25.4",
                 qPrintable(Named<QLabel>(c, "statusLabel")->text()));
        QCOMPARE(Named<QLabel>(c, "meanLabel")->text(), QStringLiteral("25.00"));
        QCOMPARE(Named<QLabel>(c, "spreadLabel")->text(), QStringLiteral("0.00"));
        QCOMPARE(Named<QLabel>(c, "newOffsetLabel")->text(), QStringLiteral("0.4"));
        // The module's ID (for the record), the offset read, three readings, the write, the
        // read-back and the reading after: all in the monitor log.
        QCOMPARE(Logged(RequestCycle::SentLabel) - sentBefore, 8);
        QVERIFY(w->MonitorText().contains(QStringLiteral("01 06 01 F4 00 28")));
        QVERIFY(prompt.messages.isEmpty());
        // Its record went where the window's records go (the data folder's SQLite file here),
        // kept off the window's thread: the outcome is shown when it comes.
        w->Tools().Records().Settle();
        QVERIFY2(Named<QLabel>(c, "statusLabel")->text().contains(u"记录已保存"),
                 qPrintable(Named<QLabel>(c, "statusLabel")->text()));
        QString why;
        RecordFilter calibrations;
        calibrations.text = QStringLiteral("calibrate");
        const std::optional<QList<ProductionRecord>> kept = w->Tools().Records().List(calibrations, why);
        QVERIFY2(kept && !kept->isEmpty(), qPrintable(why));
        QCOMPARE(kept->last().moduleId, std::optional<qint64>(0x3A7F));
        QCOMPARE(kept->last().tool, WindowRecords::ToolName());
        // The rate as the open port runs it (this window's panel has no parity or stop bits chosen).
        QVERIFY2(kept->last().line.startsWith(u"9600 8"), qPrintable(kept->last().line));
        QVERIFY(kept->last().passed);
    }

    void trendKeepsReadingAroundAButtonPress()
    {
        TrendWindow& t = Open<TrendWindow>("trendAction");
        QList<TrendSample> samples;
        connect(&t.Schedule(), &TrendSchedule::SampleTaken, this, [&](const TrendSample& s) { samples << s; });
        Named<QDoubleSpinBox>(t, "intervalBox")->setValue(0.5);
        const qsizetype logStart = w->MonitorText().size();
        Named<QPushButton>(t, "startButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return samples.size() >= 1; }, 3000));
        // Between two reads: a reply is taken about 0.45 s after its request, so the
        // button's reply is still awaited when the next read falls due, and that read waits.
        w->Command2->click(); // 读取 offset CH1
        QVERIFY(QTest::qWaitFor([&] { return samples.size() >= 4; }, 6000));
        Named<QPushButton>(t, "stopButton")->click();
        QCOMPARE(w->just1->text(), QStringLiteral("0.4")); // the button's reply was decoded as its own
        for (const TrendSample& s : samples) {
            QCOMPARE(s.problem, TrendProblem::None);
            QCOMPARE(s.ch1 ? ReadingDigits(*s.ch1) : QString(), QStringLiteral("25.4"));
            QCOMPARE(s.ch2 ? ReadingDigits(*s.ch2) : QString(), QStringLiteral("25"));
        }
        QCOMPARE(w->CH1->text(), QStringLiteral("25.4")); // the main window shows what the trend read
        // Requests never overlap: in the log, every request is answered before the next one goes out.
        // The stopped round's last request may still be answered: the log is read once it has been.
        QTRY_VERIFY_WITH_TIMEOUT(!w->Cycle().ReplyAwaited(), 3000);
        QStringList labels;
        for (const QString& line : w->MonitorText().mid(logStart).split(QStringLiteral("\r\n")))
            if (line == RequestCycle::SentLabel || line == RequestCycle::ReceivedLabel)
                labels << line;
        QVERIFY(labels.size() >= 10);
        for (qsizetype i = 0; i < labels.size(); ++i)
            QCOMPARE(labels[i], i % 2 == 0 ? RequestCycle::SentLabel : RequestCycle::ReceivedLabel);
    }

    // Last: it leaves CH1 with a B of 3800.
    void twoPointCalibrationMakesBothBathsRight()
    {
        CalibrationWindow& c = Open<CalibrationWindow>("calibrationAction");
        Named<QComboBox>(c, "modeBox")->setCurrentIndex(1);
        Named<QComboBox>(c, "channelBox")->setCurrentIndex(0);
        Named<QSpinBox>(c, "readingsBox")->setValue(2);
        Named<QLineEdit>(c, "firstEdit")->setText(QStringLiteral("0"));
        Named<QLineEdit>(c, "secondEdit")->setText(QStringLiteral("60"));
        Named<QCheckBox>(c, "checkAfterBox")->setChecked(true);
        Named<QDoubleSpinBox>(c, "toleranceBox")->setValue(0.05);
        const auto idle = [&] { return !Named<QPushButton>(c, "cancelButton")->isEnabled(); };

        QVERIFY(SetBath("0"));
        Named<QPushButton>(c, "firstPointButton")->click();
        QVERIFY2(QTest::qWaitFor(idle, 15000), qPrintable(Named<QLabel>(c, "statusLabel")->text()));
        QCOMPARE(Named<QLabel>(c, "ohms1Label")->text(), QStringLiteral("32108.0")); // B 3800 at 0 degrees
        QVERIFY(!w->MonitorText().contains(QStringLiteral("01 06 02 58")));

        QVERIFY(SetBath("60"));
        Named<QPushButton>(c, "secondPointButton")->click();
        QVERIFY2(QTest::qWaitFor(idle, 20000), qPrintable(Named<QLabel>(c, "statusLabel")->text()));
        QVERIFY(SetBath("25"));
        QCOMPARE(Named<QLabel>(c, "bBeforeLabel")->text(), QStringLiteral("3950"));
        QVERIFY2(Named<QLabel>(c, "newBLabel")->text() == u"3800", qPrintable(Named<QLabel>(c, "statusLabel")->text()));
        QVERIFY(w->MonitorText().contains(QStringLiteral("01 06 02 58 0E D8")));
        QCOMPARE(Named<QLabel>(c, "afterLabel")->text(), QStringLiteral("60.0"));
        QVERIFY2(Named<QLabel>(c, "checkLabel")->text().startsWith(QStringLiteral("PASS")),
                 qPrintable(Named<QLabel>(c, "checkLabel")->text()));
        QVERIFY(prompt.messages.isEmpty());
    }
};

QTEST_MAIN(tst_tools_e2e)
#include "tst_tools_e2e.moc"
