/*
 * Reads, writes, checks and compares module set-ups kept as JSON, all driven by one table.
 * SetupKeys ties each register to its file key, ModuleSetup member, encoder and display text, and
 * gives list codes a second form by value. ParseParameterFile settles size, syntax, key names and
 * the format keys before it decodes a setting, and stops at the first problem. ParameterFileBytes
 * goes the other way, while SetupWritePlan and DiffSetups compare two set-ups member by member. A
 * new setting needs an entry in SetupKeys and, to be written to a module, a place in
 * SetupWritePlan's order.
 */
#include "ParameterFile.h"

#include "DecimalText.h"
#include "FieldEncoding.h"
#include "ModuleLists.h"
#include "RegisterMap.h"
#include "ScaledText.h"
#include "WriteRanges.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <functional>
#include <limits>

namespace {

using Encoder = std::function<std::optional<int>(const QString&)>;

// A list code as the user's value: the rate in bit/s, the stop bits, the parity's name.
struct ValueForm
{
    QString range;                                             // the accepted values, for messages
    std::function<std::optional<int>(const QJsonValue&)> code; // none: no value of this setting
    std::function<std::optional<QJsonValue>(int)> value;       // none: the code has no value to name it
};

// How one key of the file is read into a set-up and written back.
struct SetupKey
{
    QString key; // the register's key, "-code" after a list code's ("baud-code"), as earlier files hold it
    uint16_t address;
    int ModuleSetup::*member;
    QString range; // the accepted values, for messages
    Encoder encode;
    std::function<QString(int)> text;
    std::optional<ValueForm> form; // list codes: the value's key is the register's ("baud": 9600)
    // Cuts off the five characters of "-code", so "baud-code" becomes "baud". A form may therefore
    // be given only to a key that FileKey has ended that way.
    QString name() const { return form ? key.chopped(5) : key; }
};

// The address must be one that FindRegister knows, since its result is dereferenced without a
// test.
const RegisterInfo& InfoOf(uint16_t address) { return *FindRegister(address); }

// The file names a list code by its register's key and "-code" ("baud-code"),
// every other value by the register's key.
QString FileKey(const RegisterInfo& info)
{
    const QString key = QString::fromLatin1(info.key);
    return info.kind == RegisterKind::ListCode ? key + QStringLiteral("-code") : key;
}

// An encoder whose values must also lie within the register's write limits.
Encoder Limited(uint16_t address, Encoder encode)
{
    // The register's entry is captured by reference and must live as long as the encoder, which
    // the static table in SetupKeys keeps for the whole run.
    return [&info = InfoOf(address), encode = std::move(encode)](const QString& text) {
        return WithinWriteLimits(info, encode(text));
    };
}

std::optional<int> WholeNumber(const QString& text)
{
    const std::optional<int64_t> v = WholeDecimal(text);
    // WholeDecimal accepts magnitudes up to just below 10^15, more than an int holds, so the range
    // is tested before the cast.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

// An encoder that refuses a number with more decimals than the register holds,
// instead of rounding them away ("0.125" for an offset, "3950.5" for a B value).
Encoder Exactly(int decimals, std::optional<int> (*encode)(const QString&))
{
    return [decimals, encode](const QString& text) -> std::optional<int> {
        const qsizetype point = text.indexOf(u'.');
        // Counts the characters after the point: "0.125" has 5 - 1 - 1 = 3, too many for a
        // register with two decimals. Trailing zeros would count as well, but NumberText writes
        // the shortest form, so 1.250 in a file arrives here as "1.25".
        if (point >= 0 && text.size() - point - 1 > decimals)
            return std::nullopt;
        return encode(text);
    };
}

// The first key of the top-level object that is given more than once; QJsonDocument
// keeps only the last of them, so a file "offset1": 1.25, ..., "offset1": 300 would
// silently become 300. Call only on bytes QJsonDocument has parsed as an object.
std::optional<QString> RepeatedKey(const QByteArray& bytes)
{
    QSet<QString> seen;
    // Depth 1 is the inside of the top-level object; keys of nested objects are passed over.
    int depth = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const qsizetype start = i;
            // Steps to the closing quote, skipping the character after each backslash so that an
            // escaped quote does not end the string. Brackets inside a string are stepped over too
            // and never reach the depth count.
            for (++i; i < bytes.size() && bytes[i] != '"'; ++i)
                if (bytes[i] == '\\')
                    ++i;
            if (depth != 1)
                continue;
            qsizetype next = i + 1;
            while (next < bytes.size() &&
                   (bytes[next] == ' ' || bytes[next] == '\t' || bytes[next] == '\n' || bytes[next] == '\r'))
                ++next;
            if (next >= bytes.size() || bytes[next] != ':')
                continue; // a value, not a key
            // The key as JSON reads it, escapes and all ("\u00621" is "b1").
            const QJsonArray one = QJsonDocument::fromJson('[' + bytes.mid(start, i - start + 1) + ']').array();
            const QString key = one.isEmpty() ? QString() : one.first().toString();
            // Keys are compared after decoding, so two spellings of the same key count as a
            // repeat.
            if (seen.contains(key))
                return key;
            seen.insert(key);
        }
    }
    return std::nullopt;
}

