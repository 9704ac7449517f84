// The temperature log's append path: a file that is there already (arbitrary
// bytes, or the right header and arbitrary rows), then one sample with arbitrary
// texts, as NUL-separated parts. Never crashes; a file with other columns is
// refused and left as it was; otherwise the file keeps every byte it had, a cut
// last line is ended, a new file gets the header, and the row is added whole and
// ends the file with a line break.
#include "FuzzInput.h"
#include "TemperatureRow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first piece: flags (columns; whether the old file starts with the right header) and
    // the time; then the old file's rest and the sample's texts.
    const QList<QByteArray> parts = FuzzPieces(data, size, 8);
    const QByteArray flags = parts[0].leftJustified(9, '\0');
    TemperatureColumns columns;
    columns.resistances = flags[0] & 1;
    columns.moduleTemperature = flags[0] & 2;
    const bool withHeader = flags[0] & 4;
    qint64 ms = 0;
    for (int i = 1; i < 9; ++i)
        ms = (ms << 8) | static_cast<uint8_t>(flags[i]);

    const QByteArray header = TemperatureHeader(columns).join(u',').toUtf8() + '\n';
    const QByteArray old = (withHeader ? header : QByteArray()) + parts[1];
    TemperatureSample sample;
    sample.time = QDateTime::fromMSecsSinceEpoch(ms % (400LL * 365 * 24 * 3600 * 1000), QTimeZone::utc());
    sample.ch1 = QString::fromUtf8(parts[2]);
    sample.ch2 = QString::fromUtf8(parts[3]);
    sample.res1 = QString::fromUtf8(parts[4]);
    sample.res2 = QString::fromUtf8(parts[5]);
    sample.moduleTemperature = QString::fromUtf8(parts[6]);
    sample.error = QString::fromUtf8(parts[7]);

    static QTemporaryDir folder =
        FuzzFolderTemplate().isEmpty() ? QTemporaryDir() : QTemporaryDir(FuzzFolderTemplate());
    if (!folder.isValid())
        std::abort();
    const QString path = folder.filePath(QStringLiteral("log.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(old);
    }

    bool opened = false;
    {
        TemperatureRowWriter writer;
        opened = writer.Open(path, columns);
        if (opened && !writer.Append(sample))
            std::abort();
        if (!opened && writer.ErrorString().isEmpty())
            std::abort();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray now = file.readAll();
    if (!opened) {
        if (now != old || old.isEmpty() || old.startsWith(header))
            std::abort();
        return 0;
    }
    QByteArray expected = old.isEmpty() ? header : old;
    if (!expected.endsWith('\n'))
        expected += '\n';
    expected += TemperatureRowText(sample, columns).toUtf8();
    if (now != expected || !now.endsWith('\n'))
        std::abort();
    return 0;
}
