// The calibration window on a fake clock and a played request line: what it
// shows along the way and when it refuses to write.

#include "CalibrationWindow.h"
#include "FakeRequestLine.h"
#include "ManualClock.h"
#include "Prompt.h"
#include "RecordingPrompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

class tst_calibrationwindow : public QObject
{
    Q_OBJECT

private slots:
    void showsTheWayToTheNewOffset()
    {
        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        CalibrationWindow w(
            {&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [] { return false; }});
        w.channelBox->setCurrentIndex(1);
        w.referenceEdit->setText(QStringLiteral("25"));
        w.readingsBox->setValue(2);
        w.startButton->click();
        QVERIFY(!w.startButton->isEnabled());
        QVERIFY(!w.channelBox->isEnabled());
        for (const char* reply :
             {"0103020000", "01030200FD", "01030200FB", "010601F5FFEC", "010302FFEC", "01030200FA"}) {
            line.Reply(reply);
            clock.Advance(1);
        }
        QCOMPARE(w.offsetLabel->text(), QStringLiteral("0"));
        QCOMPARE(w.readingsLabel->text(), QStringLiteral("25.3, 25.1"));
        QCOMPARE(w.meanLabel->text(), QStringLiteral("25.20"));
        QCOMPARE(w.spreadLabel->text(), QStringLiteral("0.20"));
        QCOMPARE(w.newOffsetLabel->text(), QStringLiteral("-0.2"));
        QCOMPARE(w.afterLabel->text(), QStringLiteral("25"));
        QVERIFY(w.statusLabel->text().contains(QStringLiteral("-0.2")));
        QVERIFY(w.startButton->isEnabled());
        QCOMPARE(line.sent[3].request, QStringLiteral("01 06 01 F5 FF EC"));
    }

    void refusalsAreSaidAndNothingIsWritten_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("sent");

        QTest::newRow("reference") << "1"
                                   << "25,5" << QStringList{} << "参考温度格式错误" << 0;
        QTest::newRow("station") << "256"
                                 << "25" << QStringList{} << "地址格式错误" << 0;
        QTest::newRow("range") << "1"
                               << "400" << QStringList{"0103020000", "01030200FA"} << "超出范围" << 2;
        QTest::newRow("open sensor") << "1"
                                     << "25" << QStringList{"0103020000", "010302F800"} << "传感器错误" << 2;
    }
    void refusalsAreSaidAndNothingIsWritten()
    {
        QFETCH(QString, station);
        QFETCH(QString, reference);
        QFETCH(QStringList, replies);
        QFETCH(QString, said);
        QFETCH(int, sent);

        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        CalibrationWindow w({&line, clock.MakeSeams(&prompt), [&] { return station; }, [] { return false; }});
        w.referenceEdit->setText(reference);
        w.readingsBox->setValue(1);
        w.startButton->click();
        for (const QString& reply : replies) {
            line.Reply(reply.toLatin1().constData());
            clock.Advance(1);
        }
        QVERIFY2(w.statusLabel->text().contains(said), qPrintable(w.statusLabel->text()));
        QCOMPARE(line.sent.size(), sent);
        QVERIFY(w.startButton->isEnabled());
        QVERIFY(prompt.messages.isEmpty());
    }
};

QTEST_MAIN(tst_calibrationwindow)
#include "tst_calibrationwindow.moc"
