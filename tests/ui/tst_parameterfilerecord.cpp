// The record of a parameter file's write, from what the window knows at its end:
// the module's ID, where it answers afterwards, every value before and after,
// and PASS only when the set-up read back is the file's.
#include "ParameterFileRecord.h"
#include "RegisterMap.h"

#include <QTest>

namespace {

ModuleSetup Before()
{
    ModuleSetup s;
    s.station = 1;
    s.baudCode = 5; // 9600
    s.offset1 = 0;
    s.b1 = 3950;
    s.id = 14975;
    return s;
}

ModuleSetup File()
{
    ModuleSetup s = Before();
    s.station = 3;
    s.baudCode = 6; // 19200
    s.parityCode = 2;
    s.stopCode = 2;
    s.offset1 = 150;
    s.b1 = -100; // stored in two's complement
    return s;
}

} // namespace

class ParameterFileRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void recordOfTheWrite_data()
    {
        QTest::addColumn<bool>("keepStation");
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<int>("readOffset1"); // the offset the module holds afterwards
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("reason"); // a part of it; empty for none
        QTest::addColumn<int>("station");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("offset1After");

        // clang-format off
        QTest::newRow("written and read back") << false << true << 150 << "" << true << "" << 3 << "19200 8E2" << "1.50";
        QTest::newRow("station kept") << true << true << 150 << "" << true << "" << 1 << "19200 8E2" << "1.50";
        QTest::newRow("read back differs") << false << true << 120 << "" << false
            << "differs from the file: offset1 (file 1.50, read 1.20)" << 3 << "19200 8E2" << "1.20";
        QTest::newRow("stopped midway") << false << false << 0 << "模块没有回答（站地址）。" << false
            << "模块没有回答" << 1 << "9600 8N1" << "";
        QTest::newRow("not read back") << false << false << 0 << "" << false << "not read back" << 1 << "9600 8N1" << "";
        // clang-format on
    }
    void recordOfTheWrite()
    {
        QFETCH(bool, keepStation);
        QFETCH(bool, readBack);
        QFETCH(int, readOffset1);
        QFETCH(QString, failure);
        QFETCH(bool, passed);
        QFETCH(QString, reason);
        QFETCH(int, station);
        QFETCH(QString, line);
        QFETCH(QString, offset1After);

        ParameterWrite write;
        write.before = Before();
        write.expected = File();
        if (keepStation)
            write.expected.station = write.before.station;
        if (readBack) {
            write.readBack = write.expected;
            write.readBack->offset1 = readOffset1;
        }
        write.failure = failure;
        write.station = QStringLiteral("1");
        ProductionRecord base = NewRecord(QStringLiteral("?"), QStringLiteral("zrv7716 1.0"));
        const ProductionRecord r = ParameterWriteRecord(write, base);

        QCOMPARE(r.job, QStringLiteral("restore"));
        QCOMPARE(r.uuid, base.uuid);
        QCOMPARE(r.timeUtc, base.timeUtc);
        QCOMPARE(r.tool, QStringLiteral("zrv7716 1.0"));
        QCOMPARE(r.moduleId, std::optional<qint64>(14975));
        QCOMPARE(r.passed, passed);
        if (reason.isEmpty())
            QVERIFY(r.reason.isEmpty());
        else
            QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
        QCOMPARE(r.station, station);
        QCOMPARE(r.line, line);
        // Every value, before and after, in the command line's names and spellings.
        QStringList names;
        for (const ValueChange& v : r.values)
            names << v.name;
        QCOMPARE(names, QStringList({"station", "baud", "stop", "parity", "offset1", "offset2", "b1", "b2"}));
        QCOMPARE(r.values[4], (ValueChange{"offset1", "0.00", offset1After}));
        QCOMPARE(r.values[1].before, QStringLiteral("9600"));
        if (readBack) {
            QCOMPARE(r.values[1].after, QStringLiteral("19200"));
            QCOMPARE(r.values[6], (ValueChange{"b1", "3950", "-100"}));
            QCOMPARE(r.values[3], (ValueChange{"parity", "none", "even"}));
        }
    }

    void lineText_data()
    {
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("stopCode");
        QTest::addColumn<int>("parityCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("9600 8N1") << 5 << 0 << 0 << "9600 8N1";
        QTest::newRow("115200 8O1.5") << 11 << 1 << 1 << "115200 8O1.5";
        QTest::newRow("unknown baud code") << 40 << 0 << 0 << "codes 40/0/0";
        QTest::newRow("unknown parity code") << 5 << 0 << 7 << "codes 5/0/7";
    }
    void lineText()
    {
        QFETCH(int, baudCode);
        QFETCH(int, stopCode);
        QFETCH(int, parityCode);
        QFETCH(QString, text);
        ModuleSetup s;
        s.baudCode = baudCode;
        s.stopCode = stopCode;
        s.parityCode = parityCode;
        QCOMPARE(RecordLineText(s), text);
    }
    // A write that stopped is recorded in plain English whatever the window's
    // language, naming the register as the record's values name it.
    void failureReason_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("exceptionCode");
        QTest::addColumn<QString>("reason");

        using K = SetupFailure::Kind;
        // clang-format off
        QTest::newRow("no reply")   << int(K::NoReply) << int(Reg::Offset1) << 0 << "no reply (offset1)";
        QTest::newRow("exception")  << int(K::Exception) << int(Reg::BValue2) << 2 << "exception 2 (b2)";
        QTest::newRow("unknown register") << int(K::WrongReply) << 0x1234 << 0
            << "a reply that does not fit its request (register 0x1234)";
        QTest::newRow("line lost")  << int(K::LineNotFollowed) << int(Reg::BaudCode) << 0
            << "the module moved to line settings the port cannot follow (baud)";
        QTest::newRow("cancelled")  << int(K::Cancelled) << 0 << 0 << "cancelled by the operator";
        QTest::newRow("device gone") << int(K::DeviceGone) << 0 << 0 << "the device went away";
        // clang-format on
    }
    void failureReason()
    {
        QFETCH(int, kind);
        QFETCH(int, address);
        QFETCH(int, exceptionCode);
        QFETCH(QString, reason);
        SetupFailure f;
        f.kind = SetupFailure::Kind(kind);
        f.address = uint16_t(address);
        f.exceptionCode = exceptionCode;
        QCOMPARE(SetupFailureReason(f), reason);
    }
};

QTEST_GUILESS_MAIN(ParameterFileRecordTest)
#include "tst_parameterfilerecord.moc"
