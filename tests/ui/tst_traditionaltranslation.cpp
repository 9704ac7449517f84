// The Traditional Chinese translation made at build time: the terms list, the
// placeholders that keep Taiwan's terms away from the converter, the Linguist
// files read and written, the build tool on a stand-in converter, and what the
// build made: a translation for every text, with the terms in it.

#include "LanguageSwitcher.h"
#include "TraditionalTranslation.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// Lets a list of terms be a column of test data, which QTest stores and fetches by its metatype.
// It has to stand outside the namespaces and ahead of the first addColumn that uses it.
Q_DECLARE_METATYPE(QList<TermOverride>)

namespace {

// Drops the parse error. A mistake in the text gives an empty list, which shows up in the caller
// as terms that were not replaced.
QList<TermOverride> Terms(const QString& text)
{
    const OverridesReading reading = ParseOverrides(text);
    return reading.overrides;
}

// A file that will not open is reported through the same error field as one that will not parse,
// so callers check only that field.
TsReading ReadTs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot read ") + path};
    return ReadTsMessages(file);
}

// The translations of a Linguist file written by WriteTsMessages, in order.
QStringList Translations(const QString& path)
{
    // Gives one string for each message, plural or not, so that entry i belongs to messages[i] of
    // ReadTsMessages on the same file. The tests on the built translation pair the two lists this
    // way.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QStringList translations;
    bool numerus = false;
    // The loop also ends at an XML error, which leaves the list short; callers notice by comparing
    // it, or its size, with what they expect.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Set anew at every message. A plural message's translation element holds child elements,
        // on which readElementText would raise an error, so it is passed over and the text is
        // taken from the numerusform inside it.
        if (xml.name() == u"message")
            numerus = xml.attributes().value(QLatin1String("numerus")) == u"yes";
        else if (xml.name() == u"translation" && !numerus)
            translations << xml.readElementText();
        else if (xml.name() == u"numerusform")
            translations << xml.readElementText(); // Chinese has one form
    }
    return translations;
}

} // namespace

// The tests climb from the pieces to the whole. A text has its terms replaced by placeholders,
// travels to the converter as one line of a block, is split off again and gets its Traditional
// terms put back; the first tests check these steps and the file format one by one. The next two
// run the tool as a process with small scripts as its converter, and the last ones read the files
// of the real build. No test leaves anything for another, as each makes its own files in a
// temporary folder.
class TraditionalTranslationTest : public QObject
{
    Q_OBJECT
private slots:
    void parseOverrides_data();
    void parseOverrides();
    void termsSetAsideAndPutBack_data();
    void termsSetAsideAndPutBack();
    void textsTravelAsOneBlock();
    void linguistFileWrittenAndReadBack();
    void toolConvertsEveryText();
    void toolFailsWithoutOutput();
    void builtTranslationCoversEveryText();
    void builtTranslationTakesTheTerms();
    void chineseTextsTakeChinesePunctuation();
};

void TraditionalTranslationTest::parseOverrides_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<TermOverride>>("expected");
    QTest::addColumn<QString>("error"); // how the error starts; "" none
    QTest::newRow("comments and blank lines") << "# Taiwan's terms\n\n串口 = 序列埠   # why\n  \n"
                                              << QList<TermOverride>{{"串口", "序列埠"}} << "";
    // 无校验 has three characters and comes first; 校验 and 串口 have two each and keep the order they
    // were written in.
    QTest::newRow("longest first, else as written")
        << "校验 = 同位\n串口 = 序列埠\n无校验 = 無同位\n"
        << QList<TermOverride>{{"无校验", "無同位"}, {"校验", "同位"}, {"串口", "序列埠"}} << "";
    QTest::newRow("one character") << "“ = 「" << QList<TermOverride>{{"“", "「"}} << "";
    QTest::newRow("no equals sign") << "校验 = 同位\n串口 序列埠" << QList<TermOverride>{} << "line 2:";
    // The # starts a comment, so nothing is left to the right of the equals sign.
    QTest::newRow("nothing on one side") << "串口 =   # none" << QList<TermOverride>{} << "line 1:";
    // The error names the line of the second entry, not the first.
    QTest::newRow("a term twice") << "串口 = 序列埠\n串口 = 串列埠" << QList<TermOverride>{} << "line 2:";
    QTest::newRow("a placeholder character") << "串口 = \uE000" << QList<TermOverride>{} << "line 1:";
}