QString ListText(const QStringList& entries, int code)
{
    // A code outside the list is shown as its number, so a code the module holds but the list does
    // not name can still be displayed.
    return code >= 0 && code < entries.size() ? entries[code] : QString::number(code);
}

SetupKey NumberKey(uint16_t address, int ModuleSetup::*member, std::optional<int> (*encode)(const QString&))
{
    const RegisterInfo& info = InfoOf(address);
    const int divisor = info.divisor;
    // The encoders nest: Exactly refuses surplus decimals first, encode then converts the text,
    // and Limited holds the result to the register's write limits.
    return {FileKey(info),
            address,
            member,
            NumberRangeText(info),
            Limited(address, Exactly(RegisterDecimals(info), encode)),
            [divisor](int v) { return divisor == 1 ? QString::number(v) : ScaledText(v, divisor); },
            std::nullopt};
}

SetupKey CodeKey(uint16_t address, int ModuleSetup::*member, const QStringList& entries)
{
    const RegisterInfo& info = InfoOf(address);
    // The list is captured by reference, so entries must outlive the table. The lists passed in
    // are globals; a temporary would leave the function with a dangling reference.
    const auto text = [&entries](int v) { return ListText(entries, v); };
    return {FileKey(info), address,     member, CodeRangeText(info, entries), Limited(address, WholeNumber),
            text,          std::nullopt};
}

std::optional<QJsonValue> StopValue(int code)
{
    switch (code) {
    case 0: return QJsonValue(1);
    case 1: return QJsonValue(1.5);
    case 2: return QJsonValue(2);
    default: return std::nullopt;
    }
}

ValueForm BaudForm()
{
    return {QStringLiteral("a rate in bit/s from the module's list"),
            [](const QJsonValue& v) -> std::optional<int> {
                // Only a number that can be a rate is converted: a huge one is none.
                const double rate = v.isDouble() ? v.toDouble() : 0;
                // The bounds keep the cast to int in range. They also turn zero, negative rates
                // and values that are not numbers into code 0, which the next test refuses.
                const uint16_t code = rate > 0 && rate <= 1e7 ? LineCode::CodeOfBaud(static_cast<int>(rate)) : 0;
                // The cast drops a fraction, so the rate found is compared with the number as
                // given: 9600.5 looks up 9600 and is refused here. Testing kNoBaud first ensures
                // that BaudOfCode is asked only about a code that CodeOfBaud found.
                if (code == LineCode::kNoBaud || double(*LineCode::BaudOfCode(code)) != v.toDouble())
                    return std::nullopt;
                return code;
            },
            [](int code) -> std::optional<QJsonValue> {
                // For a code without a rate this gives none, and ParameterFileBytes then stores
                // the code itself.
                const std::optional<int> baud = LineCode::BaudOfCode(code);
                return baud ? std::optional<QJsonValue>(*baud) : std::nullopt;
            }};
}

