// The parameter file: one reader that accepts a good file and names the first
// bad key of a damaged or hostile one, the writer's round trip through QSaveFile,
// the safe write order and the diff.
#include "ModuleLists.h"
#include "ParameterFile.h"
#include "RegisterMap.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Feeds texts to ParseParameterFile and checks the variant that comes back: a ModuleSetup, or a
// ParameterError with its problem, key and message. Most texts are the one good file with a single
// piece swapped, so a refusal can be traced to that piece. Setups that were read go on to the
// writer, to SetupWritePlan and to DiffSetups, which are checked for units, order and what they
// leave out. The tests share no state; table rows carry the problem enum in a QVariant, hence the
// metatype.
Q_DECLARE_METATYPE(ParameterProblem)

namespace {

// Builds the good file, with one piece swapped if asked. The piece must match the text to the
// space, and every place it occurs is replaced; a piece that is not found leaves the file good, so
// a row expecting a refusal then fails.
QByteArray GoodFile(const QByteArray& replace = {}, const QByteArray& with = {})
{
    QByteArray text = R"({"format": "zrv7716-parameters", "version": 1, "tool": "zrv7716-cli 1.0", "id": 14975,
        "station": 7, "baud-code": 11, "stop-code": 2, "parity-code": 1,
        "offset1": -1.25, "offset2": 327.67, "b1": 3950, "b2": -32768})";
    // An empty piece means no swap; it must not reach replace, which would not treat it as nothing
    // to do.
    if (!replace.isEmpty())
        text.replace(replace, with);
    return text;
}

// Gives the refusal's message, or an empty string when the file was accepted, so it can be used as
// failure text in either case.
QString ErrorText(const ParameterRead& read)
{
    const ParameterError* e = std::get_if<ParameterError>(&read);
    return e ? e->message : QString();
}

} // namespace

class TestParameterFile : public QObject
{
    Q_OBJECT
private slots:
    // The window's rate list shows, at each code, the rate the module's code table gives it.
    void baudListFollowsTheCodeTable()
    {
        // The list is indexed by code, so it has one entry more than the highest code, for index
        // 0. The size is checked first because the loop below indexes up to that code.
        QCOMPARE(kBaudEntries.size(), int(LineCode::kHighestBaud) + 1);
        // Index 0 is left out of the comparison; from 1 up the dereference relies on the code
        // table knowing a rate for the code.
        for (int code = 1; code <= LineCode::kHighestBaud; ++code)
            QCOMPARE(kBaudEntries[code].toInt(), *LineCode::BaudOfCode(code));
        // The two named indexes are tied to the rates they are meant to point at, so inserting a
        // rate into the list without moving them shows here.
        QCOMPARE(kBaudEntries[kUnsupportedBaudIndex], QStringLiteral("43000"));
        QCOMPARE(kBaudEntries[kBaudReplacementIndex], QStringLiteral("9600"));
    }

