// RtuMaster over a pseudo-terminal whose other side plays the module from a
// script: replies end at their length (an exception at five bytes), a cut frame
// at the silence instead of the time-out, station 0 gets its reply, an
// adapter's echo is dropped, and damaged or foreign replies are retried.
#include "Module1.h"
#include "PseudoTerminal.h"
#include "RtuMaster.h"
#include "SimProcess.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <ctime>
#include <memory>
#include <thread>

Q_DECLARE_METATYPE(RequestOutcome)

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

// CPU time of the calling thread: what a wait loop burns, whatever other threads do.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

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
        QTest::addColumn<RequestOutcome>("outcome");
        QTest::addColumn<int>("attempts");
        QTest::newRow("station 0") << 0 << Frame("00030200FB") << false << RequestOutcome::Accepted << 1;
        QTest::newRow("extra bytes after the reply")
            << 1 << Frame("01030200FB") + "\x55\x55" << false << RequestOutcome::Accepted << 1;
        QTest::newRow("exception") << 1 << Frame("018302") << false << RequestOutcome::Exception << 1;
        QTest::newRow("echo dropped") << 1 << Frame("01030200FB") << true << RequestOutcome::Accepted << 1;
        QTest::newRow("bad CRC") << 1 << QByteArray::fromHex("01030200FB0000") << false << RequestOutcome::Dropped << 2;
        QTest::newRow("cut short") << 1 << QByteArray::fromHex("010302") << false << RequestOutcome::Dropped << 2;
        QTest::newRow("another station") << 1 << Frame("02030200FB") << false << RequestOutcome::Dropped << 2;
        QTest::newRow("wrong count") << 1 << Frame("0103040000FFFF") << false << RequestOutcome::Dropped << 2;
        QTest::newRow("silent") << 1 << QByteArray() << false << RequestOutcome::NoReply << 2;
    }
    void framesReplies()
    {
        QFETCH(int, station);
        QFETCH(QByteArray, answer);
        QFETCH(bool, echo);
        QFETCH(RequestOutcome, outcome);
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
        if (outcome == RequestOutcome::Accepted)
            QCOMPARE(reply.Registers(), QList<uint16_t>{0x00FB});
        if (outcome == RequestOutcome::Exception)
            QCOMPARE(reply.exceptionCode, 2);
        // Only silence waits for the time-out; a frame that began ends at its silence.
        if (outcome != RequestOutcome::NoReply)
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
        // From the request alone, what the master waits for; the longest frame for what the layer does not frame.
        QCOMPARE(NormalReplyLength(WithCRC(read)), 11);
        QCOMPARE(NormalReplyLength(ReadRequest(1, 0, 125)), 255);
        QCOMPARE(NormalReplyLength(WriteSingleRequest(1, 3, 11)), 8);
        QCOMPARE(NormalReplyLength(WriteMultipleRequest(1, 0x1F4, {1, 2})), 8);
        QCOMPARE(NormalReplyLength(QByteArray::fromHex("010400000001")), kLongestFrameLength);
        QCOMPARE(NormalReplyLength(QByteArray::fromHex("0103")), kLongestFrameLength);
        QCOMPARE(InterFrameSilenceUs(9600, QSerialPort::EvenParity, QSerialPort::OneStop), 4011);
        QCOMPARE(InterFrameSilenceUs(115200, QSerialPort::NoParity, QSerialPort::OneStop), 1750);
    }

    // A pty whose master closes hangs up its terminal side, as an unplugged USB adapter does:
    // poll reports POLLHUP at once, every time, and read gives EIO.
    void hangUpEndsTheWait_data()
    {
        QTest::addColumn<bool>("beforeTheRequest");
        QTest::newRow("while waiting for the reply") << false;
        QTest::newRow("before the request") << true;
    }
    void hangUpEndsTheWait()
    {
        QFETCH(bool, beforeTheRequest);
        auto pty = std::make_unique<PseudoTerminal>();
        QVERIFY(!pty->path().isEmpty());
        RtuMaster master;
        RtuLine line;
        line.device = pty->path();
        line.baud = 115200;
        line.timeoutMs = 5000;
        line.retries = 0;
        QVERIFY(master.Open(line).ok());
        std::thread unplug;
        if (beforeTheRequest) {
            pty.reset();
        } else {
            unplug = std::thread([&pty] {
                pty->WaitFor(8, 2000, [] { QThread::usleep(500); });
                QThread::msleep(100);
                pty.reset();
            });
        }
        const double before = ThreadCpuMs();
        const RtuReply reply = master.Transact(ReadRequest(1, 0x28, 1));
        const double spent = ThreadCpuMs() - before;
        if (unplug.joinable())
            unplug.join();
        QCOMPARE(reply.outcome, RequestOutcome::LineGone);
        QVERIFY(reply.hungUp);
        QVERIFY2(RtuOutcomeText(reply).startsWith(QLatin1String("the device went away")),
                 qPrintable(RtuOutcomeText(reply)));
        // Polling a hung-up line until the 5 s time-out burns seconds of CPU; ending the wait, next to none.
        QVERIFY2(spent < 200.0, qPrintable(QStringLiteral("%1 ms of CPU").arg(spent)));
    }

    // The virtual module answers 1.5 s after each request, past the 1 s time-out:
    // the late reply is heard and dropped, never taken by the request after it,
    // which waits the longer time the late reply taught and gets its own reply.
    void lateReplyIsDroppedNotTaken()
    {
        SimProcess sim;
        QVERIFY2(sim.start({QStringLiteral("--reply-delay"), QStringLiteral("1500")}), qPrintable(sim.errorString()));
        RtuMaster master;
        RtuLine line;
        line.device = sim.linkPath();
        line.timeoutMs = 1000;
        line.retries = 0;
        QVERIFY(master.Open(line).ok());
        QByteArray dropped;
        master.SetFrameObserver([&](const RtuFrameEvent& e) {
            if (e.dropped)
                dropped += e.bytes;
        });
        // The ID (0x3A7F) first, then the station (1): a request taking the other's reply shows a wrong value.
        const RtuReply id = master.Transact(ReadRequest(1, 0x21, 1));
        const RtuReply station = master.Transact(ReadRequest(1, 0x01, 1));
        QCOMPARE(id.outcome, RequestOutcome::NoReply);
        QVERIFY2(id.lateMs >= 1500 && id.lateMs < 1600 && id.waitMs == 1000, qPrintable(RtuOutcomeText(id)));
        QCOMPARE(station.outcome, RequestOutcome::Accepted);
        QCOMPARE(station.Registers(), QList<uint16_t>{1});
        QVERIFY2(dropped.contains(Frame("0103023A7F")), qPrintable(GetHEXString(dropped)));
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
        QCOMPARE(master.Transact(ReadRequest(1, 0, 1)).outcome, RequestOutcome::LineGone);
    }
};

QTEST_GUILESS_MAIN(TestRtuMaster)
#include "tst_rtumaster.moc"