ValueForm StopForm()
{
    return {QStringLiteral("1 or 2 (stop bits)"),
            [](const QJsonValue& v) -> std::optional<int> {
                // 1.5 is recognised here as code 1 although the range text names only 1 and 2.
                // Whether a code may be set is decided afterwards by the key's encoder, which
                // CheckNamedValue calls.
                for (int code = 0; code <= 2; ++code)
                    if (v.isDouble() && StopValue(code)->toDouble() == v.toDouble())
                        return code;
                return std::nullopt;
            },
            StopValue};
}

const QStringList& ParityNames()
{
    // The position in this list is the register's code, so the order must stay as it is: "even" is
    // 2.
    static const QStringList names = {QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even")};
    return names;
}

ValueForm ParityForm()
{
    return {QStringLiteral("\"none\", \"odd\" or \"even\""),
            [](const QJsonValue& v) -> std::optional<int> {
                // Compared in lower case, so "Even" is accepted as well. Anything but a text gives
                // -1 and so none.
                const qsizetype code = v.isString() ? ParityNames().indexOf(v.toString().toLower()) : -1;
                return code >= 0 ? std::optional<int>(int(code)) : std::nullopt;
            },
            [](int code) -> std::optional<QJsonValue> {
                return code >= 0 && code < ParityNames().size() ? std::optional<QJsonValue>(ParityNames()[code])
                                                                : std::nullopt;
            }};
}

SetupKey WithForm(SetupKey k, ValueForm form)
{
    k.form = std::move(form);
    return k;
}

// A rate the PC cannot run would leave the module out of reach after the write.
SetupKey BaudKey()
{
    const RegisterInfo& info = InfoOf(Reg::BaudCode);
    // Used only for the message; the encoder below makes its own test against RunnableBaudCodes.
    QStringList unrunnable;
    for (int code : UnrunnableBaudCodes())
        unrunnable << QStringLiteral("%1, %2 bit/s").arg(code).arg(LineCode::BaudOfCode(code).value_or(0));
    QString range =
        QStringLiteral("a code from %1 to %2 whose rate the serial line can run").arg(info.writeMin).arg(info.writeMax);
    if (!unrunnable.isEmpty())
        range += QStringLiteral(" (not %1)").arg(OneOf(unrunnable, true));
    const Encoder code = Limited(Reg::BaudCode, WholeNumber);
    return {FileKey(info),
            Reg::BaudCode,
            &ModuleSetup::baudCode,
            range,
            [code](const QString& t) -> std::optional<int> {
                // Two tests in turn: the register's write limits, then the rates the serial line
                // can run. A code must pass both.
                const std::optional<int> c = code(t);
                if (!c || !RunnableBaudCodes().contains(*c))
                    return std::nullopt;
                return c;
            },
            [](int v) { return ListText(kBaudEntries, v); },
            std::nullopt};
}

const QList<SetupKey>& SetupKeys()
{
    // Built once, at the first call, and never changed, so the pointers that FindKey and KeyOf
    // hand out stay valid. The order here is the order in which settings are checked and
    // differences listed; the order of writing is kept separately in SetupWritePlan.
    static const QList<SetupKey> keys = {
        NumberKey(Reg::Station, &ModuleSetup::station, StationRegister),
        WithForm(BaudKey(), BaudForm()),
        WithForm(CodeKey(Reg::StopCode, &ModuleSetup::stopCode, kStopBitEntries), StopForm()),
        WithForm(CodeKey(Reg::ParityCode, &ModuleSetup::parityCode, kParityEntries), ParityForm()),
        NumberKey(Reg::Offset1, &ModuleSetup::offset1, OffsetRegister),
        NumberKey(Reg::Offset2, &ModuleSetup::offset2, OffsetRegister),
        NumberKey(Reg::BValue1, &ModuleSetup::b1, BValueRegister),
        NumberKey(Reg::BValue2, &ModuleSetup::b2, BValueRegister),
    };
    return keys;
}

// By the register's key or a list code's value key ("baud" and "baud-code" alike).
const SetupKey* FindKey(const QString& key)
{
    for (const SetupKey& k : SetupKeys())
        if (key == k.key || key == k.name())
            return &k;
    return nullptr;
}

const SetupKey* KeyOf(uint16_t address)
{
    for (const SetupKey& k : SetupKeys())
        if (k.address == address)
            return &k;
    return nullptr;
}

ParameterError Problem(ParameterProblem p, const QString& key, const QString& message, const QString& found = {},
                       const QString& detail = {})
{
    return {p, key, message, found, detail};
}

// A JSON number as the decimal text the window's encoders read, without an exponent.
QString NumberText(double d) { return QString::number(d, 'f', QLocale::FloatingPointShortest); }

QString JsonTypeName(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("true or false");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    default: return QStringLiteral("nothing");
    }
}