void TraditionalTranslationTest::parseOverrides()
{
    QFETCH(QString, text);
    QFETCH(QList<TermOverride>, expected);
    QFETCH(QString, error);
    const OverridesReading reading = ParseOverrides(text);
    QCOMPARE(reading.overrides, expected);
    // Only the start of the error is compared, so its wording after the line number is free to
    // change.
    QVERIFY2(error.isEmpty() ? reading.error.isEmpty() : reading.error.startsWith(error), qPrintable(reading.error));
}

void TraditionalTranslationTest::termsSetAsideAndPutBack_data()
{
    QTest::addColumn<QString>("source");
    // With no converter between the two steps, characters outside the terms stay Simplified: 未打开
    // comes back as it went in, and only 串口 becomes 序列埠.
    QTest::addColumn<QString>("back"); // with the placeholders put back, the converter left out
    QTest::newRow("no term") << "读取CH1"
                             << "读取CH1";
    QTest::newRow("a term") << "串口未打开!"
                            << "序列埠未打开!";
    // 串口库 has to match before 串口 does; otherwise the result would be 序列埠库, with the last character
    // left over.
    QTest::newRow("the longest term that starts there") << "串口库和串口"
                                                        << "序列埠函式庫和序列埠";
    QTest::newRow("a shorter term inside a longer one") << "无校验, 校验"
                                                        << "無同位, 同位";
    QTest::newRow("terms side by side") << "“串口”"
                                        << "「序列埠」";
    QTest::newRow("empty") << ""
                           << "";
}

void TraditionalTranslationTest::termsSetAsideAndPutBack()
{
    QFETCH(QString, source);
    QFETCH(QString, back);
    // 串口 is written before 串口库 and 校验 before 无校验 on purpose: the rows on longer terms pass only
    // because ParseOverrides puts the longest first.
    const QList<TermOverride> terms = Terms("串口 = 序列埠\n串口库 = 序列埠函式庫\n校验 = 同位\n无校验 = 無同位\n"
                                            "“ = 「\n” = 」\n");
    const QString aside = SetTermsAside(source, terms);
    // What the converter sees holds none of the terms.
    for (const TermOverride& term : terms)
        QVERIFY2(!aside.contains(term.simplified), qPrintable(term.simplified));
    QCOMPARE(PutTermsBack(aside, terms), back);
}

void TraditionalTranslationTest::textsTravelAsOneBlock()
{
    // Awkward cases for a format of one line per text: a line break inside a text, a carriage
    // return at its end, an empty text, and spaces at both ends.
    const QStringList texts{"第一行\n第二行", "Windows 的行\r\n", "", "  前后空格 ", "最后"};
    const QString block = JoinForConversion(texts);
    // Five texts give exactly five line breaks. Those inside the texts must therefore travel as
    // something else, and the empty text still takes a line of its own.
    QCOMPARE(block.count(QLatin1Char('\n')), texts.size());
    // The expected number of texts is passed in because the block alone cannot show that a line
    // went missing on the way.
    const SplitConversion back = SplitConverted(block, texts.size());
    QCOMPARE(back.error, QString());
    QCOMPARE(back.texts, texts);
    // A converter that lost or added a line is caught.
    QVERIFY(!SplitConverted(block, texts.size() + 1).error.isEmpty());
    QVERIFY(!SplitConverted(block + QStringLiteral("多余\n"), texts.size()).error.isEmpty());
}

