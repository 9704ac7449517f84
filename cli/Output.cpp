/*
 * Turns records of named values into plain, JSON or CSV text for an open stream, and spells a
 * module's register and set-up codes for users. Format builds the text that Write encodes as UTF-8
 * and flushes; WriteLine departs from that only for plain text. Format and WriteHeader share the
 * header flag, so whichever runs first for CSV emits the column names, and later records must keep
 * the same fields in the same order. Stop and parity codes get the same spelling whether they
 * arrive as register bits or under a set-up key.
 */
#include "Output.h"

#include "CsvField.h"
#include "ModuleLists.h"
#include "ParameterFile.h"
#include "RegisterMap.h"

#include <QJsonDocument>
#include <QJsonObject>

// The text is kept exactly as given; if it does not parse as a number, the number stays empty and
// JSON falls back to a string.
OutputValue OutputValue::Number(const QString& t)
{
    bool ok = false;
    const double d = t.toDouble(&ok);
    return {t, ok ? std::optional<double>(d) : std::nullopt, std::nullopt};
}

QString OutputWriter::Format(const OutputRecord& record)
{
    QString text;
    switch (format) {
    case OutputFormat::Plain:
        for (const OutputField& f : record)
            text += f.name + QStringLiteral(": ") + f.value.text + u'\n';
        break;
    case OutputFormat::Json: {
        // QJsonObject sorts its keys; the record's order is kept by writing the pairs ourselves.
        QStringList pairs;
        for (const OutputField& f : record) {
            QJsonValue v;
            // The order decides the JSON type: an explicit null wins over whatever the value
            // holds, then the flag, then the number, and the text is the last resort.
            if (f.jsonNull)
                v = QJsonValue(QJsonValue::Null);
            else if (f.value.flag)
                v = *f.value.flag;
            else if (f.value.number)
                v = *f.value.number;
            else
                v = f.value.text;
            // A one-member object lets Qt do the quoting and escaping. Cutting the first and last
            // byte drops its braces, so {"station":5} leaves "station":5 to be joined with the
            // other pairs.
            QJsonObject one{{f.name, v}};
            QByteArray bytes = QJsonDocument(one).toJson(QJsonDocument::Compact);
            pairs << QString::fromUtf8(bytes.mid(1, bytes.size() - 2));
        }
        text = u'{' + pairs.join(u',') + QStringLiteral("}\n");
        break;
    }
    case OutputFormat::Csv: {
        QStringList names, values;
        for (const OutputField& f : record) {
            names << CsvField(f.name);
            values << CsvField(f.value.text);
        }
        // Formatting changes state: the first CSV call uses up the header even if the caller never
        // prints the returned text.
        if (!headerDone)
            text = names.join(u',') + u'\n';
        headerDone = true;
        text += values.join(u',') + u'\n';
        break;
    }
    }
    return text;
}

void OutputWriter::Write(const OutputRecord& record)
{
    const QByteArray bytes = Format(record).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fflush(out);
}

void OutputWriter::WriteHeader(const OutputRecord& columns)
{
    // Setting the flag below keeps the next Format call from repeating the header.
    if (format != OutputFormat::Csv || headerDone)
        return;
    QStringList names;
    for (const OutputField& f : columns)
        names << CsvField(f.name);
    const QByteArray bytes = (names.join(u',') + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fflush(out);
    headerDone = true;
}

void OutputWriter::WriteLine(const OutputRecord& record)
{
    if (format != OutputFormat::Plain) {
        Write(record);
        return;
    }
    QStringList parts;
    for (const OutputField& f : record)
        parts << f.name + QStringLiteral(": ") + f.value.text;
    const QByteArray bytes = (parts.join(QStringLiteral("  ")) + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fflush(out);
}

QString StopCodeText(int stopCode)
{
    switch (stopCode) {
    case 0: return QStringLiteral("1");
    case 1: return QStringLiteral("1.5");
    case 2: return QStringLiteral("2");
    default: return QStringLiteral("unknown code %1").arg(stopCode);
    }
}

QString ParityCodeText(int parityCode)
{
    switch (parityCode) {
    case 0: return QStringLiteral("none");
    case 1: return QStringLiteral("odd");
    case 2: return QStringLiteral("even");
    default: return QStringLiteral("unknown code %1").arg(parityCode);
    }
}

QString BaudCodeText(int baudCode)
{
    if (baudCode == 0)
        return QStringLiteral("unsupported");
    // The range check must come before the lookup, since the code may be any value read from a
    // module.
    if (baudCode < 0 || baudCode >= kBaudEntries.size())
        return QStringLiteral("unknown code %1").arg(baudCode);
    return kBaudEntries[baudCode];
}

QString UserValueText(uint16_t address, uint16_t bits)
{
    switch (address) {
    case Reg::Offset1:
    // The register holds hundredths in two's complement, so the cast must precede the division:
    // 65436 becomes -100 and prints as "-1.00".
    case Reg::Offset2: return QString::number(static_cast<int16_t>(bits) / 100.0, 'f', 2);
    case Reg::BValue1:
    case Reg::BValue2: return QString::number(static_cast<int16_t>(bits));
    case Reg::StopCode: return StopCodeText(bits);
    case Reg::ParityCode: return ParityCodeText(bits);
    case Reg::BaudCode: return BaudCodeText(bits);
    default: return QString::number(bits);
    }
}

int SetupCodeOf(const ModuleSetup& s, const QString& key)
{
    const QMap<QString, int> values = {{QStringLiteral("station"), s.station},
                                       {QStringLiteral("baud-code"), s.baudCode},
                                       {QStringLiteral("stop-code"), s.stopCode},
                                       {QStringLiteral("parity-code"), s.parityCode},
                                       {QStringLiteral("offset1"), s.offset1},
                                       {QStringLiteral("offset2"), s.offset2},
                                       {QStringLiteral("b1"), s.b1},
                                       {QStringLiteral("b2"), s.b2}};
    // A key outside this table yields 0, which cannot be told apart from a real zero.
    return values.value(key);
}

QString SetupDifferenceText(const SetupChange& change, const ModuleSetup& module, const ModuleSetup& file)
{
    // All three texts go in through one arg call, so a percent sign inside one is not taken for a
    // placeholder.
    return QStringLiteral("%1 is %2, the file says %3")
        .arg(SetupValueName(change.key), SetupKeyText(change.key, SetupCodeOf(module, change.key)),
             SetupKeyText(change.key, SetupCodeOf(file, change.key)));
}

QString SetupKeyText(const QString& key, int value)
{
    if (key == QLatin1String("stop-code"))
        return StopCodeText(value);
    if (key == QLatin1String("parity-code"))
        return ParityCodeText(value);
    return SetupValueText(key, value);
}
