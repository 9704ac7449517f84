// write NAME=VALUE...: every value checked before anything is sent, each read back.
#include "ApplyWrites.h"
#include "ExitCode.h"
#include "JobStart.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "ModuleValues.h"

namespace {

// Parses all words before the line is opened, then notes the old values, begins the record, writes
// and completes the record with what was read back. The same job object is used twice: first with
// the planned values, then with the final ones.
int RunWrite(const CommandLine& c, OutputWriter& out)
{
    QString error;
    const std::optional<QList<ValueWrite>> writes = ParseWriteWords(c.words, error);
    if (!writes) {
        PrintError(error);
        return kExitUsage;
    }
    StartedJob<ModuleSession> started = StartJob<ModuleSession>(c, c.line, RecordsRefusal::NothingWritten);
    if (!started)
        return started.exitCode;
    ModuleSession& session = *started.line;
    JobRecords& records = started.records;
    // The values before, and the module's ID, for the record; a read that fails
    // leaves them unknown and does not stop the write.
    QMap<uint16_t, uint16_t> before;
    // The old values serve only the record, so this extra request is skipped when none is kept.
    if (records.keeper) {
        QList<uint16_t> addresses{Reg::HardwareId};
        for (const ValueWrite& w : *writes)
            addresses << w.address;
        RtuReply failure;
        // One read covers the ID and every register to be written, so its failure leaves all of
        // them unknown together.
        before = session.Read(addresses, failure).value_or(QMap<uint16_t, uint16_t>{});
    }
    // In the queue as begun before the first write: a kill in the middle leaves
    // the values it was writing, which the next drain stores as interrupted.
    ProductionRecord job = JobRecord(QStringLiteral("write"), c, records.batch);
    if (before.contains(Reg::HardwareId))
        job.moduleId = before.value(Reg::HardwareId);
    // Set now for the begun record and again after the writes, which may change both station and
    // line settings.
    job.station = session.Station();
    job.line = LineSummary(session.Line().baud, session.Line().parity, session.Line().stopBits);
    const auto beforeText = [&](const ValueWrite& w) {
        // An empty text stands for an unknown old value.
        return before.contains(w.address) ? UserValueText(w.address, before.value(w.address)) : QString();
    };
    for (const ValueWrite& w : *writes)
        job.values << ValueChange{w.name, beforeText(w), UserValueText(w.address, uint16_t(w.value))};
    // Nothing has been written yet, so a record that cannot be begun still stops the job without
    // changing the module.
    if (!BeginRecord(records, job))
        return RecordsExit(records, kExitNoReply);
    const ApplyOutcome outcome = ApplyWrites(session, *writes);
    for (const QString& note : outcome.notes)
        PrintError(note);
    if (!outcome.failure.isEmpty())
        PrintError(outcome.failure);
    // The planned values are replaced, not added to. A register that was not read back gets an
    // empty new value, so the record does not claim the value that was merely asked for.
    job.values.clear();
    for (const ValueWrite& w : *writes)
        job.values << ValueChange{w.name, beforeText(w),
                                  outcome.readBack.contains(w.address)
                                      ? UserValueText(w.address, outcome.readBack.value(w.address))
                                      : QString()};
    job.passed = outcome.exitCode == kExitOk;
    job.reason = outcome.failure;
    job.station = session.Station();
    job.line = LineSummary(session.Line().baud, session.Line().parity, session.Line().stopBits);
    KeepRecord(records, job);
    // Without a reply there is nothing to print, but the record has been kept by now. Other
    // failures go on and print the values that were read back.
    if (outcome.exitCode == kExitNoReply)
        return RecordsExit(records, outcome.exitCode);
    QList<const RegisterInfo*> registers;
    // The output follows the order of the writes, not that of the words typed.
    for (const ValueWrite& w : *writes)
        registers << FindRegister(w.address);
    OutputRecord record = DecodeRegisters(registers, outcome.readBack, c.line.hundredths);
    // After a move the old line options may no longer reach the module, so the output adds the
    // settings and station to use from now on.
    if (outcome.moved) {
        const RtuLine& line = session.Line();
        record << OutputField{QStringLiteral("port"), OutputValue::Text(c.line.port), false}
               << OutputField{QStringLiteral("device"), OutputValue::Text(c.line.device), false}
               << OutputField{QStringLiteral("now-baud"), OutputValue::Number(QString::number(line.baud)), false}
               << OutputField{QStringLiteral("now-parity"), OutputValue::Text(ParityName(line.parity)), false}
               << OutputField{QStringLiteral("now-stop"), OutputValue::Number(StopBitsName(line.stopBits)), false}
               << OutputField{QStringLiteral("now-address"), OutputValue::Number(QString::number(outcome.nowStation)),
                              false};
    }
    out.Write(record);
    return RecordsExit(records, outcome.exitCode);
}

// The values checked before the port is looked at.
QString WriteRefusal(const CommandLine& c)
{
    // Only the verdict is used here and the parsed list dropped; RunWrite parses the words again.
    QString error;
    return ParseWriteWords(c.words, error) ? QString() : error;
}

} // namespace

const CommandEntry& WriteEntry()
{
    // The help text takes its names from WriteNames, so a new entry in the table shows up here by
    // itself.
    static const CommandEntry e{QStringLiteral("write"),
                                QStringLiteral("write NAME=VALUE... [--batch NAME] [--records URL | --no-records]"),
                                QStringLiteral("set values and read them back; names: %1").arg(WriteNames().join(u' ')),
                                WithRecordOptions({}),
                                RunWrite,
                                true,
                                true,
                                false,
                                WriteRefusal};
    return e;
}
