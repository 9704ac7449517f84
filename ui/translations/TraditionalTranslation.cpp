/*
 * Takes the messages of a Qt .ts file to a converter from simplified to traditional Chinese and
 * back, as one block of text with a line per message. ReadTsMessages and WriteTsMessages handle
 * the XML at either end. In between, SetTermsAside swaps terms with a fixed rendering for
 * placeholder characters, JoinForConversion builds the block, SplitConverted takes it apart and
 * PutTermsBack resolves the placeholders. Translations are matched to messages, and placeholders
 * to terms, by list position alone, so neither list may be reordered between the steps.
 */
#include "TraditionalTranslation.h"

#include <QIODevice>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// Placeholders from the start of the private use area for terms, and two at its
// end for line breaks, which would otherwise split a text in the converter's block.
constexpr char16_t kFirstTermPlaceholder = 0xE000;
constexpr char16_t kLastPlaceholder = 0xF8FF;
constexpr char16_t kLineFeedPlaceholder = 0xF8FE;
constexpr char16_t kReturnPlaceholder = 0xF8FD;
// 0xF8FD - 0xE000 = 6397 terms: the last one, index 6396, gets U+F8FC, just below the two line
// break placeholders.
constexpr qsizetype kMostTerms = kReturnPlaceholder - kFirstTermPlaceholder;

QChar TermPlaceholder(qsizetype index) { return QChar(char16_t(kFirstTermPlaceholder + index)); }

} // namespace

TsReading ReadTsMessages(QIODevice& file)
{
    TsReading reading;
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        // A message is stored at its end tag, once its source and comment have been read.
        if (xml.isEndElement() && xml.name() == u"message") {
            reading.messages << message;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"TS" || name == u"context") {
            continue; // their children are read in turn
        } else if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            // A fresh message, so that a comment of the previous one does not carry over; the
            // context is the last name read.
            message = TsMessage{context, {}, {}, xml.attributes().value(QLatin1String("numerus")) == u"yes"};
        } else if (name == u"source") {
            message.source = xml.readElementText();
        } else if (name == u"comment") {
            message.comment = xml.readElementText();
        } else {
            // Skips the whole subtree, an existing translation included, so nothing nested in it
            // is taken for a message's own element.
            xml.skipCurrentElement();
        }
    }
    // Messages read before an XML error stay in the result; the error text is what marks it as
    // incomplete.
    if (xml.hasError())
        reading.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    else if (reading.messages.isEmpty())
        reading.error = QStringLiteral("no message to translate");
    return reading;
}

void WriteTsMessages(QIODevice& file, const QString& language, const QList<TsMessage>& messages,
                     const QStringList& translations)
{
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    xml.writeStartElement(QStringLiteral("TS"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    xml.writeAttribute(QStringLiteral("language"), language);
    xml.writeAttribute(QStringLiteral("sourcelanguage"), QStringLiteral("zh_CN"));
    QString context;
    bool inContext = false;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const TsMessage& m = messages[i];
        // Only neighbouring messages share a context element; a context that comes up again later
        // is opened anew. The flag covers a first message whose context is empty and so equals the
        // initial value.
        if (!inContext || m.context != context) {
            if (inContext)
                xml.writeEndElement();
            xml.writeStartElement(QStringLiteral("context"));
            xml.writeTextElement(QStringLiteral("name"), m.context);
            context = m.context;
            inContext = true;
        }
        xml.writeStartElement(QStringLiteral("message"));
        if (m.numerus)
            xml.writeAttribute(QStringLiteral("numerus"), QStringLiteral("yes"));
        xml.writeTextElement(QStringLiteral("source"), m.source);
        if (!m.comment.isEmpty())
            xml.writeTextElement(QStringLiteral("comment"), m.comment);
        // Gives an empty translation where the list is shorter than the messages.
        const QString translation = translations.value(i);
        if (m.numerus) {
            // Chinese has one plural form.
            xml.writeStartElement(QStringLiteral("translation"));
            xml.writeTextElement(QStringLiteral("numerusform"), translation);
            xml.writeEndElement();
        } else {
            xml.writeTextElement(QStringLiteral("translation"), translation);
        }
        xml.writeEndElement();
    }
    if (inContext)
        xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
}

// Reads one "simplified = traditional" pair per line. The first '=' divides, so only the right
// side may contain another, and '#' starts a comment anywhere in a line. The first bad line drops
// every pair read so far.
OverridesReading ParseOverrides(const QString& text)
{
    OverridesReading reading;
    QSet<QString> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString simplified = equals < 0 ? QString() : line.left(equals).trimmed();
        const QString traditional = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        auto fail = [&reading, n](const QString& why) {
            reading.overrides.clear();
            reading.error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return reading;
        };
        if (simplified.isEmpty() || traditional.isEmpty())
            return fail(QStringLiteral("not \"SIMPLIFIED = TRADITIONAL\""));
        if (seen.contains(simplified))
            return fail(QStringLiteral("\"%1\" is given twice").arg(simplified));
        if (UsesPlaceholderCharacters(simplified) || UsesPlaceholderCharacters(traditional))
            return fail(QStringLiteral("a character of the private use area"));
        if (reading.overrides.size() >= kMostTerms)
            return fail(QStringLiteral("too many terms"));
        seen.insert(simplified);
        reading.overrides << TermOverride{simplified, traditional};
    }
    // SetTermsAside takes the first term that matches, so longer terms must come first. The sort
    // also fixes each term's placeholder, which is its index in this list.
    std::stable_sort(
        reading.overrides.begin(), reading.overrides.end(),
        [](const TermOverride& a, const TermOverride& b) { return a.simplified.size() > b.simplified.size(); });
    return reading;
}