std::optional<ParameterError> CheckValue(const SetupKey& k, const QJsonValue& v, int& out)
{
    const QString& key = k.key;
    // Numbers given as text, such as "125" in quotes, are refused as the wrong type and not
    // converted.
    if (!v.isDouble())
        return Problem(ParameterProblem::WrongType, key,
                       QStringLiteral("The key \"%1\" holds %2; it must be %3.").arg(key, JsonTypeName(v), k.range));
    // The number goes back to decimal text so that a file is held to the same encoders as a typed
    // entry: 1.25 becomes "1.25" and an offset of 125.
    const std::optional<int> encoded = k.encode(NumberText(v.toDouble()));
    if (!encoded)
        return Problem(
            ParameterProblem::OutOfRange, key,
            QStringLiteral("The key \"%1\" holds %2; it must be %3.").arg(key, NumberText(v.toDouble()), k.range),
            NumberText(v.toDouble()));
    // Written only on success; after an error out still holds what it held before.
    out = *encoded;
    return std::nullopt;
}

// A list code's key ("baud-code": 5), as earlier files hold it; with leftAside a code
// a module may hold that this tool cannot set (a rate the line cannot run, a parity
// past the list) is kept there instead of refused.
std::optional<ParameterError> CheckCodeValue(const SetupKey& k, const QJsonValue& v, int& out,
                                             std::optional<int>* leftAside)
{
    const std::optional<ParameterError> e = CheckValue(k, v, out);
    // Only an out-of-range number can be left aside, and only when the caller offers a place for
    // it. A value of the wrong type stays an error.
    if (!e || !leftAside || e->problem != ParameterProblem::OutOfRange)
        return e;
    const double d = v.toDouble();
    // A register holds 16 bits, so only whole numbers from 0 to 65535 can be a module's code; -1
    // or 5.5 keeps its error. The bounds come first so that the cast to int is in range.
    if (d < 0 || d > 0xFFFF || d != double(int(d)))
        return e;
    *leftAside = int(d);
    return std::nullopt;
}

// A list code given by its value ("baud": 9600): the code it stands for, held to the
// same rules as the code itself; a rate the tool cannot set is named as such.
std::optional<ParameterError> CheckNamedValue(const SetupKey& k, const QJsonValue& v, int& out,
                                              std::optional<int>* leftAside)
{
    const QString key = k.name();
    const QString range = k.form->range;
    const std::optional<int> code = k.form->code(v);
    const QString shown = v.isString()   ? QStringLiteral("\"%1\"").arg(v.toString())
                          : v.isDouble() ? NumberText(v.toDouble())
                                         : JsonTypeName(v);
    // No code stands for this value, so there is nothing to leave aside and it is refused even
    // when leftAside is given.
    if (!code)
        return Problem(v.isDouble() || v.isString() ? ParameterProblem::OutOfRange : ParameterProblem::WrongType, key,
                       QStringLiteral("The key \"%1\" holds %2; it must be %3.").arg(key, shown, range),
                       v.isDouble() ? NumberText(v.toDouble()) : QString());
    // The code is passed on as digits through the encoder used for "-code" keys, so both spellings
    // obey the same limits.
    if (const std::optional<int> encoded = k.encode(QString::number(*code))) {
        out = *encoded;
        return std::nullopt;
    }
    // Reached when the value has a code but the encoder refuses it, such as a rate the line cannot
    // run. The caller can take the code; without leftAside it becomes an error that gives the
    // range of codes.
    if (leftAside) {
        *leftAside = *code;
        return std::nullopt;
    }
    return Problem(ParameterProblem::OutOfRange, key,
                   QStringLiteral("The key \"%1\" holds %2, which a module may hold but this tool cannot set; "
                                  "it must be %3.")
                       .arg(key, shown, k.range),
                   v.isDouble() ? NumberText(v.toDouble()) : QString());
}

