#include "TemperatureRow.h"

#include "CsvField.h"

QStringList TemperatureHeader(const TemperatureColumns& columns)
{
    QStringList header = {QStringLiteral("time")};
    if (columns.station)
        header << QStringLiteral("station");
    header << QStringLiteral("ch1") << QStringLiteral("ch2");
    if (columns.resistances)
        header << QStringLiteral("res1") << QStringLiteral("res2");
    if (columns.moduleTemperature)
        header << QStringLiteral("module_temp");
    header << QStringLiteral("error");
    return header;
}

QString TemperatureTimeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

QString TemperatureRowText(const TemperatureSample& sample, const TemperatureColumns& columns)
{
    QStringList fields = {TemperatureTimeText(sample.time)};
    if (columns.station)
        fields << QString::number(sample.station);
    fields << CsvField(sample.ch1) << CsvField(sample.ch2);
    if (columns.resistances)
        fields << CsvField(sample.res1) << CsvField(sample.res2);
    if (columns.moduleTemperature)
        fields << CsvField(sample.moduleTemperature);
    fields << CsvField(sample.error);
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

    file.seek(0);
    const QByteArray firstLine = file.readLine(4096);
    if (firstLine != header) {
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
    const qint64 before = file.size();
    const qint64 written = file.write(bytes);
    if (written == bytes.size())
        return true;
    error = QStringLiteral("The file %1 took no more rows: %2.").arg(file.fileName(), file.errorString());
    if (written > 0 || file.size() > before)
        file.resize(before); // no half line stays behind
    return false;
}