// With the terms AB and A, in that order, "ABAC" becomes U+E000, U+E001, C. No term may be empty:
// it would match everywhere without moving on, a case ParseOverrides rejects.
QString SetTermsAside(const QString& source, const QList<TermOverride>& overrides)
{
    // From the left, the longest term that starts at each place.
    QString result;
    result.reserve(source.size());
    for (qsizetype at = 0; at < source.size();) {
        const auto term = std::find_if(overrides.begin(), overrides.end(), [&](const TermOverride& o) {
            return QStringView(source).mid(at).startsWith(o.simplified);
        });
        if (term == overrides.end()) {
            result += source[at++];
            continue;
        }
        result += TermPlaceholder(term - overrides.begin());
        at += term->simplified.size();
    }
    return result;
}

QString PutTermsBack(const QString& converted, const QList<TermOverride>& overrides)
{
    QString result;
    result.reserve(converted.size());
    for (const QChar c : converted) {
        // Negative for characters below U+E000; those, and placeholders beyond the list such as
        // the line break ones, are copied unchanged.
        const qsizetype index = c.unicode() - kFirstTermPlaceholder;
        if (index >= 0 && index < overrides.size())
            result += overrides[index].traditional;
        else
            result += c;
    }
    return result;
}

// Each text becomes exactly one line: {"a\nb", "c"} gives a, U+F8FE, b, newline, c, newline.
QString JoinForConversion(const QStringList& texts)
{
    QStringList lines;
    lines.reserve(texts.size());
    for (QString text : texts)
        lines << text.replace(QLatin1Char('\n'), QChar(kLineFeedPlaceholder))
                     .replace(QLatin1Char('\r'), QChar(kReturnPlaceholder));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

SplitConversion SplitConverted(const QString& block, qsizetype expected)
{
    QString lines = block;
    // Removes just the one closing newline, so an empty last text still counts: "a\n\n" gives "a"
    // and "".
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    QStringList texts = lines.split(QLatin1Char('\n'));
    // A line lost or added would shift every later translation onto the wrong message, so nothing
    // is returned but the error.
    if (texts.size() != expected)
        return {{}, QStringLiteral("the converter gave back %1 lines for %2 texts").arg(texts.size()).arg(expected)};
    for (QString& text : texts)
        text.replace(QChar(kLineFeedPlaceholder), QLatin1Char('\n'))
            .replace(QChar(kReturnPlaceholder), QLatin1Char('\r'));
    return {texts, {}};
}

// Covers the whole range U+E000 to U+F8FF, since such a character in a text could be mistaken for
// a placeholder by PutTermsBack or SplitConverted.
bool UsesPlaceholderCharacters(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= kFirstTermPlaceholder && c.unicode() <= kLastPlaceholder; });
}
