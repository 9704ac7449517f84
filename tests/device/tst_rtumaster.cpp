// RtuMaster over a pseudo-terminal whose other side plays the module from a
// script: replies end at their length (an exception at five bytes), a cut frame
// at the silence instead of the time-out, station 0 gets its reply, an
// adapter's echo is dropped, and damaged or foreign replies are retried.
#include "Module1.h"
#include "PseudoTerminal.h"
#include "RtuMaster.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <thread>

Q_DECLARE_METATYPE(RtuOutcome)

namespace {

// Answers every request of requestLength bytes with the script's bytes.
class ScriptedModule
{
public:
    ScriptedModule(PseudoTerminal& pty, QByteArray answer, bool echo)
        : thread([this, &pty, answer, echo] {
              while (!done) {
                  const QByteArray got = pty.WaitFor(8, 50, [] { QThread::usleep(200); });
                  if (got.size() < 8)
                      continue;
                  const QByteArray request = got.left(8);
                  pty.Forget();
                  ++requests;
                  pty.Write((echo ? request : QByteArray()) + answer);
              }
          })
    {}
    ~ScriptedModule()
    {
        done = true;
        thread.join();
    }
    std::atomic<int> requests{0};

private:
    std::atomic<bool> done{false};
    std::thread thread;
};

QByteArray Frame(const char* hex) { return WithCRC(QByteArray::fromHex(hex)); }

} // namespace

class TestRtuMaster : public QObject
{
    Q_OBJECT
private slots:
    void framesReplies_data()
    {
        QTest::addColumn<int>("station");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<RtuOutcome>("outcome");
        QTest::addColumn<int>("attempts");
        QTest::newRow("station 0") << 0 << Frame("00030200FB") << false << RtuOutcome::Ok << 1;
        QTest::newRow("extra bytes after the reply")
            << 1 << Frame("01030200FB") + "\x55\x55" << false << RtuOutcome::Ok << 1;
        QTest::newRow("exception") << 1 << Frame("018302") << false << RtuOutcome::Exception << 1;
        QTest::newRow("echo dropped") << 1 << Frame("01030200FB") << true << RtuOutcome::Ok << 1;
        QTest::newRow("bad CRC") << 1 << QByteArray::fromHex("01030200FB0000") << false << RtuOutcome::BadFrame << 2;
        QTest::newRow("cut short") << 1 << QByteArray::fromHex("010302") << false << RtuOutcome::BadFrame << 2;
        QTest::newRow("another station") << 1 << Frame("02030200FB") << false << RtuOutcome::BadFrame << 2;
        QTest::newRow("wrong count") << 1 << Frame("0103040000FFFF") << false << RtuOutcome::BadFrame << 2;
        QTest::newRow("silent") << 1 << QByteArray() << false << RtuOutcome::NoReply << 2;
    }
    void framesReplies()
    {
        QFETCH(int, station);
        QFETCH(QByteArray, answer);
        QFETCH(bool, echo);
        QFETCH(RtuOutcome, outcome);
        QFETCH(int, attempts);
        PseudoTerminal pty;
        QVERIFY(!pty.path().isEmpty());
        RtuMaster master;
        RtuLine line;
        line.device = pty.path();
        line.baud = 115200;
        line.timeoutMs = 200;
        line.retries = 1;
        line.echo = echo;
        QVERIFY(master.Open(line).ok());
        ScriptedModule module(pty, answer, echo);
        QElapsedTimer t;
        t.start();
        const RtuReply reply = master.Transact(ReadRequest(static_cast<uint8_t>(station), 0x28, 1));
        QCOMPARE(reply.outcome, outcome);
        QCOMPARE(reply.attempts, attempts);
        if (outcome == RtuOutcome::Ok)
            QCOMPARE(reply.Registers(), QList<uint16_t>{0x00FB});
        if (outcome == RtuOutcome::Exception)
            QCOMPARE(reply.exceptionCode, 2);
        // Only silence waits for the time-out; a frame that began ends at its silence.
        if (outcome != RtuOutcome::NoReply)
            QVERIFY2(t.elapsed() < 2 * line.timeoutMs, qPrintable(QString::number(t.elapsed())));
    }

    void expectedLengths()
    {
        const QByteArray read = ReadRequest(1, 0, 3);
        QCOMPARE(ExpectedReplyLength(read, QByteArray::fromHex("0103")), 11);
        QCOMPARE(ExpectedReplyLength(read, QByteArray::fromHex("0183")), 5);
        QCOMPARE(ExpectedReplyLength(WriteSingleRequest(1, 3, 11), QByteArray::fromHex("0106")), 8);
        QCOMPARE(ExpectedReplyLength(WriteMultipleRequest(1, 0x1F4, {1, 2}), QByteArray::fromHex("0110")), 8);
        QCOMPARE(ExpectedReplyLength(read, QByteArray::fromHex("01")), std::nullopt);
        QCOMPARE(InterFrameSilenceUs(9600, QSerialPort::EvenParity, QSerialPort::OneStop), 4011);
        QCOMPARE(InterFrameSilenceUs(115200, QSerialPort::NoParity, QSerialPort::OneStop), 1750);
    }

    void namesAMissingDevice()
    {
        RtuMaster master;
        RtuLine line;
        line.device = QStringLiteral("/nonexistent/ttyX");
        const SerialError e = master.Open(line);
        QVERIFY(!e.ok());
        QCOMPARE(e.device, line.device);
        QVERIFY(!master.IsOpen());
        QCOMPARE(master.Transact(ReadRequest(1, 0, 1)).outcome, RtuOutcome::LineFailure);
    }
};

QTEST_GUILESS_MAIN(TestRtuMaster)
#include "tst_rtumaster.moc"
