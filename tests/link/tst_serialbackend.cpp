// The serial library's ports on a pseudo-terminal, through its Qt Serial Port
// backend: the settings reach the terminal and stay through later calls, a
// hang-up keeps the bytes before it and the port comes back on the device its
// path leads to, a write nobody takes ends at its time-out, and a flood the poll
// cannot keep up with waits in the device instead of being lost.
#include "Global.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <termios.h>

using namespace PComm;

namespace {

constexpr int kPort = 4;

// The terminal's settings, as its master side sees them (one termios for both sides).
termios SettingsOf(const PseudoTerminal& pty)
{
    termios tio{};
    tcgetattr(pty.masterFd(), &tio);
    return tio;
}

QByteArray ReadSome(QtSerialBackend& backend)
{
    char buf[256];
    const int n = backend.Read(kPort, buf, sizeof buf);
    return n > 0 ? QByteArray(buf, n) : QByteArray();
}

} // namespace

class tst_serialbackend : public QObject
{
    Q_OBJECT
private slots:
    void settingsReachTheTerminalAndStay()
    {
        PseudoTerminal pty;
        QVERIFY(!pty.path().isEmpty());
        QtSerialBackend backend(QMap<int, QString>{{kPort, pty.path()}});
        QCOMPARE(backend.Open(kPort), SIO_OK);
        QCOMPARE(backend.GetBaud(kPort), 9600L);

        QCOMPARE(backend.Ioctl(kPort, Global::GetBaudCode(19200), P_ODD | BIT_8 | STOP_2), SIO_OK);
        termios tio = SettingsOf(pty);
        QCOMPARE(cfgetospeed(&tio), speed_t(B19200));
        QVERIFY(tio.c_cflag & PARODD);
        QVERIFY(tio.c_cflag & CSTOPB);
        QCOMPARE(backend.GetBaud(kPort), 19200L);

        // Flow control set after the line's settings is kept when they are set again.
        QCOMPARE(backend.FlowCtrl(kPort, F_HW), SIO_OK);
        QCOMPARE(backend.Ioctl(kPort, Global::GetBaudCode(9600), P_NONE | BIT_8 | STOP_1), SIO_OK);
        tio = SettingsOf(pty);
        QVERIFY(tio.c_cflag & CRTSCTS);
        QCOMPARE(cfgetospeed(&tio), speed_t(B9600));
        QVERIFY(!(tio.c_cflag & PARODD));
        QVERIFY(!(tio.c_cflag & CSTOPB));
        QCOMPARE(backend.FlowCtrl(kPort, 0), SIO_OK);
        QVERIFY(!(SettingsOf(pty).c_cflag & CRTSCTS));
        QCOMPARE(backend.GetBaud(kPort), 9600L);

        // A pseudo-terminal keeps neither parity enabled nor other data bits than 8:
        // what the line refuses is told with the system's words, about the mapped path.
        for (const int mode : {P_EVEN | BIT_8, P_NONE | BIT_7}) {
            QCOMPARE(backend.Ioctl(kPort, Global::GetBaudCode(9600), mode), SIO_BADPARM);
            const SerialError refused = backend.LastError(kPort);
            QCOMPARE(refused.kind, SerialErrorKind::SettingsRefused);
            QCOMPARE(refused.device, pty.path());
            QVERIFY(!refused.text.isEmpty());
        }
        QCOMPARE(backend.Ioctl(kPort, Global::GetBaudCode(9600), P_NONE | BIT_8), SIO_OK);

        // A pseudo-terminal has no modem-control lines: set or not, the call is done.
        QCOMPARE(backend.DTR(kPort, 1), SIO_OK);
        QCOMPARE(backend.RTS(kPort, 0), SIO_OK);
        QCOMPARE(backend.LastError(kPort).kind, SerialErrorKind::None);

        QCOMPARE(backend.Close(kPort), SIO_OK);
        QCOMPARE(backend.GetBaud(kPort), long(SIO_BADPORT));
        QCOMPARE(backend.Ioctl(kPort, Global::GetBaudCode(9600), BIT_8), SIO_BADPORT);
        QCOMPARE(backend.Close(kPort), SIO_BADPORT);
    }

