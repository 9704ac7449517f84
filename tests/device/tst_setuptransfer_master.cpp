// The set-up transfer on the command line's RTU master (MasterRequestLine)
// against scripted modules: on a line shared by several modules every read
// addresses the module's own station when told so (all of them answer station
// 0), and a transfer on a line that tries again itself sends a spoilt step no
// more often than the line's own settings say.

#include "MasterRequestLine.h"
#include "Module1.h"
#include "RegisterMap.h"
#include "RtuFrame.h"
#include "ScriptedRtuWire.h"
#include "SetupTransfer.h"

#include <QMap>
#include <QTest>

namespace {

// A module's registers; it answers reads at its station and at 0, after delayUs.
struct Module
{
    int station = 1;
    int64_t delayUs = 10000;
    QMap<uint16_t, uint16_t> registers;

    std::optional<ScriptedRtuWire::Chunk> Answer(const QByteArray& request) const
    {
        const uint8_t to = uint8_t(request[0]);
        if ((to != station && to != 0) || uint8_t(request[1]) != ModbusFunction::ReadHolding)
            return std::nullopt;
        const auto word = [&](int at) { return uint16_t(uint8_t(request[at]) << 8 | uint8_t(request[at + 1])); };
        QByteArray body;
        body.append(char(to)).append(char(ModbusFunction::ReadHolding)).append(char(2 * word(4)));
        for (uint16_t a = word(2); a < word(2) + word(4); ++a)
            body.append(char(registers.value(a) >> 8)).append(char(registers.value(a) & 0xFF));
        return ScriptedRtuWire::Chunk{delayUs, WithCRC(body)};
    }
};

Module ModuleAt(int station, int64_t delayUs, uint16_t offset, uint16_t id)
{
    return {station,
            delayUs,
            {{Reg::Station, uint16_t(station)},
             {Reg::BaudCode, 5},
             {Reg::HardwareId, id},
             {Reg::Offset1, offset},
             {Reg::Offset2, uint16_t(offset + 1)},
             {Reg::BValue1, 3950},
             {Reg::BValue2, 3950}}};
}

RtuLine Line(int retries)
{
    RtuLine line;
    line.timeoutMs = 100;
    line.retries = retries;
    return line;
}

ToolSources SourcesOf(RequestLine& line)
{
    ToolSources s;
    s.line = &line;
    s.seams = Seams::Real(nullptr);
    s.stationText = [] { return QStringLiteral("7"); };
    s.hundredths = [] { return false; };
    return s;
}

struct Outcome
{
    std::optional<ModuleSetup> setup;
    std::optional<SetupFailure> failure;
};

Outcome ReadAt(RequestLine& line, const std::function<void(SetupTransfer&)>& tell,
               const QString& station = QStringLiteral("7"))
{
    SetupTransfer transfer(SourcesOf(line));
    tell(transfer);
    Outcome o;
    QObject::connect(&transfer, &SetupTransfer::SetupRead, [&](const ModuleSetup& s) { o.setup = s; });
    QObject::connect(&transfer, &SetupTransfer::Failed, [&](const SetupFailure& f) { o.failure = f; });
    JobLoop loop;
    loop.EndOn(&transfer, &SetupTransfer::SetupRead);
    loop.EndOn(&transfer, &SetupTransfer::Failed);
    transfer.Read(station);
    loop.Run();
    return o;
}

} // namespace