// A register value as the file holds it: scaled ones (offsets in degrees) as shown, the rest as they are.
QJsonValue FileValue(const SetupKey& k, int value)
{
    // A scaled register is stored as the number its text shows, so 125 with a divisor of 100
    // becomes 1.25. CheckValue turns that back into the same digits, which lets a written file
    // read back as the same register value.
    const int divisor = RegisterDivisor(k.address);
    if (divisor != 1)
        return ScaledText(value, divisor).toDouble();
    return value;
}

} // namespace

// With no list to receive them, codes this tool cannot set are errors.
ParameterRead ParseParameterFile(const QByteArray& bytes) { return ParseParameterFile(bytes, nullptr); }

ParameterRead ParseParameterFile(const QByteArray& bytes, QList<LeftSetting>* leftAside)
{
    // Tested before parsing, so an oversized input costs no more than this comparison.
    if (bytes.size() > kMaxParameterFileBytes)
        return Problem(ParameterProblem::TooLarge, {},
                       QStringLiteral("The file is larger than %1 bytes, more than any parameter file holds.")
                           .arg(kMaxParameterFileBytes));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Problem(ParameterProblem::NotJson, {},
                       QStringLiteral("The file is not complete JSON (%1 at byte %2).")
                           .arg(parseError.errorString())
                           .arg(parseError.offset),
                       {}, QStringLiteral("%1 (%2)").arg(parseError.errorString()).arg(parseError.offset));
    if (!doc.isObject())
        return Problem(ParameterProblem::NotObject, {}, QStringLiteral("The file holds no JSON object."));
    const QJsonObject object = doc.object();
    if (const std::optional<QString> twice = RepeatedKey(bytes))
        return Problem(ParameterProblem::RepeatedKey, *twice,
                       QStringLiteral("The key \"%1\" is given more than once; give each key once.").arg(*twice));

    static const QStringList described = {QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("tool"),
                                          QStringLiteral("id")};
    // Unknown keys are looked for before missing ones, so a misspelt "ofset1" is reported under
    // the name the file uses and not as a missing "offset1".
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!described.contains(it.key()) && !FindKey(it.key()))
            return Problem(ParameterProblem::UnknownKey, it.key(),
                           QStringLiteral("The key \"%1\" is not one of a parameter file's keys.").arg(it.key()));

    // An absent key yields an undefined value, which equals nothing expected, so a file without
    // "format" or "version" fails here too.
    if (object.value(QStringLiteral("format")) != QJsonValue(QString::fromLatin1(kParameterFormat)))
        return Problem(ParameterProblem::WrongFormat, QStringLiteral("format"),
                       QStringLiteral("The key \"format\" must be \"%1\".").arg(QString::fromLatin1(kParameterFormat)));
    if (object.value(QStringLiteral("version")) != QJsonValue(kParameterVersion))
        return Problem(
            ParameterProblem::WrongFormat, QStringLiteral("version"),
            QStringLiteral("The key \"version\" must be %1; this program reads no other.").arg(kParameterVersion));

    ModuleSetup setup;
    for (const SetupKey& k : SetupKeys()) {
        const QString& key = k.key;
        const bool byValue = k.form && object.contains(k.name());
        // RepeatedKey cannot see this clash, because "baud" and "baud-code" are different keys
        // that set the same register.
        if (byValue && object.contains(key))
            return Problem(
                ParameterProblem::RepeatedKey, k.name(),
                QStringLiteral("The keys \"%1\" and \"%2\" both give the %1; give one of them.").arg(k.name(), key));
        if (!byValue && !object.contains(key))
            return Problem(ParameterProblem::MissingKey, k.name(),
                           QStringLiteral("The key \"%1\" is missing; it must be %2.")
                               .arg(k.name(), k.form ? k.form->range : k.range));
        std::optional<int> left;
        // Only list codes may be left aside. For the station, offsets and B values this is null,
        // so a number out of range ends the reading even when the caller passed a list.
        std::optional<int>* keep = leftAside && k.form ? &left : nullptr;
        // Both checks write straight into the set-up, which is dropped if either reports an error.
        const std::optional<ParameterError> e = byValue
                                                    ? CheckNamedValue(k, object.value(k.name()), setup.*k.member, keep)
                                                    : CheckCodeValue(k, object.value(key), setup.*k.member, keep);
        if (e)
            return *e;
        if (left) {
            // The list takes the code itself, while the member takes a marker that SetupWritePlan
            // and DiffSetups skip. A later key can still fail after this, so the list counts only
            // when a set-up is returned.
            leftAside->append({k.name(), *left});
            setup.*k.member = kLeftAsTheModuleHolds;
        }
    }
    if (object.contains(QStringLiteral("id"))) {
        const QJsonValue id = object.value(QStringLiteral("id"));
        // StationRegister serves here for its range alone, whole numbers from 0 to 65535. Unlike
        // the settings above, "id" and "tool" may be absent.
        const std::optional<int> v = id.isDouble() ? StationRegister(NumberText(id.toDouble())) : std::nullopt;
        if (!v)
            return Problem(id.isDouble() ? ParameterProblem::OutOfRange : ParameterProblem::WrongType,
                           QStringLiteral("id"),
                           QStringLiteral("The key \"id\" must be a whole number from 0 to %1.")
                               .arg(std::numeric_limits<uint16_t>::max()));
        setup.id = *v;
    }
    if (object.contains(QStringLiteral("tool"))) {
        const QJsonValue tool = object.value(QStringLiteral("tool"));
        // The length is counted in UTF-16 units. The last test refuses half a surrogate pair,
        // which a JSON escape can produce and which is no valid text.
        if (!tool.isString() || tool.toString().size() > 200 || !QStringView(tool.toString()).isValidUtf16())
            return Problem(ParameterProblem::WrongType, QStringLiteral("tool"),
                           QStringLiteral("The key \"tool\" must be a text of at most 200 characters."));
        setup.tool = tool.toString();
    }
    return setup;
}

