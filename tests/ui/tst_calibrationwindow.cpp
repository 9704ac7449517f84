// The calibration window on a fake clock and a played request line: what it
// shows along the way and when it refuses to write.

#include "CalibrationWindow.h"
#include "FakeRequestLine.h"
#include "LanguageSwitcher.h"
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

    void init() { QVERIFY(ApplicationLanguage().Switch(Language::Chinese)); }
    void cleanup() { QVERIFY(ApplicationLanguage().Switch(Language::Chinese)); }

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
            const char *station, *reference;
            QStringList replies;
            const char *saidZh, *saidEn, *newOffset, *readingsZh, *readingsEn;
            int sent;
        };
        // clang-format off
        const Row rows[] = {
            {"reference", "1", "25,5", {}, "参考温度格式错误", "Reference temperature format error", "", "", "", 0},
            {"station", "256", "25", {}, "地址格式错误", "Address format error", "", "", "", 0},
            // 0 + 400.00 - 25.00: the value worked out, as the message says it.
            {"range", "1", "400", {"0103020000", "01030200FA"}, "375.00 超出范围", "375.00 is outside", "375.00", "25", "25", 2},
            {"open sensor", "1", "25", {"0103020000", "010302F800"}, "传感器错误", "Sensor error", "", "错误", "Error", 2},
        };
        // clang-format on
        for (const Row& r : rows) {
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
        CalibrationWindow w({&line, clock.MakeSeams(&prompt), [&] { return station; }, [] { return false; }});
        w.referenceEdit->setText(reference);
        w.readingsBox->setValue(1);
        w.startButton->click();
        for (const QString& reply : replies) {
            line.Reply(reply.toLatin1().constData());
            clock.Advance(1);
        }
        QVERIFY2(w.statusLabel->text().contains(said), qPrintable(w.statusLabel->text()));
        QCOMPARE(w.newOffsetLabel->text(), newOffset);
        QCOMPARE(w.readingsLabel->text(), readings);
        QCOMPARE(line.sent.size(), sent);
        QVERIFY(w.startButton->isEnabled());
        QVERIFY(prompt.messages.isEmpty());

        // A switch of language says the same in the other one, and back.
        const QString shown = w.statusLabel->text();
        const Language other = language == Language::English ? Language::Chinese : Language::English;
        QVERIFY(ApplicationLanguage().Switch(other));
        QVERIFY2(w.statusLabel->text() != shown, qPrintable(shown));
        QVERIFY(ApplicationLanguage().Switch(language));
        QCOMPARE(w.statusLabel->text(), shown);
    }
};

QTEST_MAIN(tst_calibrationwindow)
#include "tst_calibrationwindow.moc"