void TraditionalTranslationTest::linguistFileWrittenAndReadBack()
{
    // frmMain comes back after Layout, and the last source holds markup, an entity written out,
    // quotes and a line break. The messages must return in this very order, with "&amp;" neither
    // unescaped nor escaped twice.
    const QList<TsMessage> messages{
        {"frmMain", "串口", "", false},
        {"frmMain", "找到 %n 个模块", "", true},
        {"Layout", "校验", "the parity", false},
        {"frmMain", "<b>&amp; \"引号\"</b>\n两行", "", false},
    };
    const QStringList translations{"序列埠", "找到 %n 個模組", "同位", "<b>&amp; 「引號」</b>\n兩行"};
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    WriteTsMessages(file, "zh_TW", messages, translations);
    QVERIFY(file.data().contains("language=\"zh_TW\""));
    // Writing leaves the position at the end of the buffer, where a reader would find nothing.
    file.seek(0);
    const TsReading reading = ReadTsMessages(file);
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.messages, messages);

    // Translations takes a path, so the same bytes go through a real file. It is closed first, so
    // that all of them are on disk when it is opened again.
    QTemporaryDir dir;
    QFile written(dir.filePath("out.ts"));
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(file.data());
    written.close();
    QCOMPARE(Translations(written.fileName()), translations);

    // The file stops inside a message: this has to be an error and not a short list of messages.
    QBuffer broken;
    broken.setData("<TS><context><name>x</name><message>");
    broken.open(QIODevice::ReadOnly);
    QVERIFY(!ReadTsMessages(broken).error.isEmpty());
}

namespace {

// A stand-in for OpenCC that converts one character, whatever it is asked.
QString StandInConverter(const QTemporaryDir& dir, const QByteArray& script)
{
    // The name is fixed, so a second converter in the same folder replaces the first, and each has
    // to be run before the next is made. The scripts read standard input, write standard output
    // and ignore their arguments.
    const QString path = dir.filePath(QStringLiteral("converter"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + script + "\n");
    // Without the execute permission the script could not be started as a program.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

int RunTool(const QStringList& arguments, QString* errors = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral(ZRV_TRADITIONAL_TOOL), arguments);
    // False both when the tool never started and when it ran past 30 seconds. With a crash also
    // giving -1 below, 0 can only mean that the tool ended by itself and reported success.
    if (!tool.waitForFinished(30000))
        return -1;
    if (errors)
        *errors = QString::fromLocal8Bit(tool.readAllStandardError());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// True only if every byte was taken. The file is closed on return, so the tool can read it
// straight away.
bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Three messages with nothing translated yet: a plain one, a plural one with a line break in its
// source, and one in a second context with a comment.
const QByteArray kSourcesTs = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>frmMain</name>
    <message>
        <source>打开串口</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>打开 %n 个
串口</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Layout</name>
    <message>
        <source>串口号</source>
        <comment>a column</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
)";

} // namespace

void TraditionalTranslationTest::toolConvertsEveryText()
{
    QTemporaryDir dir;
    // Knows only 开 and 个. In the results below, 開 and 個 therefore come from the converter, 序列埠
    // from the terms list, and 号 stays as it is because neither covers it.
    const QString converter = StandInConverter(dir, "exec sed 's/开/開/g; s/个/個/g'");
    QVERIFY(WriteFile(dir.filePath("sources.ts"), kSourcesTs));
    QVERIFY(WriteFile(dir.filePath("terms.txt"), "串口 = 序列埠\n"));
    QString errors;
    QCOMPARE(
        RunTool({converter, dir.filePath("sources.ts"), dir.filePath("terms.txt"), dir.filePath("out.ts")}, &errors),
        0);
    QCOMPARE(errors, QString());
    const TsReading out = ReadTs(dir.filePath("out.ts"));
    QCOMPARE(out.error, QString());
    // Context, source, comment and the plural mark must pass through the tool unchanged, as the
    // program looks a translation up by them.
    QCOMPARE(out.messages, ReadTs(dir.filePath("sources.ts")).messages);
    QCOMPARE(Translations(dir.filePath("out.ts")), QStringList({"打開序列埠", "打開 %n 個\n序列埠", "序列埠号"}));
}

void TraditionalTranslationTest::toolFailsWithoutOutput()
{
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("sources.ts"), kSourcesTs));
    QVERIFY(WriteFile(dir.filePath("terms.txt"), "串口 = 序列埠\n"));
    // All four runs name the same output, so the one check at the end covers each of them.
    const QString out = dir.filePath("out.ts");
    // A converter that fails, one that loses a line, a bad terms list, no converter at all.
    const QString failing = StandInConverter(dir, "echo broken >&2; exit 3");
    QVERIFY(RunTool({failing, dir.filePath("sources.ts"), dir.filePath("terms.txt"), out}) != 0);
    // Gives back one line where the file has three messages.
    const QString losing = StandInConverter(dir, "exec head -n 1");
    QVERIFY(RunTool({losing, dir.filePath("sources.ts"), dir.filePath("terms.txt"), out}) != 0);
    // The line has no equals sign. The converter used with it copies its input faithfully, so the
    // terms list is the only thing that can make this run fail.
    QVERIFY(WriteFile(dir.filePath("bad.txt"), "串口\n"));
    QVERIFY(RunTool({StandInConverter(dir, "exec cat"), dir.filePath("sources.ts"), dir.filePath("bad.txt"), out}) !=
            0);
    QVERIFY(RunTool({dir.filePath("nowhere"), dir.filePath("sources.ts"), dir.filePath("terms.txt"), out}) != 0);
    QVERIFY(!QFile::exists(out));
}

