// The main window through a line with real timing: the virtual module on a paced
// line whose bytes reach the tool as through a USB adapter (16 ms latency). The
// described request cycle's main path, and the live trend at 0.5 s with buttons
// pressed among its reads: nothing is lost, the counters and the monitor log agree.

#include "FormControl.h"
#include "Prompt.h"
#include "TrendWindow.h"
#include "WindowOnSim.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class tst_paced_e2e : public QObject
{
    Q_OBJECT

    WindowOnSim on;
    frmMain* w = nullptr;

    int Logged(const QString& label) const { return w->MonitorText().count(label + QStringLiteral("\r\n")); }
    LineCounts Counts() { return w->Counters().Counts(); }

private slots:
    void init()
    {
        QVERIFY2(on.Start(SimProcess::usbAdapter(16) + QStringList{"--fixed-temp", "25.3"}), qPrintable(on.error));
        w = on.window.get();
        w->Counters().Opened(9600);
        w->SetMonitorText(QStringLiteral(" "));
    }
    void cleanup()
    {
        w = nullptr;
        on.Stop();
    }

    void theRequestCycleOverARealLine()
    {
        // 读取CH1: the frame of the worked example goes out, the reply is taken after
        // the silence and the settle delay, decoded and logged.
        w->Command8->click();
        QCOMPARE(w->CH1->text(), QStringLiteral(" "));
        QVERIFY(QTest::qWaitFor([&] { return w->CH1->text() == u"25.3"; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return Logged(RequestCycle::ReceivedLabel) == 1; }, 1000));
        QVERIFY(w->MonitorText().contains(QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02\r\n")));
        QVERIFY(w->MonitorText().contains(QStringLiteral("接收: \r\n01 03 02 00 FD ")));
        QCOMPARE(w->PendingCmd(), 2);
        QCOMPARE(Counts(), (LineCounts{1, 1, 0, 0, 0}));
        QVERIFY(on.prompt.messages.isEmpty());
    }

    void trendAtHalfASecondAndTwentyPressesLoseNothing()
    {
        w->findChild<QAction*>(QStringLiteral("trendAction"))->trigger();
        TrendWindow& t = *w->findChild<TrendWindow*>();
        Named<QCheckBox>(t, "moduleTemperatureBox")->setChecked(true);
        Named<QCheckBox>(t, "resistanceBox")->setChecked(true);
        Named<QDoubleSpinBox>(t, "intervalBox")->setValue(0.5);
        QList<TrendSample> samples;
        connect(&t.Schedule(), &TrendSchedule::SampleTaken, this, [&](const TrendSample& s) { samples << s; });
        QList<int32_t> codes;
        connect(&w->Cycle(), &RequestCycle::ReplyAccepted, this,
                [&](int32_t code, const QByteArray&) { codes << code; });
        Named<QPushButton>(t, "startButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return samples.size() >= 1; }, 5000));

        // Reads of CH1, CH2 and offset 1 and a write of offset 2, each pressed at
        // another moment of the trend's round once the last press has had its reply.
        struct Press
        {
            QPushButton* button;
            int32_t code;
        };
        w->just2->setText(QStringLiteral("0.5"));
        const Press presses[] = {{w->Command8, 2}, {w->Command9, 3}, {w->Command2, 31}, {w->Command13, 0}};
        int answered = 0;
        for (int i = 0; i < 20; ++i) {
            const Press& p = presses[i % 4];
            QTest::qWait(37 + (i * 71) % 400);
            const qsizetype before = codes.count(p.code);
            p.button->click();
            QVERIFY2(QTest::qWaitFor([&] { return codes.count(p.code) > before; }, 5000),
                     qPrintable(QStringLiteral("press %1 got no reply").arg(i)));
            ++answered;
        }
        const QString reachedShown = Named<QLabel>(t, "reachedLabel")->text();
        const int reachedMs = t.Schedule().ReachedIntervalMs();
        qInfo("interval reached: %d ms", reachedMs);
        Named<QPushButton>(t, "stopButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return !w->Cycle().ReplyAwaited(); }, 3000));
        QTest::qWait(300); // nothing more may go out once the trend has stopped: the counts below stay even

        QCOMPARE(answered, 20);
        for (const TrendSample& s : samples)
            QCOMPARE(s.problem, TrendProblem::None);
        QCOMPARE(w->CH1->text(), QStringLiteral("25.3"));
        QCOMPARE(w->just1->text(), QStringLiteral("0"));
        // Every request has its reply: the counters and the log agree.
        const LineCounts c = Counts();
        QCOMPARE(c.dropped, 0);
        QCOMPARE(c.noReply, 0);
        QCOMPARE(c.accepted, c.sent);
        QCOMPARE(Logged(RequestCycle::SentLabel), c.sent);
        QCOMPARE(Logged(RequestCycle::ReceivedLabel), c.accepted);
        QCOMPARE(qsizetype(c.accepted), codes.size());
        QVERIFY(c.sent >= 20 + 3 * qsizetype(samples.size()));
        QVERIFY(on.prompt.messages.isEmpty());
        // The rounds of three reads could not keep 0.5 s, and the window says what they reached.
        QVERIFY(reachedMs > 1000);
        QVERIFY(!reachedShown.isEmpty());
    }
};

QTEST_MAIN(tst_paced_e2e)
#include "tst_paced_e2e.moc"