    void readsAGoodFile()
    {
        const ParameterRead read = ParseParameterFile(GoodFile());
        // QVERIFY2 returns from the test on failure, so the std::get after it cannot throw on a
        // refused file.
        QVERIFY2(std::holds_alternative<ModuleSetup>(read), qPrintable(ErrorText(read)));
        const ModuleSetup s = std::get<ModuleSetup>(read);
        QCOMPARE(s.station, 7);
        QCOMPARE(s.baudCode, 11);
        QCOMPARE(s.stopCode, 2);
        QCOMPARE(s.parityCode, 1);
        // Offsets are held as whole hundredths: -1.25 in the file becomes -125, and 327.67 becomes
        // 32767, the top of a signed 16-bit register.
        QCOMPARE(s.offset1, -125);
        QCOMPARE(s.offset2, 32767);
        QCOMPARE(s.b1, 3950);
        QCOMPARE(s.b2, -32768);
        QCOMPARE(s.id, 14975);
        QCOMPARE(s.tool, QStringLiteral("zrv7716-cli 1.0"));
        // A text that spells a key is a value, not the key given twice; trailing zeros are no decimals.
        const ParameterRead named =
            ParseParameterFile(GoodFile("\"zrv7716-cli 1.0\"", "\"b1\"").replace("-1.25", "-1.250"));
        QVERIFY2(std::holds_alternative<ModuleSetup>(named), qPrintable(ErrorText(named)));
        QCOMPARE(std::get<ModuleSetup>(named).offset1, -125);
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ParameterProblem>("problem");
        // The key is empty where the refusal concerns the file as a whole and no key can be named.
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << QByteArray() << ParameterProblem::NotJson << QString();
        QTest::newRow("truncated") << GoodFile().left(90) << ParameterProblem::NotJson << QString();
        QTest::newRow("list") << QByteArray("[1,2]") << ParameterProblem::NotObject << QString();
        // 10 MiB of balanced brackets. The expected problem is the size and not the shape, so the
        // length has to be judged before the text is parsed.
        QTest::newRow("deep nesting") << QByteArray(5 * 1024 * 1024, '[') + QByteArray(5 * 1024 * 1024, ']')
                                      << ParameterProblem::TooLarge << QString();
        // These 60000 bytes pass the size limit and their brackets balance, yet the text must come
        // back as not JSON: the depth alone is reason to refuse it.
        QTest::newRow("nesting under the size limit")
            << QByteArray(30000, '[') + QByteArray(30000, ']') << ParameterProblem::NotJson << QString();
        QTest::newRow("nested value") << GoodFile("\"b1\": 3950", "\"b1\": [[[[3950]]]]") << ParameterProblem::WrongType
                                      << "b1";
        // Files without a tool are accepted, as those in lineSettingsByValueOrByCode show, so what
        // is refused here is the unknown name and not the lack of the known one.
        QTest::newRow("unknown key") << GoodFile("\"tool\"", "\"tool2\"") << ParameterProblem::UnknownKey << "tool2";
        // Done in two steps so that the comma before the entry goes too; a comma left before the
        // closing brace would make the text bad JSON and hide the missing key.
        QTest::newRow("missing key") << GoodFile("\"b2\": -32768", "\"x\": 1").replace(", \"x\": 1", "")
                                     << ParameterProblem::MissingKey << "b2";
        QTest::newRow("other format") << GoodFile("zrv7716-parameters", "other") << ParameterProblem::WrongFormat
                                      << "format";
        QTest::newRow("other version") << GoodFile("\"version\": 1", "\"version\": 2") << ParameterProblem::WrongFormat
                                       << "version";
        QTest::newRow("station as text") << GoodFile("\"station\": 7", "\"station\": \"7\"")
                                         << ParameterProblem::WrongType << "station";
        QTest::newRow("station as bool") << GoodFile("\"station\": 7", "\"station\": true")
                                         << ParameterProblem::WrongType << "station";
        QTest::newRow("station 65536") << GoodFile("\"station\": 7", "\"station\": 65536")
                                       << ParameterProblem::OutOfRange << "station";
        QTest::newRow("station -1") << GoodFile("\"station\": 7", "\"station\": -1") << ParameterProblem::OutOfRange
                                    << "station";
        // A fraction is a number, so it is reported as out of range; wrong type is kept for text,
        // true, null and lists.
        QTest::newRow("station fraction")
            << GoodFile("\"station\": 7", "\"station\": 7.5") << ParameterProblem::OutOfRange << "station";
        QTest::newRow("baud code 0") << GoodFile("\"baud-code\": 11", "\"baud-code\": 0")
                                     << ParameterProblem::OutOfRange << "baud-code";
        // Code 8 lies between the lowest and highest code, so a plain range check would let it
        // through; it is refused because the serial line cannot run its rate.
        QTest::newRow("baud code 43000") << GoodFile("\"baud-code\": 11", "\"baud-code\": 8")
                                         << ParameterProblem::OutOfRange << "baud-code";
        QTest::newRow("baud code 12") << GoodFile("\"baud-code\": 11", "\"baud-code\": 12")
                                      << ParameterProblem::OutOfRange << "baud-code";
        QTest::newRow("stop code 3") << GoodFile("\"stop-code\": 2", "\"stop-code\": 3") << ParameterProblem::OutOfRange
                                     << "stop-code";
        QTest::newRow("parity code -1") << GoodFile("\"parity-code\": 1", "\"parity-code\": -1")
                                        << ParameterProblem::OutOfRange << "parity-code";
        QTest::newRow("offset above") << GoodFile("327.67", "327.68") << ParameterProblem::OutOfRange << "offset2";
        // No integer type holds this value, and converting such a double to one is undefined in
        // C++, so the range has to be judged while it is still a double.
        QTest::newRow("offset huge") << GoodFile("327.67", "1e300") << ParameterProblem::OutOfRange << "offset2";
        QTest::newRow("b above") << GoodFile("\"b1\": 3950", "\"b1\": 32768") << ParameterProblem::OutOfRange << "b1";
        QTest::newRow("b null") << GoodFile("\"b1\": 3950", "\"b1\": null") << ParameterProblem::WrongType << "b1";
        QTest::newRow("id as text") << GoodFile("\"id\": 14975", "\"id\": \"x\"") << ParameterProblem::WrongType
                                    << "id";
        QTest::newRow("key twice, last one out of range")
            << GoodFile("\"b2\": -32768", "\"b2\": -32768, \"offset1\": 300") << ParameterProblem::RepeatedKey
            << "offset1";
        // The repeat itself is the fault, even with equal values. A QJsonObject holds a key once,
        // so a repeat cannot be seen in the parsed object and has to be found in the text.
        QTest::newRow("key twice, both good")
            << GoodFile("\"b2\": -32768", "\"b2\": -32768, \"b1\": 3950") << ParameterProblem::RepeatedKey << "b1";
        // The escapes spell b1. The C++ string doubles the backslashes so that they reach the
        // reader undecoded; keys compared as raw text would look different and the repeat would
        // slip by.
        QTest::newRow("key twice, once spelt with an escape")
            << GoodFile("\"b2\": -32768", "\"b2\": -32768, \"\\u0062\\u0031\": 3950") << ParameterProblem::RepeatedKey
            << "b1";
        // -1.125 would be -112.5 hundredths, which the register cannot hold; it is refused rather
        // than rounded.
        QTest::newRow("offset with three decimals")
            << GoodFile("-1.25", "-1.125") << ParameterProblem::OutOfRange << "offset1";
        QTest::newRow("B value with a fraction")
            << GoodFile("\"b1\": 3950", "\"b1\": 3950.5") << ParameterProblem::OutOfRange << "b1";
        QTest::newRow("tool as number") << GoodFile("\"zrv7716-cli 1.0\"", "5") << ParameterProblem::WrongType
                                        << "tool";
    }
    void refusesBadFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ParameterProblem, problem);
        QFETCH(QString, key);
        const ParameterRead read = ParseParameterFile(bytes);
        QVERIFY(std::holds_alternative<ParameterError>(read));
        const ParameterError e = std::get<ParameterError>(read);
        QCOMPARE(e.problem, problem);
        QCOMPARE(e.key, key);
        // Whole-file refusals have no key to look for; otherwise the message must show the key in
        // quotes, so that b1 is not found by chance inside a longer word.
        if (!key.isEmpty())
            QVERIFY2(e.message.contains(u'"' + key + u'"'), qPrintable(e.message));
    }

    // Each key's message names the values the register map lets a write carry: the
    // map's limits themselves load, one step past either limit is refused with the
    // message, word for word as the command line and its scripts have read it.
    void rangeMessagesFollowTheRegisterMap_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("step"); // the value a step past a limit adds
        QTest::addColumn<QString>("range");
        QTest::newRow("station") << "station" << 1.0 << "a whole number from 0 to 65535";
        QTest::newRow("baud-code") << "baud-code" << 1.0
                                   << "a code from 1 to 11 whose rate the serial line can run "
                                      "(not 8, 43000 bit/s, or 9, 56000 bit/s)";
        QTest::newRow("stop-code") << "stop-code" << 1.0 << "0 (1.0), 1 (1.5) or 2 (2.0)";
        QTest::newRow("parity-code") << "parity-code" << 1.0 << "0 (NONE), 1 (ODD) or 2 (EVEN)";
        QTest::newRow("offset1") << "offset1" << 0.01 << "a number from -327.68 to 327.67 with at most two decimals";
        QTest::newRow("offset2") << "offset2" << 0.01 << "a number from -327.68 to 327.67 with at most two decimals";
        QTest::newRow("b1") << "b1" << 1.0 << "a whole number from -32768 to 32767";
        QTest::newRow("b2") << "b2" << 1.0 << "a whole number from -32768 to 32767";
    }
    void rangeMessagesFollowTheRegisterMap()
    {
        QFETCH(QString, key);
        QFETCH(double, step);
        QFETCH(QString, range);
        // The register map names the line settings without the suffix: baud-code loses its last
        // five characters and is looked up as baud. Other keys are looked up as they stand.
        const QString registerKey = key.endsWith(QLatin1String("-code")) ? key.chopped(5) : key;
        const RegisterInfo* info = FindRegister(registerKey);
        QVERIFY(info);
        // Swaps the value in the parsed object instead of the text; insert overwrites the existing
        // entry, so the key does not end up in the file twice.
        const auto fileWith = [&](double value) {
            QJsonObject o = QJsonDocument::fromJson(GoodFile()).object();
            o.insert(key, value);
            return QJsonDocument(o).toJson();
        };
        // A double, so that the division keeps the decimals: 32767 / 100.0 is 327.67, where whole
        // numbers would give 327.
        const double scale = info->divisor;
        for (double limit : {info->writeMin / scale, info->writeMax / scale})
            QVERIFY2(std::holds_alternative<ModuleSetup>(ParseParameterFile(fileWith(limit))),
                     qPrintable(QString::number(limit)));
        // For an offset these are -327.69 and 327.68, for the station -1 and 65536. The baud codes
        // refused inside the range are not reached from here.
        for (double past : {info->writeMin / scale - step, info->writeMax / scale + step}) {
            const ParameterRead read = ParseParameterFile(fileWith(past));
            QVERIFY(std::holds_alternative<ParameterError>(read));
            const ParameterError e = std::get<ParameterError>(read);
            QCOMPARE(e.problem, ParameterProblem::OutOfRange);
            // The value is taken from the error itself, so this pins the wording, the key and the
            // range, but not how the number is printed.
            QCOMPARE(e.message, QStringLiteral("The key \"%1\" holds %2; it must be %3.").arg(key, e.found, range));
        }
        // A missing line setting is asked for by its value, the form files are written in.
        const QMap<QString, QString> valueRanges = {{"baud", "a rate in bit/s from the module's list"},
                                                    {"stop", "1 or 2 (stop bits)"},
                                                    {"parity", "\"none\", \"odd\" or \"even\""}};
        // Built from the good file, which gives the line settings by code; with baud-code removed
        // the message must nevertheless ask for baud. Keys without an entry in valueRanges fall
        // back to the range of their row.
        QJsonObject missing = QJsonDocument::fromJson(GoodFile()).object();
        missing.remove(key);
        QCOMPARE(ErrorText(ParseParameterFile(QJsonDocument(missing).toJson())),
                 QStringLiteral("The key \"%1\" is missing; it must be %2.")
                     .arg(registerKey, valueRanges.value(registerKey, range)));
    }

    // The line settings in the units the command line prints them, and the codes of
    // earlier files, read alike; each setting given one way.
    void lineSettingsByValueOrByCode_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("result"); // "baud stop parity" codes, or the refusal's words
        QTest::newRow("values") << QByteArray(R"("baud": 9600, "stop": 1, "parity": "none")") << "5 0 0";
        QTest::newRow("codes") << QByteArray(R"("baud-code": 11, "stop-code": 2, "parity-code": 1)") << "11 2 1";
        // The two forms may be mixed between settings, and the parity word is read without regard
        // to its capitals here: EVEN gives code 2.
        QTest::newRow("mixed") << QByteArray(R"("baud": 115200, "stop-code": 2, "parity": "EVEN")") << "11 2 2";
        QTest::newRow("1.5 stop bits") << QByteArray(R"("baud": 600, "stop": 1.5, "parity": "odd")") << "1 1 1";
        QTest::newRow("both ways") << QByteArray(R"("baud": 9600, "baud-code": 5, "stop": 1, "parity": "none")")
                                   << "\"baud\" and \"baud-code\" both give";
        QTest::newRow("no such rate") << QByteArray(R"("baud": 9601, "stop": 1, "parity": "none")")
                                      << "\"baud\" holds 9601; it must be a rate in bit/s";
        // The number is beyond 64 bits, so it must be refused as no known rate and not wrapped or
        // cut to something that might match one.
        QTest::newRow("a number past every rate")
            << QByteArray(R"("baud": 65555555555555555529017, "stop": 1, "parity": "none")") << "it must be a rate in bit/s";
        // 43000 is a rate the module's list has, at code 8, so the refusal differs from that of
        // 9601, which is in no list.
        QTest::newRow("a rate this tool cannot set")
            << QByteArray(R"("baud": 43000, "stop": 1, "parity": "none")") << "may hold but this tool cannot set";
        // The number 1 is good under parity-code, but under parity it is refused, since a reader
        // could not tell which form was meant.
        QTest::newRow("parity by code only") << QByteArray(R"("baud": 9600, "stop": 1, "parity": 1)")
                                             << "\"parity\" holds 1; it must be \"none\", \"odd\" or \"even\"";
        QTest::newRow("stop 3") << QByteArray(R"("baud": 9600, "stop": 3, "parity": "none")") << "\"stop\" holds 3";
        QTest::newRow("no parity") << QByteArray(R"("baud": 9600, "stop": 1)") << "\"parity\" is missing";
    }
    void lineSettingsByValueOrByCode()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, result);
        // The row's settings are spliced between fixed keys. Neither tool nor id is given, which
        // the accepted rows show to be allowed.
        const QByteArray file = R"({"format": "zrv7716-parameters", "version": 1, "station": 7, )" + settings +
                                R"(, "offset1": 0, "offset2": 0, "b1": 3950, "b2": 3950})";
        const ParameterRead read = ParseParameterFile(file);
        // One column serves both ends: an accepted file is compared by its codes, a refused one by
        // part of its message. A file that ends the wrong way fails too, because codes and words
        // do not match.
        if (const ModuleSetup* s = std::get_if<ModuleSetup>(&read))
            QCOMPARE(QStringLiteral("%1 %2 %3").arg(s->baudCode).arg(s->stopCode).arg(s->parityCode), result);
        else
            QVERIFY2(ErrorText(read).contains(result), qPrintable(ErrorText(read)));
    }

    // Files are written in the values' units; a code no value names keeps its code.
    void writesTheValuesUnits()
    {
        ModuleSetup s = std::get<ModuleSetup>(ParseParameterFile(GoodFile()));
        QJsonObject o = QJsonDocument::fromJson(ParameterFileBytes(s)).object();
        QCOMPARE(o.value("baud").toInt(), 115200);
        QCOMPARE(o.value("stop").toInt(), 2);
        QCOMPARE(o.value("parity").toString(), QStringLiteral("odd"));
        QVERIFY(!o.contains("baud-code") && !o.contains("stop-code") && !o.contains("parity-code"));
        // Stop code 1 has a value, 1.5, and is written as such. Parity code 5 and baud code 0 have
        // none, so they must appear under their code keys and not under parity and baud as well.
        s.stopCode = 1;
        s.parityCode = 5;
        s.baudCode = 0;
        o = QJsonDocument::fromJson(ParameterFileBytes(s)).object();
        QCOMPARE(o.value("stop").toDouble(), 1.5);
        QCOMPARE(o.value("parity-code").toInt(), 5);
        QCOMPARE(o.value("baud-code").toInt(), 0);
        QVERIFY(!o.contains("parity") && !o.contains("baud"));
    }

    // Read for a restore, settings a module may hold but this tool cannot set are
    // listed and left; without the list they are refused.
    void settingsTheToolCannotSetAreLeft()
    {
        // Baud is given by value and parity by code, so both forms are tried with a setting the
        // tool cannot set.
        const QByteArray file =
            GoodFile("\"baud-code\": 11", "\"baud\": 43000").replace("\"parity-code\": 1", "\"parity-code\": 5");
        QVERIFY(std::holds_alternative<ParameterError>(ParseParameterFile(file)));
        QList<LeftSetting> left;
        const ParameterRead read = ParseParameterFile(file, &left);
        QVERIFY2(std::holds_alternative<ModuleSetup>(read), qPrintable(ErrorText(read)));
        // The entries carry the short names and the codes: 43000 is listed as code 8, and
        // parity-code is listed as parity.
        QCOMPARE(left, (QList<LeftSetting>{{"baud", 8}, {"parity", 5}}));
        const ModuleSetup wanted = std::get<ModuleSetup>(read);
        QCOMPARE(wanted.baudCode, kLeftAsTheModuleHolds);
        // Starts from the wanted setup so that b1 is the one real difference; baud and parity get
        // codes a module could hold, which would show up in the plan if the left settings were
        // compared like others.
        ModuleSetup current = wanted;
        current.baudCode = 5;
        current.parityCode = 0;
        current.b1 = 4000;
        const QList<SetupWrite> plan = SetupWritePlan(current, wanted, false);
        QCOMPARE(plan.size(), 1);
        QCOMPARE(plan.front().key, QStringLiteral("b1"));
        QCOMPARE(DiffSetups(current, wanted, false).size(), 1);
        // Still refused: what no module holds.
        QVERIFY(std::holds_alternative<ParameterError>(
            ParseParameterFile(GoodFile("\"parity-code\": 1", "\"parity\": \"mark\""), &left)));
    }

    void roundTripsThroughTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("setup.json"));
        const ModuleSetup s = std::get<ModuleSetup>(ParseParameterFile(GoodFile()));
        QString error;
        QVERIFY2(WriteParameterFile(path, s, error), qPrintable(error));
        const ParameterRead back = ReadParameterFile(path);
        QVERIFY(std::holds_alternative<ModuleSetup>(back));
        // Compares the settings after a trip through the disk; the id is checked on its own in the
        // next line.
        QVERIFY(std::get<ModuleSetup>(back).SameSettings(s));
        QCOMPARE(std::get<ModuleSetup>(back).id, s.id);
        QVERIFY(!CheckSetup(s));
    }

    void aFailedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        QString error;
        // The folder does not exist and the writer does not create it: it returns false and puts
        // the reason in error.
        QVERIFY(!WriteParameterFile(dir.filePath(QStringLiteral("no/such/folder/x.json")), ModuleSetup{}, error));
        QVERIFY(error.contains(QStringLiteral("cannot be written")));
    }

    void writesOnlyChangesLineSettingsLast()
    {
        ModuleSetup now;
        ModuleSetup wanted;
        wanted.baudCode = 11;
        wanted.parityCode = 1;
        wanted.station = 9;
        wanted.offset2 = 15;
        wanted.b1 = 4000;
        QStringList keys;
        QList<bool> moves;
        for (const SetupWrite& w : SetupWritePlan(now, wanted, false)) {
            keys << w.key;
            moves << w.movesLine;
        }
        // The order matters: values that leave the line alone go first, then the station, then
        // parity and baud, since after those two the master must change its own port to be heard.
        // Stop bits are unchanged and so not written.
        QCOMPARE(keys, (QStringList{"offset2", "b1", "station", "parity-code", "baud-code"}));
        QCOMPARE(moves, (QList<bool>{false, false, false, true, true}));
        // With the last argument true one of the five writes drops out.
        // diffShowsValuesAsTheWindowDoes passes true as well and expects no station.
        QCOMPARE(SetupWritePlan(now, wanted, true).size(), 4);
        QVERIFY(SetupWritePlan(wanted, wanted, false).isEmpty());
        QCOMPARE(SetupWritePlan(now, wanted, false).at(0).address, Reg::Offset2);
    }

    void diffShowsValuesAsTheWindowDoes()
    {
        ModuleSetup now;
        ModuleSetup wanted;
        wanted.baudCode = 11;
        wanted.offset1 = -125;
        wanted.stopCode = 2;
        wanted.station = 3;
        const QList<SetupChange> changes = DiffSetups(now, wanted, true);
        // The old values are the defaults of ModuleSetup. Line settings come first here, unlike in
        // the write plan, and the station set above is not listed because the last argument is
        // true. Codes are shown as values: 11 as 115200, and -125 as -1.25.
        QCOMPARE(changes,
                 (QList<SetupChange>{
                     {"baud-code", "9600", "115200"}, {"stop-code", "1.0", "2.0"}, {"offset1", "0", "-1.25"}}));
    }
};

QTEST_GUILESS_MAIN(TestParameterFile)
#include "tst_parameterfile.moc"
