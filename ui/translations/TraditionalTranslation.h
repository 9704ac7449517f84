#pragma once
// The Traditional Chinese (Taiwan) translation is made at build time from the
// texts as written in the code, which are Simplified Chinese: OpenCC converts
// each text (its s2twp configuration, which also takes Taiwan's words), and a
// short list of terms kept beside the translations says what Taiwan's usage in
// this trade calls differently. Those terms are set aside before the conversion
// and put back after it, so OpenCC never sees, splits or changes them.
//
// Here: reading the texts from a Qt Linguist file, the terms list, and writing
// the translated Linguist file that lrelease turns into the program's .qm.

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// One text to translate, as lupdate found it.
struct TsMessage
{
    QString context;
    QString source;
    QString comment; // the disambiguation, part of the text's key
    bool numerus = false;

    bool operator==(const TsMessage&) const = default;
};

// The messages of a Linguist file; an error text instead when it cannot be read.
struct TsReading
{
    QList<TsMessage> messages;
    QString error;
};
TsReading ReadTsMessages(QIODevice& file);

// Writes a Linguist file for language with one translation for each message.
void WriteTsMessages(QIODevice& file, const QString& language, const QList<TsMessage>& messages,
                     const QStringList& translations);

// "串口 = 序列埠   # why" : a Simplified term and what stands for it in Taiwan.
struct TermOverride
{
    QString simplified;
    QString traditional;

    bool operator==(const TermOverride&) const = default;
};

struct OverridesReading
{
    QList<TermOverride> overrides; // longest term first, so the longest one matches
    QString error;
};
// Lines of "SIMPLIFIED = TRADITIONAL", each with an optional "# comment"; blank
// lines and lines starting with '#' are left out. A term given twice is an error.
OverridesReading ParseOverrides(const QString& text);

// Replaces each overridden term in a source text by a placeholder the converter
// leaves alone (a character of Unicode's private use area), and back.
QString SetTermsAside(const QString& source, const QList<TermOverride>& overrides);
QString PutTermsBack(const QString& converted, const QList<TermOverride>& overrides);

// All texts as one block for the converter, a line each (their own line breaks
// kept as placeholders), and the converted block split back into texts. An
// error text when the converter gave back another number of lines.
QString JoinForConversion(const QStringList& texts);
struct SplitConversion
{
    QStringList texts;
    QString error;
};
SplitConversion SplitConverted(const QString& block, qsizetype expected);

// Whether a text holds a character the placeholders would be mistaken for.
bool UsesPlaceholderCharacters(const QString& text);
