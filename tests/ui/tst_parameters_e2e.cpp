// The parameter buttons against the virtual module over a pseudo-terminal, in
// real time: each reply takes about half a second to be decoded.

#include "Module1.h"
#include "ShownText.h"
#include "WindowOnSim.h"
#include "frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int kReplyWaitMs = 3000;

} // namespace

class tst_parameters_e2e : public QObject
{
    Q_OBJECT

    WindowOnSim on;
    RecordingPrompt& prompt = on.prompt;
    std::unique_ptr<frmMain>& w = on.window;

    QString Shown(const QString& name) const { return ShownText(*w, name); }
    int Replies() const { return w->MonitorText().count(RequestCycle::ReceivedLabel); }
    // Clicks and waits for the module's answer to be logged.
    bool PressAndWait(const QString& button)
    {
        const int before = Replies();
        w->findChild<QPushButton*>(button)->click();
        return QTest::qWaitFor([&] { return Replies() > before; }, kReplyWaitMs);
    }

private slots:
    void initTestCase()
    {
        // Channel 2's sensor is open; everything else reads steady values.
        QVERIFY2(on.Start({"--fixed-temp", "25", "--id", "4660", "--open", "CH2"}), qPrintable(on.error));
    }
    void cleanupTestCase() { on.Stop(); }

    void readButtonsShowTheModule_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");

        QTest::newRow("CH1 0.1") << "Command8" << false << "CH1"
                                 << "25";
        QTest::newRow("CH2 open") << "Command9" << false << "CH2"
                                  << "错误";
        QTest::newRow("both 0.01") << "Command12" << true << "CH1"
                                   << "25";
        QTest::newRow("RES0") << "Command70" << false << "RES0"
                              << "10000";
        QTest::newRow("RES1 open") << "Command69" << false << "RES1"
                                   << "65535";
        QTest::newRow("RES both") << "Command66" << false << "RES0"
                                  << "10000";
        QTest::newRow("module temperature") << "Command25" << false << "NtcTemp"
                                            << "30";
        QTest::newRow("ID") << "Command58" << false << "random_ID"
                            << "4660";
        QTest::newRow("station register") << "Command20" << false << "fhGPRSaddr"
                                          << "1";
        QTest::newRow("baud") << "Command7" << false << "bt"
                              << "9600";
        QTest::newRow("stop bits") << "Command65" << false << "usart_stop"
                                   << "1.0";
        QTest::newRow("parity") << "Command57" << false << "usart_PS"
                                << "NONE";
        QTest::newRow("offset 1") << "Command2" << false << "just1"
                                  << "0";
        QTest::newRow("offset 2") << "Command14" << false << "just2"
                                  << "0";
        QTest::newRow("offsets at station 00") << "Command22" << false << "just2"
                                               << "0";
        QTest::newRow("B1") << "Command27" << false << "Array_type_CH1"
                            << "3950";
        QTest::newRow("B2") << "Command40" << false << "Array_type_CH2"
                            << "3950";
        QTest::newRow("B at station 00") << "Command54" << false << "Array_type_CH2"
                                         << "3950";
    }
    void readButtonsShowTheModule()
    {
        QFETCH(QString, button);
        QFETCH(bool, hundredths);
        QFETCH(QString, field);
        QFETCH(QString, shown);

        w->temp_High->setChecked(hundredths);
        // Buttons that clear nothing must not pass on a value left from before.
        if (auto* box = w->findChild<QLineEdit*>(field))
            box->setText(QStringLiteral("stale"));
        w->findChild<QPushButton*>(button)->click();
        QTRY_COMPARE_WITH_TIMEOUT(Shown(field), shown, kReplyWaitMs);
        QVERIFY(prompt.messages.isEmpty());
    }

    void bothTemperaturesInHundredthsAreColoured()
    {
        w->temp_High->setChecked(true);
        QVERIFY(PressAndWait(QStringLiteral("Command12")));
        QCOMPARE(w->CH1->text(), QStringLiteral("25"));
        QCOMPARE(w->CH1->palette().color(QPalette::Text), QApplication::palette().color(QPalette::ButtonText));
        QCOMPARE(w->CH2->text(), QStringLiteral("错误"));
    }

    // Runs last: the offset moves the module's temperature readings.
    void writtenValuesReadBack()
    {
        w->just1->setText(QStringLiteral("1.25"));
        QVERIFY(PressAndWait(QStringLiteral("Command3")));
        w->Array_type_CH2->setText(QStringLiteral("-100"));
        QVERIFY(PressAndWait(QStringLiteral("Command41")));

        w->just1->setText(QString());
        w->Array_type_CH2->setText(QString());
        QVERIFY(PressAndWait(QStringLiteral("Command2")));
        QCOMPARE(w->just1->text(), QStringLiteral("1.25"));
        QVERIFY(PressAndWait(QStringLiteral("Command40")));
        QCOMPARE(w->Array_type_CH2->text(), QStringLiteral("65436"));

        w->temp_High->setChecked(true);
        QVERIFY(PressAndWait(QStringLiteral("Command8")));
        QCOMPARE(w->CH1->text(), QStringLiteral("26.25"));
        QVERIFY(prompt.messages.isEmpty());
    }
};

QTEST_MAIN(tst_parameters_e2e)
#include "tst_parameters_e2e.moc"
