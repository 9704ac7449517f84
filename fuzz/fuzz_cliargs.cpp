// Arbitrary command lines (arguments split at NUL bytes) through the command
// line's parsers: never a crash, and every write they accept carries a value
// inside its register's range, so nothing out of range can reach the line; no
// station beyond 247 is accepted, nor a station write outside 1 to 247; a list of
// stations holds each of 1 to 247 once (never station 0) and starts at -a's station; the raw
// register words stay inside 16 bits and, without --force, to what the map lists
// as writable.
#include "CommandTable.h"
#include "ModuleValues.h"
#include "RegisterMap.h"
#include "RegisterWords.h"
#include "WriteValues.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList args;
    for (const QByteArray& part : bytes.split('\0'))
        args << QString::fromUtf8(part);

    const ParseOutcome parsed = ParseCommandLine(args, CommandOptionsOf);
    if (!parsed.line) {
        if (parsed.error.isEmpty())
            std::abort();
        return 0;
    }
    const LineOptions& line = parsed.line->line;
    if (line.station < 0 || line.station > 247 || line.timeoutMs < 0 || line.retries < 0 || line.retries > 10)
        std::abort();
    for (qsizetype i = 0; i < line.stations.size(); ++i)
        if (line.stations[i] < 1 || line.stations[i] > 247 || line.stations.indexOf(line.stations[i]) != i)
            std::abort();
    if (!line.stations.isEmpty() && line.station != line.stations.front())
        std::abort();

    QString error;
    if (const std::optional<QList<ValueWrite>> writes = ParseWriteWords(parsed.line->words, error)) {
        for (const ValueWrite& w : *writes) {
            const RegisterInfo* info = FindRegister(w.address);
            if (!info || !info->writable || w.value < info->writeMin || w.value > info->writeMax)
                std::abort();
            if (w.address == Reg::Station && (w.value < 1 || w.value > 247))
                std::abort();
        }
    } else if (error.isEmpty()) {
        std::abort();
    }
    RegistersOfWords(parsed.line->words, line.hundredths, error);
    if (const std::optional<RegisterRange> range = ParseRegisterRange(parsed.line->words, error)) {
        if (range->count < 1 || range->count > 125 || int(range->first) + range->count > 0x10000)
            std::abort();
    }
    if (const std::optional<RegisterWrite> raw = ParseRegisterWrite(parsed.line->words, false, error)) {
        const RegisterInfo* info = FindRegister(raw->address);
        if (!info || !info->writable || raw->address == Reg::Station || raw->address == Reg::BaudCode ||
            raw->address == Reg::StopCode || raw->address == Reg::ParityCode)
            std::abort();
    }
    for (const QString& v : parsed.line->values)
        DurationMs(v, 100, 3600000);
    return 0;
}
