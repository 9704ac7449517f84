// The serial spine over a real pseudo-terminal: the test holds the master side and
// plays the module; the window reaches the terminal side as COM3 through
// ZRV7716_PORTS and Qt Serial Port, with real timers.
#include "Module1.h"
#include "PComm.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "RequestCycleWindow.h"

#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

class Master
{
public:
    Master()
    {
        fd = posix_openpt(O_RDWR | O_NOCTTY);
        if (fd >= 0 && grantpt(fd) == 0 && unlockpt(fd) == 0)
            path = QString::fromLocal8Bit(ptsname(fd));
    }
    ~Master()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Reads until n bytes came or the time ran out.
    QByteArray Read(int n, int timeoutMs)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < timeoutMs) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
                char buf[256];
                const ssize_t r = ::read(fd, buf, sizeof buf);
                if (r > 0)
                    got.append(buf, static_cast<int>(r));
            }
        }
        return got;
    }
    bool Write(const QByteArray& bytes) { return ::write(fd, bytes.constData(), bytes.size()) == bytes.size(); }

    int fd = -1;
    QString path;
};

class RecordingWindow final : public RequestCycleWindow
{
public:
    using RequestCycleWindow::RequestCycleWindow;
    QList<QByteArray> decoded;

protected:
    void DecodeReply() override { decoded.append(ReplyBytes); }
};

} // namespace

class tst_serial_pty : public QObject
{
    Q_OBJECT
private slots:
    void requestAndReplyOverAPseudoTerminal()
    {
        Master master;
        QVERIFY2(!master.path.isEmpty(), "no pseudo-terminal");
        qputenv("ZRV7716_PORTS", ("COM3=" + master.path).toLocal8Bit());
        PComm::UseBackend(std::make_shared<QtSerialBackend>());

        RecordingPrompt prompt;
        RecordingWindow window(Seams::Real(&prompt));
        window.AllowMonitor = true;
        window.CreatePortObject();
        QList<int32_t> ports;
        const int32_t count = window.oComm->GetComPortList(ports);
        QVERIFY(ports.first(count).contains(3));
        // The terminal has no modem-control lines; raising DTR and RTS must not stop the open.
        QCOMPARE(window.oComm->OpenComm(3, 9600, 0, 0), 0);

        window.PendingCmd = 2;
        window.SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(master.Read(8, 2000), QByteArray::fromHex("0103002800010402"));

        // The reply holds bytes a cooked line would eat or translate.
        const QByteArray reply = WithCRC(QByteArray::fromHex("0103040A0D1113"));
        QVERIFY(master.Write(reply));
        QTRY_COMPARE_WITH_TIMEOUT(window.decoded.size(), 1, 3000);
        QCOMPARE(window.decoded[0], reply);
        QVERIFY(window.MonitorText().contains(QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02\r\n")));
        QVERIFY(window.MonitorText().endsWith(QStringLiteral("接收: \r\n") + GetHEXString(reply) + QStringLiteral("\r\n")));
        QVERIFY(prompt.messages.isEmpty());

        window.oComm->CloseComm();
        window.ReleasePortObject();
        PComm::UseBackend(nullptr);
        qunsetenv("ZRV7716_PORTS");
    }
};

QTEST_MAIN(tst_serial_pty)
#include "tst_serial_pty.moc"