ParameterRead ReadParameterFile(const QString& path) { return ReadParameterFile(path, nullptr); }

ParameterRead ReadParameterFile(const QString& path, QList<LeftSetting>* leftAside)
{
    // Looked at before it is opened: opening a FIFO waits for a writer, for ever.
    if (const QFileInfo info(path); info.exists() && !info.isFile())
        return Problem(ParameterProblem::Unreadable, {},
                       QStringLiteral("The file %1 cannot be read: it is not a regular file (a folder, a pipe or a "
                                      "device).")
                           .arg(path),
                       {}, QStringLiteral("not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Problem(ParameterProblem::Unreadable, {},
                       QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString()), {},
                       file.errorString());
    // One byte more than the limit tells a file that is too large without reading all of it.
    const QByteArray bytes = file.read(kMaxParameterFileBytes + 1);
    // A read that fails part way can still return bytes. Without this test they would go to the
    // parser and be reported as incomplete JSON instead of an unreadable file.
    if (file.error() != QFileDevice::NoError)
        return Problem(ParameterProblem::Unreadable, {},
                       QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString()), {},
                       file.errorString());
    return ParseParameterFile(bytes, leftAside);
}

QByteArray ParameterFileBytes(const ModuleSetup& setup)
{
    QJsonObject object;
    object.insert(QStringLiteral("format"), QString::fromLatin1(kParameterFormat));
    object.insert(QStringLiteral("version"), kParameterVersion);
    // An empty tool name and an unset id are left out, which ParseParameterFile accepts.
    if (!setup.tool.isEmpty())
        object.insert(QStringLiteral("tool"), setup.tool);
    if (setup.id)
        object.insert(QStringLiteral("id"), *setup.id);
    for (const SetupKey& k : SetupKeys()) {
        const int value = setup.*k.member;
        // A list code by its value ("baud": 9600); a code no value names, by its code.
        const std::optional<QJsonValue> named = k.form ? k.form->value(value) : std::nullopt;
        // Just one of the two spellings is written, since a file holding both would be refused
        // when read back.
        if (named)
            object.insert(k.name(), *named);
        else
            object.insert(k.key, FileValue(k, value));
    }
    // QJsonObject keeps its keys sorted, so the order of the inserts above does not show in the
    // file.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool WriteParameterFile(const QString& path, const ModuleSetup& setup, QString& error)
{
    QSaveFile file(path);
    const QByteArray bytes = ParameterFileBytes(setup);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // open or a short write leaves an existing file as it was. The order of the tests ensures that
    // commit runs only after every byte was taken.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("The file %1 cannot be written: %2.").arg(path, file.errorString());
        return false;
    }
    return true;
}