class tst_setuptransfer_master : public QObject
{
    Q_OBJECT

private slots:
    // Station 7 shares the line with station 3, which answers station 0 sooner.
    void readsOnASharedLine_data()
    {
        QTest::addColumn<bool>("allAtTheStation");
        QTest::newRow("as the buttons") << false;
        QTest::newRow("all at the station") << true;
    }
    void readsOnASharedLine()
    {
        QFETCH(bool, allAtTheStation);
        const Module seven = ModuleAt(7, 10000, 25, 700), three = ModuleAt(3, 5000, 99, 300);
        auto wire = std::make_unique<ScriptedRtuWire>([&](int, const QByteArray& request) {
            std::vector<ScriptedRtuWire::Chunk> chunks;
            for (const Module* m : {&three, &seven})
                if (const auto c = m->Answer(request))
                    chunks.push_back(*c);
            return chunks;
        });
        ScriptedRtuWire& played = *wire;
        RtuMaster master;
        QCOMPARE(master.Attach(std::move(wire), Line(0)).kind, SerialErrorKind::None);
        MasterRequestLine line(master);

        const Outcome o = ReadAt(line, [&](SetupTransfer& t) {
            if (allAtTheStation)
                t.SetReads(SetupReads::AllAtTheStation);
        });
        QVERIFY(!o.failure);
        QVERIFY(o.setup);
        QCOMPARE(o.setup->station, 7);
        QCOMPARE(o.setup->id, std::optional<int>(700));
        int atZero = 0;
        for (const QByteArray& frame : played.sent)
            atZero += frame[0] == 0 ? 1 : 0;
        if (allAtTheStation) {
            QCOMPARE(atZero, 0);
            QCOMPARE(int(played.sent.size()), 9);
            QCOMPARE(o.setup->offset1, 25);
            QCOMPARE(o.setup->offset2, 26);
        } else {
            // The buttons' reads at station 0 take the other module's offsets.
            QCOMPARE(atZero, 2);
            QCOMPARE(o.setup->offset1, 99);
        }
    }

    // Every reply spoilt: the master tries each request twice (one retry); the
    // transfer sends the step again as often as it is told.
    void spoiltRepliesAreSentAgainAsTold_data()
    {
        QTest::addColumn<int>("resends");
        QTest::addColumn<int>("sent");
        QTest::newRow("as the window's cycle needs") << -1 << 2 * (SetupTransfer::kRetries + 1);
        QTest::newRow("none: the master tries again itself") << 0 << 2;
    }
    void spoiltRepliesAreSentAgainAsTold()
    {
        QFETCH(int, resends);
        QFETCH(int, sent);
        const Module seven = ModuleAt(7, 10000, 25, 700);
        auto wire = std::make_unique<ScriptedRtuWire>([&](int, const QByteArray& request) {
            ScriptedRtuWire::Chunk c = *seven.Answer(request);
            c.bytes[c.bytes.size() - 1] = char(c.bytes.back() ^ 0x55);
            return std::vector<ScriptedRtuWire::Chunk>{c};
        });
        ScriptedRtuWire& played = *wire;
        RtuMaster master;
        QCOMPARE(master.Attach(std::move(wire), Line(1)).kind, SerialErrorKind::None);
        MasterRequestLine line(master);

        const Outcome o = ReadAt(line, [&](SetupTransfer& t) {
            if (resends >= 0)
                t.SetResends(resends);
        });
        QVERIFY(o.failure);
        QCOMPARE(o.failure->kind, SetupFailure::Kind::Interrupted);
        QCOMPARE(o.failure->address, Reg::Station);
        QCOMPARE(int(played.sent.size()), sent);
    }

    // A station text that does not encode is refused as the buttons refuse it,
    // whatever the reads: not cut to eight bits, and nothing goes out.
    void aStationThatDoesNotEncodeSendsNothing_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("allAtTheStation");
        QTest::newRow("256") << QStringLiteral("256") << false;
        QTest::newRow("not a number") << QStringLiteral("x") << true;
        QTest::newRow("empty") << QString() << false;
    }
    void aStationThatDoesNotEncodeSendsNothing()
    {
        QFETCH(QString, station);
        QFETCH(bool, allAtTheStation);
        auto wire = std::make_unique<ScriptedRtuWire>(
            [](int, const QByteArray& request) { return std::vector{*ModuleAt(0, 1000, 0, 1).Answer(request)}; });
        ScriptedRtuWire& played = *wire;
        RtuMaster master;
        QCOMPARE(master.Attach(std::move(wire), Line(0)).kind, SerialErrorKind::None);
        MasterRequestLine line(master);

        const Outcome o = ReadAt(
            line,
            [&](SetupTransfer& t) {
                if (allAtTheStation)
                    t.SetReads(SetupReads::AllAtTheStation);
            },
            station);
        QVERIFY(o.failure);
        QCOMPARE(o.failure->kind, SetupFailure::Kind::Refused);
        QCOMPARE(o.failure->address, Reg::Station);
        QVERIFY(o.failure->refusal);
        QCOMPARE(o.failure->refusal->field, std::optional<Field>(Field::Slaveaddr));
        QVERIFY(played.sent.empty());
    }
};

QTEST_GUILESS_MAIN(tst_setuptransfer_master)
#include "tst_setuptransfer_master.moc"
