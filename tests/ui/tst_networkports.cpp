// "网络串口": the network ports kept in a settings store of the test's own, added,
// tested and removed through the dialog's controls, and the window's menu entry
// that opens it (never modal) and fills the port list again after a change.

#include "LoopbackServer.h"
#include "MainMenuBar.h"
#include "ManualClock.h"
#include "NetworkPortsDialog.h"
#include "PComm.h"
#include "RecordingPrompt.h"
#include "frmMain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The dialog on an ini file in a temporary folder; COM1 is a serial device.
struct DialogFixture
{
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("zrv7716.ini"));
    QList<QString> tried; // the URLs the connector was given
    SerialError answer;   // what the connector answers
    std::unique_ptr<NetworkPortsDialog> dialog;

    DialogFixture()
    {
        QSettings seed(file, QSettings::IniFormat);
        seed.setValue(QStringLiteral("Ports/COM2"), QStringLiteral("/dev/ttyS9"));
        seed.setValue(QStringLiteral("Ports/COM20"), QStringLiteral("tcp://127.0.0.1:4001"));
        seed.sync();
        NetworkPorts ports(std::make_unique<QSettings>(file, QSettings::IniFormat),
                           [](int number) { return number == 1 ? QStringLiteral("/dev/ttyUSB0") : QString(); });
        dialog = std::make_unique<NetworkPortsDialog>(std::move(ports), [this](const LineUrl& url, int timeoutMs) {
            tried << url.Text();
            Q_ASSERT(timeoutMs <= NetworkPorts::kTestTimeoutMs);
            return answer;
        });
    }
    QString Stored(int number) const
    {
        return QSettings(file, QSettings::IniFormat).value(QStringLiteral("Ports/COM%1").arg(number)).toString();
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int r = 0; r < dialog->table->rowCount(); ++r)
            rows << dialog->table->item(r, 0)->text() + QLatin1Char('=') + dialog->table->item(r, 1)->text();
        return rows;
    }
    void Enter(int number, const QString& url)
    {
        dialog->number->setValue(number);
        dialog->url->setText(url);
    }
};

int RefusingPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class tst_networkports : public QObject
{
    Q_OBJECT
    QTemporaryDir config;

private slots:
    // The window's own settings store, in a folder of the test's own.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }

    void listsTheNetworkPortsOfTheGroup()
    {
        DialogFixture f;
        QCOMPARE(f.Rows(), QStringList{"COM20=tcp://127.0.0.1:4001"});
        QVERIFY(!f.dialog->removeButton->isEnabled());
    }

    void addsAPortInItsPlainForm()
    {
        DialogFixture f;
        QSignalSpy changed(f.dialog.get(), &NetworkPortsDialog::Changed);
        f.Enter(21, QStringLiteral("  MODBUS-TCP://127.0.0.1  "));
        f.dialog->addButton->click();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.Stored(21), QStringLiteral("modbus-tcp://127.0.0.1:502"));
        QCOMPARE(f.Rows(), (QStringList{"COM20=tcp://127.0.0.1:4001", "COM21=modbus-tcp://127.0.0.1:502"}));
        QCOMPARE(f.dialog->Result(), QStringLiteral("已添加 COM21 → modbus-tcp://127.0.0.1:502。"));
    }

    void refusesWhatWouldNotWork_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("no scheme") << 22 << "127.0.0.1:4001"
                                   << "地址“127.0.0.1:4001”无效";
        QTest::newRow("a port out of range") << 22 << "tcp://127.0.0.1:70000"
                                             << "1 to 65535";
        QTest::newRow("a path") << 22 << "tcp://127.0.0.1:4001/x"
                                << "地址“tcp://127.0.0.1:4001/x”无效";
        QTest::newRow("empty") << 22 << ""
                               << "地址“”无效";
        QTest::newRow("a serial device's number") << 1 << "tcp://127.0.0.1:4001"
                                                  << "COM1 已用于 /dev/ttyUSB0";
        QTest::newRow("a device the group names") << 2 << "tcp://127.0.0.1:4001"
                                                  << "COM2 已设为 /dev/ttyS9";
        QTest::newRow("a network port already") << 20 << "tcp://127.0.0.1:4002"
                                                << "COM20 已设为 tcp://127.0.0.1:4001";
    }
    void refusesWhatWouldNotWork()
    {
        QFETCH(int, number);
        QFETCH(QString, url);
        QFETCH(QString, message);
        DialogFixture f;
        QSignalSpy changed(f.dialog.get(), &NetworkPortsDialog::Changed);
        const QByteArray before = [&] {
            QFile file(f.file);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        f.Enter(number, url);
        f.dialog->addButton->click();
        QVERIFY2(f.dialog->Result().contains(message), qPrintable(f.dialog->Result()));
        QVERIFY2(!f.dialog->Result().contains(QStringLiteral(".。")), qPrintable(f.dialog->Result()));
        QCOMPARE(changed.count(), 0);
        QFile file(f.file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(f.Rows(), QStringList{"COM20=tcp://127.0.0.1:4001"});
    }

    void removesTheSelectedPort()
    {
        DialogFixture f;
        QSignalSpy changed(f.dialog.get(), &NetworkPortsDialog::Changed);
        f.dialog->table->selectRow(0);
        QCOMPARE(f.dialog->number->value(), 20);
        QCOMPARE(f.dialog->url->text(), QStringLiteral("tcp://127.0.0.1:4001"));
        QVERIFY(f.dialog->removeButton->isEnabled());
        f.dialog->removeButton->click();
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.Rows().isEmpty());
        QVERIFY(f.Stored(20).isEmpty());
        QCOMPARE(f.Stored(2), QStringLiteral("/dev/ttyS9")); // a device of the group stays
        QCOMPARE(f.dialog->Result(), QStringLiteral("已删除 COM20。"));
    }

    void testSaysConnectedOrWhyNot_data()
    {
        QTest::addColumn<SerialError>("answer");
        QTest::addColumn<QString>("result");
        const QString url = QStringLiteral("tcp://127.0.0.1:4001");
        QTest::newRow("connected") << SerialError{} << "已连接到 tcp://127.0.0.1:4001。";
        QTest::newRow("refused") << SerialError::Other(url, "Connection refused")
                                 << "无法连接到 tcp://127.0.0.1:4001：连接被拒绝，该端口上没有服务在监听"
                                    "（请检查地址、端口，以及服务器是否已开启）。";
        QTest::newRow("no route") << SerialError::Other(url, "Network unreachable")
                                  << "无法连接到 tcp://127.0.0.1:4001：没有通往该主机的网络路由"
                                     "（请检查网络连接和主机地址）。";
        QTest::newRow("time-out") << SerialError::Other(url, "no answer in time")
                                  << "无法连接到 tcp://127.0.0.1:4001：连接超时，主机没有应答"
                                     "（请检查主机地址、网络和防火墙）。";
        QTest::newRow("name not found")
            << SerialError::Absent(url, "Host not found")
            << "无法连接到 tcp://127.0.0.1:4001：找不到主机名 127.0.0.1（请检查拼写，或改用 IP 地址）。";
    }
    void testSaysConnectedOrWhyNot()
    {
        QFETCH(SerialError, answer);
        QFETCH(QString, result);
        DialogFixture f;
        f.answer = answer;
        f.Enter(30, QStringLiteral("tcp://127.0.0.1:4001"));
        f.dialog->testButton->click();
        QCOMPARE(f.tried, QList<QString>{"tcp://127.0.0.1:4001"});
        QCOMPARE(f.dialog->Result(), result);
        QVERIFY(f.Stored(30).isEmpty()); // a test stores nothing
    }

    void testOfABadUrlConnectsNowhere()
    {
        DialogFixture f;
        f.Enter(30, QStringLiteral("tcp://127.0.0.1"));
        f.dialog->testButton->click();
        QVERIFY(f.tried.isEmpty());
        QVERIFY2(f.dialog->Result().startsWith(QStringLiteral("地址“tcp://127.0.0.1”无效")),
                 qPrintable(f.dialog->Result()));
    }

    // The program's own connector on loopback: a listening server, and a port nothing listens on.
    void theProgramsConnectorOnLoopback()
    {
        LoopbackServer server([](QByteArray& pending) {
            pending.clear();
            return LoopbackServer::Answer{};
        });
        const QString listening = QStringLiteral("tcp://127.0.0.1:%1").arg(server.Port());
        QCOMPARE(NetworkPorts::Test(listening, &NetworkPorts::ConnectOnce),
                 QStringLiteral("已连接到 %1。").arg(listening));
        const QString refused = QStringLiteral("modbus-tcp://127.0.0.1:%1").arg(RefusingPort());
        const QString said = NetworkPorts::Test(refused, &NetworkPorts::ConnectOnce);
        QVERIFY2(said.contains(QStringLiteral("连接被拒绝")), qPrintable(said));
    }

    // The menu entry opens the dialog beside the window, never modal; a port added
    // there joins the port list at once while the port is closed.
    void theMenuEntryOpensItAndTheListFollows()
    {
        PComm::UseBackend(PComm::StandardBackend());
        ManualClock clock;
        RecordingPrompt prompt;
        {
            frmMain w(clock.MakeSeams(&prompt));
            w.Form_Load();
            QCOMPARE(w.ComboPort->findText(QStringLiteral("COM250")), -1);
            w.MenuBar()->networkPortsAction->trigger();
            auto* dialog = w.findChild<NetworkPortsDialog*>();
            QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
            dialog->number->setValue(250);
            dialog->url->setText(QStringLiteral("tcp://127.0.0.1:%1").arg(RefusingPort()));
            dialog->addButton->click();
            const int entry = w.ComboPort->findText(QStringLiteral("COM250"));
            QVERIFY2(entry >= 0, qPrintable(dialog->Result()));
            QCOMPARE(w.ComboPort->itemData(entry, Qt::ToolTipRole).toString(), dialog->url->text());

            dialog->table->selectRow(0);
            dialog->removeButton->click();
            QCOMPARE(w.ComboPort->findText(QStringLiteral("COM250")), -1);
            w.Form_Unload();
        }
        PComm::UseBackend(nullptr);
    }
};

QTEST_MAIN(tst_networkports)
#include "tst_networkports.moc"
