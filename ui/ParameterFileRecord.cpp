/*
 * Turns the outcome of one parameter write into a production record. SetupFailureReason words a
 * transfer failure, the window passes that text in as the write's failure, and
 * ParameterWriteRecord then fills in the module, station, line, values and verdict on a record the
 * caller has already started. The first problem found gives the reason, in the order failure text,
 * missing read-back, differing values. RecordLineText supplies the line settings for the same
 * record.
 */
#include "ParameterFileRecord.h"

#include "ModuleLists.h"
#include "RegisterMap.h"
#include "SetupValueChanges.h"

namespace {

// The register as scripts, parameter files and the record's values name it.
QString RegisterName(uint16_t address)
{
    const RegisterInfo* info = FindRegister(address);
    // An address the register map does not know is still named, as four hex digits with leading
    // zeros: 10 gives "register 0x000a".
    return info ? QString::fromLatin1(info->key)
                : QStringLiteral("register 0x%1").arg(address, 4, 16, QLatin1Char('0'));
}

} // namespace

QString SetupFailureReason(const SetupFailure& f)
{
    using Kind = SetupFailure::Kind;
    const QString what = RegisterName(f.address);
    switch (f.kind) {
    case Kind::Cancelled: return QStringLiteral("cancelled by the operator");
    case Kind::Refused:
    case Kind::NoRequest: return QStringLiteral("a value of the file gave no request; nothing more was sent");
    case Kind::PortClosed: return QStringLiteral("the port was closed");
    case Kind::DeviceGone: return QStringLiteral("the device went away");
    case Kind::SearchRunning: return QStringLiteral("the auto-search held the line");
    case Kind::NoReply: return QStringLiteral("no reply (%1)").arg(what);
    case Kind::Interrupted: return QStringLiteral("interrupted by the main window's requests");
    case Kind::WrongReply: return QStringLiteral("a reply that does not fit its request (%1)").arg(what);
    case Kind::Exception: return QStringLiteral("exception %1 (%2)").arg(f.exceptionCode).arg(what);
    case Kind::LineNotFollowed:
        return QStringLiteral("the module moved to line settings the port cannot follow (%1)").arg(what);
    }
    // Reached only by a kind not listed above. The record would still fail, since an empty failure
    // without a read-back counts as "the set-up was not read back".
    return QString();
}

QString RecordLineText(const ModuleSetup& setup)
{
    static const char parity[] = {'N', 'O', 'E'};
    static const char* const stop[] = {"1", "1.5", "2"};
    // Both codes index the three-entry arrays above, so they are checked before any lookup.
    const bool known = setup.parityCode >= 0 && setup.parityCode < 3 && setup.stopCode >= 0 && setup.stopCode < 3;
    // The module's list code: 1 for 600 up to 11 for 115200 (0 stands for no rate).
    const bool baudKnown = setup.baudCode > 0 && setup.baudCode < kBaudEntries.size();
    // Codes that cannot be spelled are recorded raw, in the order baud, stop, parity: 0, 0 and 1
    // give "codes 0/0/1".
    if (!known || !baudKnown)
        return QStringLiteral("codes %1/%2/%3").arg(setup.baudCode).arg(setup.stopCode).arg(setup.parityCode);
    // Baud code 11, parity code 2 and stop code 2 give "115200 8E2". The 8 is fixed text, not a
    // setting of the module.
    return QStringLiteral("%1 8%2%3")
        .arg(kBaudEntries[setup.baudCode])
        .arg(QLatin1Char(parity[setup.parityCode]))
        .arg(QLatin1String(stop[setup.stopCode]));
}

ProductionRecord ParameterWriteRecord(const ParameterWrite& write, ProductionRecord record)
{
    record.job = QStringLiteral("restore");
    record.moduleId = write.before.id;
    // Where the module answers now: the station and line it was read back at, else
    // where it was sent to (a write cut short may have moved it, which the values say).
    const ModuleSetup& now = write.readBack ? *write.readBack : write.before;
    bool stationOk = false;
    const int sentTo = write.station.trimmed().toInt(&stationOk);
    // The read-back's station comes first, then the address sent to if it is a whole number, then
    // the station read before the write. Without a read-back, " 7 " gives 7 and "abc" gives the
    // old station.
    record.station = write.readBack ? now.station : stationOk ? sentTo : write.before.station;
    record.line = RecordLineText(now);
    record.values = SetupValueChanges(write.before, write.readBack);
    if (!write.failure.isEmpty()) {
        record.passed = false;
        record.reason = write.failure;
    } else if (!write.readBack) {
        record.passed = false;
        record.reason = QStringLiteral("the set-up was not read back");
    } else if (!write.readBack->SameSettings(write.expected)) {
        record.passed = false;
        QStringList differing;
        // Here "before" is the value expected and "after" the one read, because the expected
        // set-up is passed first.
        const QList<ValueChange> wanted = SetupValueChanges(write.expected, write.readBack);
        for (const ValueChange& v : wanted)
            if (v.before != v.after)
                differing << QStringLiteral("%1 (file %2, read %3)").arg(v.name, v.before, v.after);
        record.reason =
            QStringLiteral("the set-up read back differs from the file: ") + differing.join(QStringLiteral(", "));
    } else {
        record.passed = true;
        // The record came from the caller, so a reason it already held must not stay beside a
        // pass.
        record.reason.clear();
    }
    return record;
}
