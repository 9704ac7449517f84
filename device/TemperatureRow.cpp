/*
 * Builds the header and rows of the log from one choice of columns and appends them to a file.
 * Header and row fields are put together by two functions that test the same flags in the same
 * order, so a new column must go into both at the same place. The writer has to be opened before
 * rows are appended: Open fixes the columns that Append uses later. Both write through WriteWhole,
 * and a failure leaves its reason in the shared error text.
 */
#include "TemperatureRow.h"

#include "CsvField.h"
#include "ValueNames.h"

namespace {

// Only these names differ between the present header and the earlier one, so HeaderOf can serve
// both and keep their order alike.
struct ColumnNames
{
    QString temperature1, temperature2, moduleTemperature;
};

QStringList HeaderOf(const TemperatureColumns& columns, const ColumnNames& names)
{
    QStringList header = {QStringLiteral("time")};
    if (columns.station)
        header << QStringLiteral("station");
    header << names.temperature1 << names.temperature2;
    if (columns.resistances)
        header << ResistanceName(1) << ResistanceName(2);
    if (columns.moduleTemperature)
        header << names.moduleTemperature;
    header << QStringLiteral("error");
    return header;
}

// The header of logs written before the values had one name everywhere.
QByteArray EarlierHeader(const TemperatureColumns& columns)
{
    return HeaderOf(columns, {QStringLiteral("ch1"), QStringLiteral("ch2"), QStringLiteral("module_temp")})
               .join(u',')
               .toUtf8() +
           '\n';
}

} // namespace

QStringList TemperatureHeader(const TemperatureColumns& columns)
{
    return HeaderOf(columns, {TemperatureName(1), TemperatureName(2), ModuleTemperatureName()});
}

QStringList TemperatureRowFields(const TemperatureSample& sample, const TemperatureColumns& columns)
{
    QStringList fields = {TemperatureTimeText(sample.time)};
    if (columns.station)
        fields << QString::number(sample.station);
    fields << sample.ch1 << sample.ch2;
    if (columns.resistances)
        fields << sample.res1 << sample.res2;
    if (columns.moduleTemperature)
        fields << sample.moduleTemperature;
    fields << sample.error;
    return fields;
}

// Converting to UTC first keeps the times from jumping back when daylight saving ends.
QString TemperatureTimeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

QString TemperatureRowText(const TemperatureSample& sample, const TemperatureColumns& columns)
{
    QStringList fields;
    for (const QString& f : TemperatureRowFields(sample, columns))
        fields << CsvField(f);
    return fields.join(u',') + u'\n';
}

bool TemperatureRowWriter::Open(const QString& path, const TemperatureColumns& wanted)
{
    columns = wanted;
    file.setFileName(path);
    // Unbuffered: every row goes to the system in the one write() that Append makes.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        error = QStringLiteral("The file %1 cannot be opened for writing: %2.").arg(path, file.errorString());
        return false;
    }
    const QByteArray header = TemperatureHeader(columns).join(u',').toUtf8() + '\n';
    if (file.size() == 0)
        return WriteWhole(header);

    // The seek is for reading only: in Append mode writes still go to the end of the file.
    file.seek(0);
    // The line break stays in what is read, so a header cut off before its end does not match and
    // the file is refused.
    const QByteArray firstLine = file.readLine(4096);
    if (firstLine != header && firstLine != EarlierHeader(columns)) {
        error = QStringLiteral("The file %1 holds other columns than %2; choose another file.")
                    .arg(path, QString::fromUtf8(header.trimmed()));
        file.close();
        return false;
    }
    file.seek(file.size() - 1);
    char last = 0;
    if (file.getChar(&last) && last != '\n')
        return WriteWhole("\n");
    return true;
}

bool TemperatureRowWriter::Append(const TemperatureSample& sample)
{
    return WriteWhole(TemperatureRowText(sample, columns).toUtf8());
}

bool TemperatureRowWriter::WriteWhole(const QByteArray& bytes)
{
    if (!file.isOpen()) {
        error = QStringLiteral("The log file is not open.");
        return false;
    }
    // The point to cut back to: if 40 of 60 bytes are taken at size 1000, the file shrinks from
    // 1040 to 1000 again. The size is compared as well, for a write that reports failure after the
    // file has grown.
    const qint64 before = file.size();
    const qint64 written = file.write(bytes);
    if (written == bytes.size())
        return true;
    error = QStringLiteral("The file %1 took no more rows: %2.").arg(file.fileName(), file.errorString());
    if (written > 0 || file.size() > before)
        file.resize(before); // no half line stays behind
    return false;
}