void TraditionalTranslationTest::builtTranslationCoversEveryText()
{
    if (QStringLiteral(ZRV_TRADITIONAL_TS).isEmpty())
        QSKIP("built without OpenCC: no Traditional Chinese translation");
    // Every text the English translation lists (the texts as written) has a Traditional one.
    const TsReading english = ReadTs(QStringLiteral(ZRV_ENGLISH_TS));
    const TsReading traditional = ReadTs(QStringLiteral(ZRV_TRADITIONAL_TS));
    QCOMPARE(english.error, QString());
    QCOMPARE(traditional.error, QString());
    // Read separately from the messages and joined to them by index below, hence the check on the
    // sizes first.
    const QStringList translations = Translations(QStringLiteral(ZRV_TRADITIONAL_TS));
    QCOMPARE(translations.size(), traditional.messages.size());
    for (const TsMessage& m : english.messages)
        QVERIFY2(traditional.messages.contains(m), qPrintable(m.context + QStringLiteral(": ") + m.source));

    // And the program carries it: what its translator gives is the file's translation.
    QTranslator translator;
    QVERIFY(translator.load(kTraditionalTranslation));
    for (qsizetype i = 0; i < traditional.messages.size(); ++i) {
        const TsMessage& m = traditional.messages[i];
        const QString& translation = translations[i];
        QVERIFY2(!translation.trimmed().isEmpty(), qPrintable(m.source));
        // A placeholder still in the text would mean that a term was set aside and never put back.
        QVERIFY2(!UsesPlaceholderCharacters(translation), qPrintable(m.source));
        const QByteArray context = m.context.toUtf8(), source = m.source.toUtf8(), comment = m.comment.toUtf8();
        // An empty comment is passed as null, meaning no comment. The count of 1 picks the single
        // plural form; the translator itself leaves %n in the text, so the result can be compared
        // with the file as it is.
        const QString given = translator.translate(context.constData(), source.constData(),
                                                   m.comment.isEmpty() ? nullptr : comment.constData(), 1);
        QCOMPARE(given, translation);
    }
}

