// RtuMaster learns from the replies whether the adapter hands each request back
// before the reply, on a scripted line: whether it echoes or not, for a read and
// for a single write (whose reply is a copy of the request), told by --echo or
// not. What a reply taught is kept for the opening and forgotten when the port
// is opened again.
#include "Module1.h"
#include "RtuMaster.h"
#include "ScriptedRtuWire.h"

#include <QTest>

using Chunk = ScriptedRtuWire::Chunk;
using Chunks = std::vector<Chunk>;
Q_DECLARE_METATYPE(RequestOutcome)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

QByteArray Frame(const char* hex) { return WithCRC(QByteArray::fromHex(hex)); }
constexpr int64_t kMs = 1000;

const QByteArray kRead = ReadRequest(1, 0x28, 1);
const QByteArray kWrite = WriteSingleRequest(1, 0x01F4, 0x0014);

// The module's answer to the two requests above.
QByteArray AnswerTo(const QByteArray& request)
{
    return static_cast<uint8_t>(request[1]) == ModbusFunction::WriteSingle ? request : Frame("01030200FB");
}

// A line whose adapter echoes (the request back at once) or not, and a module
// that answers replyAfterUs after the request (never, when negative).
struct Line
{
    Line(bool adapterEchoes, bool hint, int64_t replyAfterUs = 12 * kMs)
    {
        RtuLine settings;
        settings.device = QStringLiteral("scripted");
        settings.baud = 9600;
        settings.timeoutMs = 1000;
        settings.retries = 1;
        settings.echo = hint;
        auto owned = std::make_unique<ScriptedRtuWire>([=](int, const QByteArray& request) {
            Chunks c;
            if (adapterEchoes)
                c.push_back({0, request});
            if (replyAfterUs >= 0)
                c.push_back({replyAfterUs, AnswerTo(request)});
            return c;
        });
        wire = owned.get();
        ok = master.Attach(std::move(owned), settings).ok();
        master.SetFrameObserver([this](const RtuFrameEvent& e) {
            if (!e.sent && !e.dropped)
                received.push_back(e.bytes);
        });
    }
    RtuMaster master;
    ScriptedRtuWire* wire = nullptr;
    bool ok = false;
    std::vector<QByteArray> received;
};

} // namespace

class TestRtuMasterEcho : public QObject
{
    Q_OBJECT
private slots:
    void learnsTheEcho_data()
    {
        QTest::addColumn<bool>("adapterEchoes");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<RequestOutcome>("outcome");
        QTest::addColumn<std::optional<bool>>("learnt");
        const std::optional<bool> yes = true, no = false, unknown;
        using O = RequestOutcome;
        // clang-format off
        QTest::newRow("no echo, read")                 << false << false << false << O::Accepted << no;
        QTest::newRow("no echo, read, --echo")         << false << false << true  << O::Accepted << no;
        QTest::newRow("echo, read")                    << true  << false << false << O::Accepted << yes;
        QTest::newRow("echo, read, --echo")            << true  << false << true  << O::Accepted << yes;
        // One copy alone on a line not known to echo is the reply; it tells nothing of the line.
        QTest::newRow("no echo, write")                << false << true  << false << O::Accepted << unknown;
        // Taken to echo, one copy is the echo: the reply is awaited, and never taken from the echo.
        QTest::newRow("no echo, write, --echo")        << false << true  << true  << O::NoReply << yes;
        QTest::newRow("echo, write")                   << true  << true  << false << O::Accepted << yes;
        QTest::newRow("echo, write, --echo")           << true  << true  << true  << O::Accepted << yes;
        // clang-format on
    }
    void learnsTheEcho()
    {
        QFETCH(bool, adapterEchoes);
        QFETCH(bool, write);
        QFETCH(bool, hint);
        QFETCH(RequestOutcome, outcome);
        QFETCH(std::optional<bool>, learnt);
        Line l(adapterEchoes, hint);
        QVERIFY(l.ok);
        const QByteArray request = write ? kWrite : kRead;
        const RtuReply reply = l.master.Transact(request);
        QCOMPARE(reply.outcome, outcome);
        QCOMPARE(l.master.LineEchoes(), learnt);
        // The one case --echo decides, and gets wrong on a line without echo, is named.
        QCOMPARE(reply.copyTakenForEcho, outcome == RequestOutcome::NoReply);
        if (outcome != RequestOutcome::Accepted)
            return;
        QCOMPARE(reply.attempts, 1);
        QCOMPARE(reply.frame, AnswerTo(WithCRC(request)));
        QVERIFY(!reply.echoMissing);
        // The trace shows the echo and the reply as two frames.
        const std::vector<QByteArray> frames = adapterEchoes ? std::vector<QByteArray>{WithCRC(request), reply.frame}
                                                             : std::vector<QByteArray>{reply.frame};
        QCOMPARE(l.received, frames);
        // A second request on the line takes what the first taught: the same again, in one try.
        const RtuReply again = l.master.Transact(request);
        QCOMPARE(again.outcome, RequestOutcome::Accepted);
        QCOMPARE(again.attempts, 1);
        QCOMPARE(l.wire->sent.size(), size_t(2));
    }

