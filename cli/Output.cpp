#include "Output.h"

#include "CsvField.h"

#include <QJsonDocument>
#include <QJsonObject>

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
            if (f.jsonNull)
                v = QJsonValue(QJsonValue::Null);
            else if (f.value.flag)
                v = *f.value.flag;
            else if (f.value.number)
                v = *f.value.number;
            else
                v = f.value.text;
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
