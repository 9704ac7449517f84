// The main window's buttons on a line whose adapter hands every request back
// before the reply (the virtual module on a paced line, through a USB adapter
// with 16 ms latency), in real time: each read button's reply is decoded into
// its field, a write is answered, nothing is dropped, and the monitor log shows
// each reply, never the echo.

#include "Module1.h"
#include "ShownText.h"
#include "WindowOnSim.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int kReplyWaitMs = 3000;

} // namespace

class tst_mainwindow_echo_e2e : public QObject
{
    Q_OBJECT

    WindowOnSim on;
    frmMain* w = nullptr;
    QList<QByteArray> sent;
    QList<int32_t> codes; // of the replies accepted

    int Logged(const QString& label) const { return w->MonitorText().count(label + QStringLiteral("\r\n")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(on.Start(SimProcess::usbAdapter(16, SimProcess::Echo::On) +
                          QStringList{"--fixed-temp", "25", "--id", "4660"}),
                 qPrintable(on.error));
        w = on.window.get();
        w->Counters().Opened(9600);
        w->SetMonitorText(QStringLiteral(" "));
        connect(&w->Cycle(), &RequestCycle::FrameSent, this, [this](const QByteArray& frame) { sent << frame; });
        connect(&w->Cycle(), &RequestCycle::ReplyAccepted, this,
                [this](int32_t code, const QByteArray&) { codes << code; });
    }
    void cleanupTestCase()
    {
        w = nullptr;
        on.Stop();
    }

    void readButtonsShowTheModule_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CH1") << "Command8" << 2 << "CH1"
                             << "25";
        QTest::newRow("CH2") << "Command9" << 3 << "CH2"
                             << "25";
        QTest::newRow("both temperatures") << "Command12" << 6 << "CH2"
                                           << "25";
        QTest::newRow("RES0") << "Command70" << 50 << "RES0"
                              << "10000";
        QTest::newRow("RES1") << "Command69" << 51 << "RES1"
                              << "10000";
        QTest::newRow("both resistances") << "Command66" << 58 << "RES1"
                                          << "10000";
        QTest::newRow("module temperature") << "Command25" << 8 << "NtcTemp"
                                            << "30";
        QTest::newRow("ID") << "Command58" << 7 << "random_ID"
                            << "4660";
        QTest::newRow("station register") << "Command20" << 9 << "fhGPRSaddr"
                                          << "1";
        QTest::newRow("baud") << "Command7" << 10 << "bt"
                              << "9600";
        QTest::newRow("offset 1") << "Command2" << 31 << "just1"
                                  << "0";
        QTest::newRow("B1") << "Command27" << 20 << "Array_type_CH1"
                            << "3950";
    }
    void readButtonsShowTheModule()
    {
        QFETCH(QString, button);
        QFETCH(int, code);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        if (auto* box = w->findChild<QLineEdit*>(field))
            box->setText(QStringLiteral("stale"));
        const qsizetype before = codes.count(code);
        w->findChild<QPushButton*>(button)->click();
        QVERIFY2(QTest::qWaitFor([&] { return codes.count(code) > before; }, kReplyWaitMs),
                 qPrintable(button + QStringLiteral(" got no reply")));
        QTRY_COMPARE_WITH_TIMEOUT(ShownText(*w, field), shown, kReplyWaitMs);
        QCOMPARE(w->PendingCmd(), code);
        QVERIFY(on.prompt.messages.isEmpty());
    }

    // A single write's reply is a copy of it: behind the echo, the second copy is the reply.
    void aWriteIsAnsweredAndReadBack()
    {
        w->just1->setText(QStringLiteral("1.25"));
        const qsizetype before = codes.count(0);
        w->Command3->click();
        QVERIFY(QTest::qWaitFor([&] { return codes.count(0) > before; }, kReplyWaitMs));
        w->just1->setText(QString());
        w->Command2->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->just1->text(), QStringLiteral("1.25"), kReplyWaitMs);
    }

    void nothingWasDroppedAndTheLogShowsNoEcho()
    {
        QVERIFY(QTest::qWaitFor([&] { return !w->Cycle().ReplyAwaited(); }, kReplyWaitMs));
        const LineCounts c = w->Counters().Counts();
        QCOMPARE(c.dropped, 0);
        QCOMPARE(c.noReply, 0);
        QCOMPARE(c.accepted, c.sent);
        QCOMPARE(qsizetype(c.sent), sent.size());
        QCOMPARE(qsizetype(c.accepted), codes.size());
        QCOMPARE(Logged(RequestCycle::SentLabel), c.sent);
        QCOMPARE(Logged(RequestCycle::ReceivedLabel), c.accepted);
        // A received entry never shows a read's copy (a write's reply is one by right).
        const QString log = w->MonitorText();
        for (const QByteArray& frame : sent) {
            if (frame.size() > 1 && frame[1] == '\x03') {
                const QString echo = RequestCycle::ReceivedLabel + QStringLiteral("\r\n") + GetHEXString(frame);
                QVERIFY2(!log.contains(echo), qPrintable(echo));
            }
        }
        QVERIFY(on.prompt.messages.isEmpty());
    }
};

QTEST_MAIN(tst_mainwindow_echo_e2e)
#include "tst_mainwindow_echo_e2e.moc"