    // What a read taught decides a single write's one copy: on a line that echoes, the
    // echo of a write nobody answers is no reply; on one that does not, the copy is the
    // reply, taken as it ends instead of after a wait for a second copy.
    void aWritesCopyAloneByWhatTheLineDoes_data()
    {
        QTest::addColumn<bool>("adapterEchoes");
        QTest::newRow("echoes") << true;
        QTest::newRow("does not echo") << false;
    }
    void aWritesCopyAloneByWhatTheLineDoes()
    {
        QFETCH(bool, adapterEchoes);
        // The module answers reads; writes are echoed by the adapter alone, or answered by the module.
        RtuLine settings;
        settings.device = QStringLiteral("scripted");
        settings.retries = 0;
        auto owned = std::make_unique<ScriptedRtuWire>([=](int, const QByteArray& request) {
            Chunks c;
            if (adapterEchoes)
                c.push_back({0, request});
            if (!adapterEchoes || static_cast<uint8_t>(request[1]) == ModbusFunction::ReadHolding)
                c.push_back({12 * kMs, AnswerTo(request)});
            return c;
        });
        ScriptedRtuWire* wire = owned.get();
        RtuMaster master;
        QVERIFY(master.Attach(std::move(owned), settings).ok());
        QVERIFY(master.Transact(kRead).ok());
        QCOMPARE(master.LineEchoes(), std::optional<bool>(adapterEchoes));
        const int64_t writtenUs = wire->NowUs();
        const RtuReply reply = master.Transact(kWrite);
        QCOMPARE(reply.outcome, adapterEchoes ? RequestOutcome::NoReply : RequestOutcome::Accepted);
        if (!adapterEchoes) {
            // The copy's arrival ends the wait: the line's silence before the write, then 12 ms.
            QVERIFY2(wire->NowUs() - writtenUs < 20 * kMs, qPrintable(QString::number(wire->NowUs() - writtenUs)));
        }
    }

    // Another adapter may be behind the port when it is opened again: what the
    // replies taught goes, and the assumption of --echo comes back.
    void forgottenWhenOpenedAgain()
    {
        Line l(true, false);
        QVERIFY(l.master.Transact(kRead).ok());
        QCOMPARE(l.master.LineEchoes(), std::optional<bool>(true));
        RtuLine settings = l.master.Line();
        QVERIFY(
            l.master
                .Attach(std::make_unique<ScriptedRtuWire>([](int, const QByteArray&) { return Chunks{}; }), settings)
                .ok());
        QCOMPARE(l.master.LineEchoes(), std::nullopt);
        settings.echo = true;
        QVERIFY(
            l.master
                .Attach(std::make_unique<ScriptedRtuWire>([](int, const QByteArray&) { return Chunks{}; }), settings)
                .ok());
        QCOMPARE(l.master.LineEchoes(), std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(TestRtuMasterEcho)
#include "tst_rtumaster_echo.moc"