void TraditionalTranslationTest::builtTranslationTakesTheTerms()
{
    if (QStringLiteral(ZRV_TRADITIONAL_TS).isEmpty())
        QSKIP("built without OpenCC: no Traditional Chinese translation");
    QFile overridesFile(QStringLiteral(ZRV_OVERRIDES));
    QVERIFY(overridesFile.open(QIODevice::ReadOnly));
    const OverridesReading overrides = ParseOverrides(QString::fromUtf8(overridesFile.readAll()));
    QCOMPARE(overrides.error, QString());
    const TsReading traditional = ReadTs(QStringLiteral(ZRV_TRADITIONAL_TS));
    const QStringList translations = Translations(QStringLiteral(ZRV_TRADITIONAL_TS));
    QCOMPARE(translations.size(), traditional.messages.size());
    // A text with a term says it as the list does (a longer term's form holds the
    // shorter one's, as 無同位 holds 同位); every term is used somewhere.
    for (const TermOverride& term : overrides.overrides) {
        // Counted so that an entry matching no text, through a typing mistake or because the text
        // has gone, fails the test instead of lingering in the list.
        int uses = 0;
        for (qsizetype i = 0; i < traditional.messages.size(); ++i) {
            if (!traditional.messages[i].source.contains(term.simplified))
                continue;
            ++uses;
            // This also holds for a short term found inside a longer one, so a new long term whose
            // Traditional form lacks the short one's form would fail here.
            QVERIFY2(translations[i].contains(term.traditional),
                     qPrintable(term.simplified + QStringLiteral(" in ") + translations[i]));
        }
        QVERIFY2(uses > 0, qPrintable(term.simplified + QStringLiteral(" is in no text")));
    }
    // What OpenCC alone would say, and the list mends, is gone.
    for (const QString& text : translations)
        for (const char* unwanted : {"串列埠", "引數", "許可權", "程式碼"})
            QVERIFY2(!text.contains(QString::fromUtf8(unwanted)), qPrintable(text));
}

// A colon or comma after Chinese words is the full-width one (："9600，无校验"),
// except in the main window's monitor and search lines, which are written as the
// window has always written them, and in an address's or an ID's own notation.
void TraditionalTranslationTest::chineseTextsTakeChinesePunctuation()
{
    // The English file serves here for its sources, which are the Chinese texts as written. This
    // test thus needs no Traditional translation and is not skipped without one.
    const TsReading english = ReadTs(QStringLiteral(ZRV_ENGLISH_TS));
    QCOMPARE(english.error, QString());
    // Compared with the whole source, trailing space included, so a longer text that merely starts
    // with one of these is still checked.
    const QStringList kept{"发送: ", "接收: ", "开始检测: ", "完成检测: ", "收到: "};
    // 主机:端口 is tcp://HOST:PORT, 厂商:产品 is a USB VID:PID.
    static const QRegularExpression notation(QStringLiteral("主机:端口|厂商:产品"));
    // One character of Chinese punctuation, an ideograph, a full-width form or a curly quote,
    // directly followed by an ASCII colon or comma. "串口: " matches; "CH1: " does not, as its colon
    // follows a digit.
    static const QRegularExpression asciiAfterChinese(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}\\x{201c}\\x{201d}][:,]"));
    QVERIFY(asciiAfterChinese.isValid());
    QStringList offending;
    for (const TsMessage& m : english.messages) {
        if (kept.contains(m.source))
            continue;
        // Works on a copy, because remove changes the string in place. Only the notation is cut
        // out, so another ASCII colon in the same text is still found.
        if (QString(m.source).remove(notation).contains(asciiAfterChinese))
            offending << m.source;
    }
    // Compared after the loop, so one offending text does not keep the rest from being looked at.
    QCOMPARE(offending, QStringList());
}

// The moc file follows the class, which is defined in this source file and has no header for moc
// to read.
QTEST_MAIN(TraditionalTranslationTest)
#include "tst_traditionaltranslation.moc"
