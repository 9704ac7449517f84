// zrv7716-traditional-ts: makes the Traditional Chinese (Taiwan) Linguist file
// at build time (TraditionalTranslation.h says how).
//   zrv7716-traditional-ts OPENCC SOURCES_TS OVERRIDES OUT_TS
// SOURCES_TS holds the texts as lupdate found them; OPENCC is the converter's
// command, run once on all texts with its s2twp configuration.
#include "TraditionalTranslation.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <cstdio>

namespace {

// Returns 1 so a caller can report and leave main in one statement; a wrong argument count gives 2
// instead.
int Fail(const QString& what)
{
    std::fprintf(stderr, "zrv7716-traditional-ts: %s\n", qPrintable(what));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Five, because arguments[0] is the program itself: four operands follow it.
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: zrv7716-traditional-ts OPENCC SOURCES_TS OVERRIDES OUT_TS\n");
        return 2;
    }
    const QString &opencc = arguments[1], &sourcesPath = arguments[2], &overridesPath = arguments[3],
                  &outPath = arguments[4];

    QFile sourcesFile(sourcesPath);
    if (!sourcesFile.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(sourcesPath));
    const TsReading sources = ReadTsMessages(sourcesFile);
    if (!sources.error.isEmpty())
        return Fail(QStringLiteral("%1: %2").arg(sourcesPath, sources.error));

    QFile overridesFile(overridesPath);
    if (!overridesFile.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(overridesPath));
    const OverridesReading overrides = ParseOverrides(QString::fromUtf8(overridesFile.readAll()));
    if (!overrides.error.isEmpty())
        return Fail(QStringLiteral("%1: %2").arg(overridesPath, overrides.error));

    QStringList setAside;
    for (const TsMessage& m : sources.messages) {
        // Checked before any term is set aside: afterwards such a character could not be told from
        // a placeholder, and PutTermsBack could turn it into a term.
        if (UsesPlaceholderCharacters(m.source))
            return Fail(QStringLiteral("a text holds a character of the private use area: %1").arg(m.source));
        // One entry for each message, in the same order; from here on the position alone ties a
        // text to its message.
        setAside << SetTermsAside(m.source, overrides.overrides);
    }

    QProcess converter;
    converter.start(opencc, {QStringLiteral("-c"), QStringLiteral("s2twp.json")});
    if (!converter.waitForStarted())
        return Fail(QStringLiteral("cannot run %1: %2").arg(opencc, converter.errorString()));
    converter.write(JoinForConversion(setAside).toUtf8());
    // Closing the channel gives the converter its end of input once the buffered block is written.
    converter.closeWriteChannel();
    // The wait is at most 60 seconds, and comes first because exit status and code mean something
    // only after the process has ended.
    if (!converter.waitForFinished(60000) || converter.exitStatus() != QProcess::NormalExit ||
        converter.exitCode() != 0)
        return Fail(
            QStringLiteral("%1 failed: %2").arg(opencc, QString::fromLocal8Bit(converter.readAllStandardError())));
    // With 3 messages, 3 texts must come back; another number would pair translations with the
    // wrong messages.
    const SplitConversion converted =
        SplitConverted(QString::fromUtf8(converter.readAllStandardOutput()), setAside.size());
    if (!converted.error.isEmpty())
        return Fail(converted.error);

    QStringList translations;
    // Needs the same list that SetTermsAside was given, in the same order.
    for (const QString& text : converted.texts)
        translations << PutTermsBack(text, overrides.overrides);

    // QSaveFile writes to a temporary file and replaces outPath only in commit(), so a failure
    // before that leaves an earlier output as it was.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write %1").arg(outPath));
    // Takes the messages as read, not the set-aside texts, since the source is part of the key.
    WriteTsMessages(out, QStringLiteral("zh_TW"), sources.messages, translations);
    if (!out.commit())
        return Fail(QStringLiteral("cannot write %1").arg(outPath));
    return 0;
}