std::optional<ParameterError> CheckSetup(const ModuleSetup& setup)
{
    for (const SetupKey& k : SetupKeys()) {
        int ignored = 0;
        // Each member is put into the form a file would hold and checked as if read from one, so a
        // set-up built in memory meets the same limits. Codes are checked as codes, and nothing is
        // left aside.
        if (const std::optional<ParameterError> e = CheckValue(k, FileValue(k, setup.*k.member), ignored))
            return e;
    }
    return std::nullopt;
}

QList<SetupWrite> SetupWritePlan(const ModuleSetup& current, const ModuleSetup& wanted, bool keepStation)
{
    // The order of the writes; see the header.
    static const uint16_t order[] = {Reg::Offset1, Reg::Offset2,  Reg::BValue1,    Reg::BValue2,
                                     Reg::Station, Reg::StopCode, Reg::ParityCode, Reg::BaudCode};
    QList<SetupWrite> plan;
    for (uint16_t address : order) {
        // The result is used without a null test, so each address in the order above needs an
        // entry in SetupKeys.
        const SetupKey* k = KeyOf(address);
        // Only differences are written. The station is passed over on request, and so is a setting
        // whose wanted value is the marker from ParseParameterFile, which is no register value.
        if ((keepStation && k->member == &ModuleSetup::station) || current.*k->member == wanted.*k->member ||
            wanted.*k->member == kLeftAsTheModuleHolds)
            continue;
        // Marks the writes that change the serial line's own settings. They stand at the end of
        // the order, so the other registers are written before the line changes; the station comes
        // just ahead of them and is not marked.
        const bool movesLine =
            k->address == Reg::BaudCode || k->address == Reg::StopCode || k->address == Reg::ParityCode;
        plan << SetupWrite{k->key, k->address, wanted.*k->member, movesLine};
    }
    return plan;
}

QList<SetupChange> DiffSetups(const ModuleSetup& current, const ModuleSetup& wanted, bool keepStation)
{
    QList<SetupChange> changes;
    for (const SetupKey& k : SetupKeys()) {
        // The marker is skipped on either side here, since it has no text to show as an old or a
        // new value.
        if ((keepStation && k.member == &ModuleSetup::station) || current.*k.member == wanted.*k.member ||
            wanted.*k.member == kLeftAsTheModuleHolds || current.*k.member == kLeftAsTheModuleHolds)
            continue;
        // The key keeps its "-code" ending; SetupValueName turns it into the name by value, such
        // as "baud".
        changes << SetupChange{k.key, k.text(current.*k.member), k.text(wanted.*k.member)};
    }
    return changes;
}

QString SetupValueText(const QString& key, int value)
{
    // Either spelling finds the entry, so "baud" and "baud-code" give the same text. A key outside
    // the table falls back to the bare number.
    const SetupKey* k = FindKey(key);
    return k ? k->text(value) : QString::number(value);
}

QString SetupValueName(const QString& key)
{
    const SetupKey* k = FindKey(key);
    return k ? k->name() : key;
}