    void aHungUpPortComesBackOnTheDeviceItsPathLeadsTo()
    {
        QTemporaryDir folder;
        const QString link = folder.filePath(QStringLiteral("ttyModule"));
        auto first = std::make_unique<PseudoTerminal>();
        QVERIFY(QFile::link(first->path(), link));
        QtSerialBackend backend(QMap<int, QString>{{kPort, link}});
        QCOMPARE(backend.Open(kPort), SIO_OK);
        QCOMPARE(backend.Ioctl(kPort, Global::GetBaudCode(19200), P_ODD | BIT_8 | STOP_2), SIO_OK);
        int wakes = 0;
        QVERIFY(backend.WatchActivity(kPort, [&] { ++wakes; }));

        // Bytes that came before the hang-up are still read.
        QVERIFY(first->Write("\x01\x03\x02"));
        QTRY_VERIFY(wakes > 0);
        first.reset();
        QTRY_VERIFY(backend.HungUp(kPort));
        QCOMPARE(ReadSome(backend), QByteArray("\x01\x03\x02"));
        QCOMPARE(ReadSome(backend), QByteArray());
        const SerialError gone = backend.LastError(kPort);
        QCOMPARE(gone.kind, SerialErrorKind::LineVanished);
        QCOMPARE(gone.device, link);
        QVERIFY(!gone.text.isEmpty());
        QCOMPARE(backend.Write(kPort, "\x01", 1), SIO_BADPORT);

        // The device is back under the same path: the port is in use again, with its settings.
        PseudoTerminal second;
        QVERIFY(QFile::remove(link) && QFile::link(second.path(), link));
        const int wakesBefore = wakes;
        QCOMPARE(backend.Reopen(kPort), SIO_OK);
        QVERIFY(!backend.HungUp(kPort));
        QVERIFY(wakes > wakesBefore);
        QCOMPARE(backend.LastError(kPort).kind, SerialErrorKind::None);
        const termios tio = SettingsOf(second);
        QCOMPARE(cfgetospeed(&tio), speed_t(B19200));
        QVERIFY((tio.c_cflag & PARODD) && (tio.c_cflag & CSTOPB));
        QCOMPARE(backend.Write(kPort, "\x01\x03", 2), 2);
        QTRY_COMPARE(second.Received(), QByteArray("\x01\x03"));
        QVERIFY(second.Write("\x05"));
        QByteArray got;
        QTRY_COMPARE(got += ReadSome(backend), QByteArray("\x05"));
    }

    // Nobody reads the terminal: the write ends at its time-out and says so.
    void aWriteNobodyTakesEndsAtItsTimeOut()
    {
        PseudoTerminal pty;
        QtSerialBackend backend(QMap<int, QString>{{kPort, pty.path()}});
        QCOMPARE(backend.Open(kPort), SIO_OK);
        QCOMPARE(backend.SetWriteTimeouts(kPort, 100), SIO_OK);
        uint32_t timeout = 0;
        QCOMPARE(backend.GetWriteTimeouts(kPort, timeout), SIO_OK);
        QCOMPARE(timeout, 100u);
        const QByteArray block(1 << 20, '\x55');
        QCOMPARE(backend.Write(kPort, block.constData(), int(block.size())), SIO_WRITETIMEOUT);
        QCOMPARE(backend.LastError(kPort).kind, SerialErrorKind::Other);
        QCOMPARE(backend.LastError(kPort).device, pty.path());
        QVERIFY(!backend.HungUp(kPort));
    }

    // More than the port holds arrives while the poll is away: the device keeps the
    // rest, the sender waits, and every byte is read in order once the poll takes them.
    void aFloodWaitsInTheDevice()
    {
        PseudoTerminal pty;
        QtSerialBackend backend(QMap<int, QString>{{kPort, pty.path()}});
        QCOMPARE(backend.Open(kPort), SIO_OK);
        QCOMPARE(backend.Ioctl(kPort, Global::GetBaudCode(115200), BIT_8), SIO_OK);
        QByteArray flood(256 * 1024, '\0');
        for (qsizetype i = 0; i < flood.size(); ++i)
            flood[i] = char(i * 7 % 251);
        std::unique_ptr<QThread> writer(QThread::create([&] { pty.Write(flood); }));
        writer->start();
        QTest::qWait(200);
        QVERIFY2(!writer->isFinished(), "the port took more than it holds");

        QByteArray got;
        QElapsedTimer t;
        t.start();
        char buf[4096];
        while (got.size() < flood.size() && t.elapsed() < 10000) {
            QCoreApplication::processEvents();
            if (const int n = backend.Read(kPort, buf, sizeof buf); n > 0)
                got.append(buf, n);
        }
        writer->wait();
        QCOMPARE(got.size(), flood.size());
        QVERIFY(got == flood);
    }
};

QTEST_GUILESS_MAIN(tst_serialbackend)
#include "tst_serialbackend.moc"
