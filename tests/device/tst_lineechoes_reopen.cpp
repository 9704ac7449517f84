// What the replies taught of a line's echo is forgotten when the port is opened
// again: another adapter may be behind the same port. Over the main window's own
// request cycle, in memory, on a fake clock: a first adapter that echoes teaches
// so (its read comes back as echo and reply); the port is closed and opened again
// on an adapter that does not echo. The module's reply to a single write is a
// copy of the request; taken for an echo, a write that was done would be
// reported as unanswered.

#include "CycleRequestLine.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"
#include "RequestTurn.h"
#include "RtuFrame.h"

#include <QTest>

Q_DECLARE_METATYPE(RequestOutcome)

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
const QByteArray kRead = WithCRC(Hex("0103002800 01"));    // station 1, one register
const QByteArray kReadReply = WithCRC(Hex("010302 04D2")); // 1234
const QByteArray kWrite = WithCRC(Hex("010601F4 0028"));   // a single write

struct Fixture
{
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = backend->AddPort(1);
    std::unique_ptr<RequestCycle> cycle;
    std::unique_ptr<CycleRequestLine> line;
    std::unique_ptr<RequestTurn> turn;
    QList<std::pair<uint32_t, QByteArray>> due; // when, what comes back
    bool echoes = false;                        // the adapter hands every request back
    bool writesAnswered = false;                // the module answers a single write (with a copy of it)
    QList<TurnResult> results;

    Fixture()
    {
        PComm::UseBackend(backend);
        cycle = std::make_unique<RequestCycle>(clock.MakeSeams(&prompt));
        cycle->CreatePortObject();
        line = std::make_unique<CycleRequestLine>(*cycle);
        turn = std::make_unique<RequestTurn>(*line, clock.MakeSeams(&prompt));
        QObject::connect(turn.get(), &RequestTurn::Finished, turn.get(), [this](const TurnResult& r) { results << r; });
        port.onWrite = [this](MemorySerialBackend::Port&, const QByteArray& frame) {
            if (echoes)
                due.append({clock.Now() + 12, frame});
            if (frame == kRead)
                due.append({clock.Now() + 30, kReadReply});
            if (writesAnswered && frame == kWrite)
                due.append({clock.Now() + 30, kWrite});
        };
    }
    ~Fixture()
    {
        turn.reset();
        line.reset();
        cycle.reset();
        PComm::UseBackend(nullptr);
    }

    // Sends the frame as a tool's request and runs the clock until the turn has ended.
    std::optional<RequestOutcome> Take(const QByteArray& frame)
    {
        RequestPlan plan;
        plan.pendingCmd = 9100;
        plan.request = frame.left(frame.size() - 2);
        const qsizetype before = results.size();
        turn->Take(plan);
        for (int ms = 0; ms < 5000 && results.size() == before; ++ms) {
            for (qsizetype i = 0; i < due.size();) {
                if (clock.Now() >= due[i].first)
                    port.Feed(due.takeAt(i).second);
                else
                    ++i;
            }
            clock.Advance(1);
        }
        if (results.size() == before)
            return std::nullopt;
        return results.last().outcome;
    }
};

} // namespace

class tst_lineechoes_reopen : public QObject
{
    Q_OBJECT
private slots:
    void anEchoLearntBeforeIsForgottenOnReopening()
    {
        Fixture f;
        f.echoes = true;
        QCOMPARE(f.cycle->oComm()->OpenComm(1, 9600, 0, 0), 0);
        QCOMPARE(f.Take(kRead), std::optional(RequestOutcome::Accepted));
        QCOMPARE(f.line->LineEchoes(), std::optional(true));

        f.cycle->oComm()->CloseComm();
        f.echoes = false;
        f.writesAnswered = true;
        QCOMPARE(f.cycle->oComm()->OpenComm(1, 9600, 0, 0), 0);
        QCOMPARE(f.Take(kWrite), std::optional(RequestOutcome::Accepted));
        QCOMPARE(f.results.last().reply, kWrite);
    }

    // The same opening keeps what it learnt: on a line known to echo, a single
    // write's one copy is its echo, and the module was silent.
    void theSameOpeningKeepsWhatItLearnt()
    {
        Fixture f;
        f.echoes = true;
        QCOMPARE(f.cycle->oComm()->OpenComm(1, 9600, 0, 0), 0);
        QCOMPARE(f.Take(kRead), std::optional(RequestOutcome::Accepted));
        QCOMPARE(f.Take(kWrite), std::optional(RequestOutcome::NoReply));
        QCOMPARE(f.line->LineEchoes(), std::optional(true));
    }
};

QTEST_GUILESS_MAIN(tst_lineechoes_reopen)
#include "tst_lineechoes_reopen.moc"
