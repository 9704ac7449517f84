// Every parameter button: the field texts go in, the code, the cleared fields,
// the request's bytes (written here as the request text) and the frame on the
// line (CRC included) come out.

#include "FieldUpdate.h"
#include "RequestMessages.h"
#include "Module1.h"
#include "RequestCatalogue.h"
#include "UpdateText.h"

#include <QTest>
#include <climits>

// QVariant must know these types before addColumn and QFETCH can carry them through a data table.
// The macro has to stand at global scope, outside the unnamed namespace below, and the helper
// Texts is deliberately not among them: rows pass its FieldTexts base instead.
Q_DECLARE_METATYPE(RequestButton)
Q_DECLARE_METATYPE(FieldTexts)
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(PromptIcon)

namespace {

// Expected code for a plan that leaves pendingCmd empty. It has to differ from 0, because the
// write rows expect 0 to be set explicitly.
constexpr int kUnchanged = INT_MIN;
using B = RequestButton;

// The window as the operator might leave it: station 1, the layout's initial texts.
struct Texts : FieldTexts
{
    // The list indexes and temp_High are not touched here, so they keep the defaults of
    // FieldTexts; the "without selection" refusals depend on those defaults meaning that nothing
    // is picked.
    Texts()
    {
        Slaveaddr = QStringLiteral("1");
        fhGPRSaddr = QStringLiteral("1");
        just1 = just2 = QStringLiteral("0");
        Array_type_CH1 = Array_type_CH2 = QStringLiteral("3950");
    }
    // Takes a pointer to a FieldTexts member, so one setter serves every text field. Returning
    // Texts& lets a row chain several changes on a temporary.
    Texts& set(QString FieldTexts::*member, const char* text)
    {
        this->*member = QString::fromUtf8(text);
        return *this;
    }
    // The same for the drop-down lists. The index is the list position, counted from 0, which is
    // also what the write rows expect in the register, except for index 8 of bt.
    Texts& pick(int FieldTexts::*member, int index)
    {
        this->*member = index;
        return *this;
    }
    // Moves the live temperature reads 0x14 registers up: 0x28 becomes 0x3C and 0x29 becomes 0x3D.
    Texts& high()
    {
        temp_High = true;
        return *this;
    }
};

// The bytes of a request text; none for no text.
QByteArray Bytes(const QString& request)
{
    // Rows that send nothing give an empty text, which has to compare equal to an empty
    // plan.request.
    if (request.isEmpty())
        return {};
    // A mistyped row must not pass by turning into an empty array, so a text that fails to parse
    // becomes bytes that no row expects. Comparing bytes also makes the letter case of the request
    // column irrelevant.
    return GetByteArrForHexString(request, QStringLiteral(" ")).value_or(QByteArrayLiteral("<not hex>"));
}

// The result is compared as text, so the frame column has to be in upper case with single spaces,
// unlike the request column.
QString Framed(const QByteArray& request) { return GetHEXString(WithCRC(request)); }

} // namespace

// Checks the planning step alone: each row hands a button and a set of field texts to PlanRequest
// or PlanRequestAt and compares the returned plan, with no window or port involved. Every test
// slot reads its rows from the slot of the same name ending in _data, so column names and types
// must agree between the two.
class tst_requestcatalogue : public QObject
{
    Q_OBJECT
private slots:
    void buttons_data()
    {
        QTest::addColumn<RequestButton>("button");
        QTest::addColumn<FieldTexts>("texts");
        QTest::addColumn<int>("pendingCmd");
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("frame");

        // Copying to FieldTexts drops the helper type, since the value streamed into a row must
        // have exactly the type its column was declared with.
        const auto row = [](const char* name, B button, const Texts& texts, int code, const QStringList& updates,
                            const char* request, const char* frame) {
            QTest::newRow(name) << button << FieldTexts(texts) << code << updates << QString::fromLatin1(request)
                                << QString::fromLatin1(frame);
        };
        const QStringList none;

        // Live temperatures: the 0.01 ℃ registers when temp_High is ticked at the click.
        row("CH1 0.1", B::Command8, Texts(), 2, {"CH1=\" \""}, "01 03 00 28 00 01", "01 03 00 28 00 01 04 02");
        // The lower case 3c is fine in the request column, while the frame column needs 3C.
        row("CH1 0.01", B::Command8, Texts().high(), 2, {"CH1=\" \""}, "01 03 00 3c 00 01", "01 03 00 3C 00 01 44 06");
        row("CH2 0.1", B::Command9, Texts(), 3, {"CH2=\" \""}, "01 03 00 29 00 01", "01 03 00 29 00 01 55 C2");
        row("CH2 0.01", B::Command9, Texts().high(), 3, {"CH2=\" \""}, "01 03 00 3D 00 01", "01 03 00 3D 00 01 15 C6");
        // One request with a count of 2 starting at 0x28 covers both channels, so both fields are
        // blanked and one code, 6, waits for the reply.
        row("both 0.1", B::Command12, Texts(), 6, {"CH1=\" \"", "CH2=\" \""}, "01 03 00 28 00 02",
            "01 03 00 28 00 02 44 03");
        row("both 0.01", B::Command12, Texts().high(), 6, {"CH1=\" \"", "CH2=\" \""}, "01 03 00 3c 00 02",
            "01 03 00 3C 00 02 04 07");
        // The station text is decimal: "10" becomes 0A. The CRC covers that byte, so it changes
        // from 44 03 to 45 78.
        row("both at station 10", B::Command12, Texts().set(&FieldTexts::Slaveaddr, "10"), 6,
            {"CH1=\" \"", "CH2=\" \""}, "0A 03 00 28 00 02", "0A 03 00 28 00 02 45 78");

        // Resistances, module temperature, ID.
        row("RES0", B::Command70, Texts(), 50, {"RES0=\"\""}, "01 03 00 50 00 01", "01 03 00 50 00 01 84 1B");
        row("RES1", B::Command69, Texts(), 51, {"RES1=\"\""}, "01 03 00 51 00 01", "01 03 00 51 00 01 D5 DB");
        row("RES both", B::Command66, Texts(), 58, {"RES0=\"\"", "RES1=\"\""}, "01 03 00 50 00 02",
            "01 03 00 50 00 02 C4 1A");
        // This read and the ID read leave their old values on display until a reply comes: they
        // set a code but expect no field update.
        row("module temperature", B::Command25, Texts(), 8, none, "01 03 00 20 00 01", "01 03 00 20 00 01 85 C0");
        row("ID", B::Command58, Texts(), 7, none, "01 03 00 21 00 01", "01 03 00 21 00 01 D4 00");

        // Station address register.
        row("station read", B::Command20, Texts(), 9, {"fhGPRSaddr=\" \""}, "01 03 00 01 00 01",
            "01 03 00 01 00 01 D5 CA");
        // Two addresses are in play: Slaveaddr picks the module to talk to (01), while fhGPRSaddr
        // is the value written. 300 is 0x012C, sent high byte first.
        row("station 300", B::Command21, Texts().set(&FieldTexts::fhGPRSaddr, "300"), 0, none, "01 06 00 01 01 2C",
            "01 06 00 01 01 2C D8 47");
        // Largest value the register takes; 65536 is among the refusals below.
        row("station 65535", B::Command21, Texts().set(&FieldTexts::fhGPRSaddr, "65535"), 0, none, "01 06 00 01 FF FF",
            "01 06 00 01 FF FF D9 BA");
        row("station 0", B::Command21, Texts().set(&FieldTexts::fhGPRSaddr, "0"), 0, none, "01 06 00 01 00 00",
            "01 06 00 01 00 00 D8 0A");

        // Code lists: reads leave stop bits and parity unselected; writes send the index.
        row("baud read", B::Command7, Texts(), 10, none, "01 03 00 03 00 01", "01 03 00 03 00 01 74 0A");
        row("baud 9600", B::Command6, Texts().pick(&FieldTexts::bt, 5), 0, none, "01 06 00 03 00 05",
            "01 06 00 03 00 05 B9 C9");
        // Index 0 counts as a selection and is sent as it stands; it must not be mistaken for an
        // empty list.
        row("baud unsupported code 0", B::Command6, Texts().pick(&FieldTexts::bt, 0), 0, none, "01 06 00 03 00 00",
            "01 06 00 03 00 00 79 CA");
        row("baud 115200", B::Command6, Texts().pick(&FieldTexts::bt, 11), 0, none, "01 06 00 03 00 0B",
            "01 06 00 03 00 0B 38 0D");
        // A decoded 43000 left in the list: "设置" writes 9600 and shows it.
        row("baud 43000 shown by a reply", B::Command6, Texts().pick(&FieldTexts::bt, 8), 0, {"bt#5"},
            "01 06 00 03 00 05", "01 06 00 03 00 05 B9 C9");
        // The list starts at 1 so that the expected change to -1 is a real one. Index -1 is no
        // selection.
        row("stop read", B::Command65, Texts().pick(&FieldTexts::usart_stop, 1), 40, {"usart_stop#-1"},
            "01 03 00 08 00 01", "01 03 00 08 00 01 05 C8");
        row("stop 2.0", B::Command64, Texts().pick(&FieldTexts::usart_stop, 2), 0, none, "01 06 00 08 00 02",
            "01 06 00 08 00 02 89 C9");
        row("parity read", B::Command57, Texts().pick(&FieldTexts::usart_PS, 2), 41, {"usart_PS#-1"},
            "01 03 00 09 00 01", "01 03 00 09 00 01 54 08");
        row("parity ODD", B::Command60, Texts().pick(&FieldTexts::usart_PS, 1), 0, none, "01 06 00 09 00 01",
            "01 06 00 09 00 01 98 08");

        // Offsets: hundredths, half to even, two's complement.
        row("offset 1 read", B::Command2, Texts(), 31, {"just1=\" \""}, "01 03 01 F4 00 01", "01 03 01 F4 00 01 C4 04");
        row("offset 2 read", B::Command14, Texts(), 32, {"just2=\" \""}, "01 03 01 F5 00 01",
            "01 03 01 F5 00 01 95 C4");
        // Slaveaddr holds 10, yet the frame starts with 00: this button uses a fixed station. The
        // single read takes two registers from 0x01F4.
        row("offsets read at station 00", B::Command22, Texts().set(&FieldTexts::Slaveaddr, "10"), 39,
            {"just1=\" \"", "just2=\" \""}, "00 03 01 F4 00 02", "00 03 01 F4 00 02 85 D4");
        // As the station text is not encoded for this button, "abc" does not refuse it, although a
        // bad station refuses other reads.
        row("offsets read ignores a bad station", B::Command22, Texts().set(&FieldTexts::Slaveaddr, "abc"), 39,
            {"just1=\" \"", "just2=\" \""}, "00 03 01 F4 00 02", "00 03 01 F4 00 02 85 D4");
        // 1.25 × 100 = 125 = 0x7D.
        row("offset 1.25", B::Command3, Texts().set(&FieldTexts::just1, "1.25"), 0, none, "01 06 01 F4 00 7D",
            "01 06 01 F4 00 7D 09 E5");
        // 0.125 × 100 = 12.5, a tie that goes to the even 12 (0x0C); rounding halves up would give
        // 0x0D.
        row("offset 0.125 to even", B::Command3, Texts().set(&FieldTexts::just1, "0.125"), 0, none, "01 06 01 F4 00 0C",
            "01 06 01 F4 00 0C C9 C1");
        // The tie has to be judged on the decimal value: 0.015 gives 1.5, which goes to 2. The
        // nearest double to 0.015 lies slightly below it, so rounding its exact binary value would
        // give 1.
        row("offset 0.015 decimal half", B::Command3, Texts().set(&FieldTexts::just1, "0.015"), 0, none,
            "01 06 01 F4 00 02", "01 06 01 F4 00 02 48 05");
        // -50 in 16-bit two's complement is 65536 - 50 = 65486 = 0xFFCE.
        row("offset -0.5", B::Command3, Texts().set(&FieldTexts::just1, "-0.5"), 0, none, "01 06 01 F4 FF CE",
            "01 06 01 F4 FF CE 09 A0");
        // Together with the next row this fixes both ends of the signed range: -32768 is 0x8000
        // and 32767 is 0x7FFF.
        row("offset -327.68", B::Command3, Texts().set(&FieldTexts::just1, "-327.68"), 0, none, "01 06 01 F4 80 00",
            "01 06 01 F4 80 00 A8 04");
        row("offset 327.67", B::Command3, Texts().set(&FieldTexts::just1, "327.67"), 0, none, "01 06 01 F4 7F FF",
            "01 06 01 F4 7F FF A9 B4");
        row("offset 2 -0.5", B::Command13, Texts().set(&FieldTexts::just2, "-0.5"), 0, none, "01 06 01 F5 FF CE",
            "01 06 01 F5 FF CE 58 60");
        // Function 10 writes both at once: start 01F4, count 00 02, byte count 04, then 125 and
        // -50 as two words in channel order.
        row("offsets 1.25 -0.5", B::Command19, Texts().set(&FieldTexts::just1, "1.25").set(&FieldTexts::just2, "-0.5"),
            0, none, "01 10 01 F4 00 02 04 00 7D FF CE", "01 10 01 F4 00 02 04 00 7D FF CE A0 F4");
        // A reset only rewrites the two texts. Nothing is sent, so a code already waiting for a
        // reply must be left alone, hence kUnchanged and not 0.
        row("offsets reset", B::Command24, Texts().set(&FieldTexts::just1, "1").set(&FieldTexts::just2, "2"),
            kUnchanged, {"just1=\"0\"", "just2=\"0\""}, "", "");

        // B values: integers, half to even, written signed.
        row("B1 read", B::Command27, Texts(), 20, {"Array_type_CH1=\"\""}, "01 03 02 58 00 01",
            "01 03 02 58 00 01 04 61");
        row("B2 read", B::Command40, Texts(), 21, {"Array_type_CH2=\"\""}, "01 03 02 59 00 01",
            "01 03 02 59 00 01 55 A1");
        // Fixed station again: Slaveaddr holds 7, the frame starts with 00.
        row("B read at station 00", B::Command54, Texts().set(&FieldTexts::Slaveaddr, "7"), 28,
            {"Array_type_CH1=\"\"", "Array_type_CH2=\"\""}, "00 03 02 58 00 02", "00 03 02 58 00 02 45 B1");
        row("B1 3950", B::Command26, Texts(), 0, none, "01 06 02 58 0F 6E", "01 06 02 58 0F 6E 8D BD");
        // 3950.5 lies halfway between 3950 and 3951 and goes to the even 3950, 0x0F6E, so the
        // bytes equal those of the row above.
        row("B1 3950.5 to even", B::Command26, Texts().set(&FieldTexts::Array_type_CH1, "3950.5"), 0, none,
            "01 06 02 58 0F 6E", "01 06 02 58 0F 6E 8D BD");
        // No scaling by 100 here, unlike the offsets: -100 is 65536 - 100 = 65436 = 0xFF9C.
        row("B1 -100", B::Command26, Texts().set(&FieldTexts::Array_type_CH1, "-100"), 0, none, "01 06 02 58 FF 9C",
            "01 06 02 58 FF 9C 48 38");
        row("B2 -100", B::Command41, Texts().set(&FieldTexts::Array_type_CH2, "-100"), 0, none, "01 06 02 59 FF 9C",
            "01 06 02 59 FF 9C 19 F8");
        row("B both 3950", B::Command55, Texts(), 0, none, "01 10 02 58 00 02 04 0F 6E 0F 6E",
            "01 10 02 58 00 02 04 0F 6E 0F 6E 08 80");
        // Both fields are listed although the second already holds 3950: the reset does not
        // compare with the current text.
        row("B reset", B::Command56, Texts().set(&FieldTexts::Array_type_CH1, "1"), kUnchanged,
            {"Array_type_CH1=\"3950\"", "Array_type_CH2=\"3950\""}, "", "");

        // The address pair.
        row("station 10", B::Command8, Texts().set(&FieldTexts::Slaveaddr, "10"), 2, {"CH1=\" \""}, "0A 03 00 28 00 01",
            "0A 03 00 28 00 01 05 79");
        // 255 fills the single address byte; the next row covers the other end, where 0 is
        // accepted as well.
        row("station 255", B::Command8, Texts().set(&FieldTexts::Slaveaddr, "255"), 2, {"CH1=\" \""},
            "FF 03 00 28 00 01", "FF 03 00 28 00 01 11 DC");
        row("station 0", B::Command8, Texts().set(&FieldTexts::Slaveaddr, "0"), 2, {"CH1=\" \""}, "00 03 00 28 00 01",
            "00 03 00 28 00 01 05 D3");
    }
    void buttons()
    {
        QFETCH(RequestButton, button);
        QFETCH(FieldTexts, texts);
        QFETCH(int, pendingCmd);
        QFETCH(QStringList, updates);
        QFETCH(QString, request);
        QFETCH(QString, frame);

        const RequestPlan plan = PlanRequest(button, texts);
        // Checked first: a refusal would leave the rest of the plan empty, and the later
        // comparisons would hide the real cause.
        QVERIFY(!plan.message);
        // Turns an absent code into the marker, so "no code" and "code 0" fail differently.
        QCOMPARE(plan.pendingCmd.value_or(kUnchanged), pendingCmd);
        QCOMPARE(Describe(plan.fieldUpdates), updates);
        QCOMPARE(plan.request, Bytes(request));
        // The resets send nothing, so they have no frame to compare; the line above has already
        // checked that the request is empty.
        if (!request.isEmpty())
            QCOMPARE(Framed(plan.request), frame);
    }

    // A tool names the station by number: Slaveaddr is not read, the rest as the button.
    void requestsAtAStationByNumber_data()
    {
        QTest::addColumn<RequestButton>("button");
        QTest::addColumn<int>("station");
        QTest::addColumn<FieldTexts>("texts");
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("refusedField"); // -1: sent

        // Rows that are sent leave out the last argument; -1 then stands for no refusal.
        const auto row = [](const char* name, B button, int station, const Texts& texts, const char* request,
                            int refused = -1) {
            QTest::newRow(name) << button << station << FieldTexts(texts) << QString::fromLatin1(request) << refused;
        };
        // PlanRequest would refuse "abc" as a station. Here the number 7 supplies the address
        // byte.
        row("read whatever Slaveaddr holds", B::Command8, 7, Texts().set(&FieldTexts::Slaveaddr, "abc"),
            "07 03 00 28 00 01");
        // 247 is 0xF7, and temp_High still selects the 0x3C registers, since only the station text
        // is bypassed.
        row("0.01 degree read", B::Command12, 247, Texts().high(), "F7 03 00 3c 00 02");
        row("typed write", B::Command3, 3, Texts().set(&FieldTexts::just1, "1.25"), "03 06 01 F4 00 7D");
        row("two values", B::Command55, 12, Texts(), "0C 10 02 58 00 02 04 0F 6E 0F 6E");
        row("list write", B::Command64, 4, Texts().pick(&FieldTexts::usart_stop, 2), "04 06 00 08 00 02");
        // The number 9 is ignored just as Slaveaddr is: this request keeps station 00 on both
        // paths.
        row("the offsets read stays at station 0", B::Command22, 9, Texts(), "00 03 01 F4 00 02");
        row("a value that does not encode", B::Command3, 3, Texts().set(&FieldTexts::just1, "x"), "",
            int(Field::just1));
    }
    void requestsAtAStationByNumber()
    {
        QFETCH(RequestButton, button);
        QFETCH(int, station);
        QFETCH(FieldTexts, texts);
        QFETCH(QString, request);
        QFETCH(int, refusedField);

        // The column is an int, so a row must keep its station within 0 to 255; a larger number
        // would wrap in the cast.
        const RequestPlan plan = PlanRequestAt(button, static_cast<uint8_t>(station), texts);
        QCOMPARE(plan.request, Bytes(request));
        // The field in a message is optional. One without a field is counted as Slaveaddr, so it
        // cannot pass for a sent request.
        QCOMPARE(plan.message ? int(plan.message->field.value_or(Field::Slaveaddr)) : -1, refusedField);
    }

    // A refused button changes nothing: no code, no cleared field, no request.
    void refusals_data()
    {
        QTest::addColumn<RequestButton>("button");
        QTest::addColumn<FieldTexts>("texts");
        QTest::addColumn<QString>("text");
        QTest::addColumn<PromptIcon>("icon");

        const auto row = [](const char* name, B button, const Texts& texts, const QString& text, PromptIcon icon) {
            QTest::newRow(name) << button << FieldTexts(texts) << text << icon;
        };
        // This has to match SelectionMessage() exactly, line break included, because refusals()
        // works out the expected kind by comparing the two.
        const QString select = QStringLiteral("请先选择\n");
        row("baud without selection", B::Command6, Texts(), select, PromptIcon::None);
        row("stop without selection", B::Command64, Texts(), select, PromptIcon::None);
        row("parity without selection", B::Command60, Texts(), select, PromptIcon::None);
        // Two things are wrong at once, no baud rate and a bad station; the missing selection is
        // the one reported.
        row("selection asked before station", B::Command6, Texts().set(&FieldTexts::Slaveaddr, "x"), select,
            PromptIcon::None);

        // Builds the expected text from the field, so these rows test which field is blamed. The
        // wording itself is pinned by encodingMessages.
        const auto bad = [](Field f) { return EncodingErrorMessage(f); };
        row("station 256 on a read", B::Command8, Texts().set(&FieldTexts::Slaveaddr, "256"), bad(Field::Slaveaddr),
            PromptIcon::Warning);
        // Command12 normally blanks CH1 and CH2, so this row shows that a refusal comes without
        // those updates.
        row("station -1 on a clearing read", B::Command12, Texts().set(&FieldTexts::Slaveaddr, "-1"),
            bad(Field::Slaveaddr), PromptIcon::Warning);
        // A station must be a whole number and is not rounded, unlike the offsets and B values.
        // The baud rate is picked so that the selection check does not answer first.
        row("station 1.5 on a list write", B::Command6,
            Texts().set(&FieldTexts::Slaveaddr, "1.5").pick(&FieldTexts::bt, 5), bad(Field::Slaveaddr),
            PromptIcon::Warning);
        // Both texts are bad, and the message has to name the station.
        row("station checked before the value", B::Command3,
            Texts().set(&FieldTexts::Slaveaddr, "").set(&FieldTexts::just1, "x"), bad(Field::Slaveaddr),
            PromptIcon::Warning);
        // The first offset, "0", encodes, so the blame falls on the second. 327.675 × 100 =
        // 32767.5 rounds to the even 32768, one past the signed limit.
        row("second offset named", B::Command19, Texts().set(&FieldTexts::just2, "327.675"), bad(Field::just2),
            PromptIcon::Warning);
        // The range applies after rounding: 32767.5 goes to 32768 and no longer fits.
        row("second B value named", B::Command55, Texts().set(&FieldTexts::Array_type_CH2, "32767.5"),
            bad(Field::Array_type_CH2), PromptIcon::Warning);
        row("station register 65536", B::Command21, Texts().set(&FieldTexts::fhGPRSaddr, "65536"),
            bad(Field::fhGPRSaddr), PromptIcon::Warning);
    }
    void refusals()
    {
        QFETCH(RequestButton, button);
        QFETCH(FieldTexts, texts);
        QFETCH(QString, text);
        QFETCH(PromptIcon, icon);

        const RequestPlan plan = PlanRequest(button, texts);
        // Must come before the lines that dereference the message; QVERIFY leaves the function
        // when it fails.
        QVERIFY(plan.message);
        QCOMPARE(RefusalText(*plan.message), text);
        // The expected kind is not a column: it follows from the text, the selection prompt
        // meaning NoSelection and any other text BadField.
        QCOMPARE(plan.message->kind, text == SelectionMessage() ? RefusalKind::NoSelection : RefusalKind::BadField);
        QCOMPARE(plan.message->icon, icon);
        // These last checks guard against a half-applied plan: a button pressing on with a code or
        // blanked fields but no request would leave the window waiting for nothing.
        QVERIFY(!plan.pendingCmd);
        QVERIFY(plan.fieldUpdates.isEmpty());
        QVERIFY(plan.request.isEmpty());
    }

    // Each message names the frame of its field and the range it accepts.
    void encodingMessages_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("text");
        // The texts are written out in full here, so a change of wording or range has to be made
        // in this table too. The two address fields differ in range: one byte for Slaveaddr, a
        // whole register for fhGPRSaddr.
        QTest::newRow("Slaveaddr") << Field::Slaveaddr << QStringLiteral("地址格式错误，应为0~255的整数");
        QTest::newRow("fhGPRSaddr") << Field::fhGPRSaddr << QStringLiteral("站地址设置格式错误，应为0~65535的整数");
        QTest::newRow("just1") << Field::just1 << QStringLiteral("偏移值设置CH1格式错误，应为-327.68~327.67的数值");
        QTest::newRow("just2") << Field::just2 << QStringLiteral("偏移值设置CH2格式错误，应为-327.68~327.67的数值");
        QTest::newRow("Array_type_CH1") << Field::Array_type_CH1
                                        << QStringLiteral("传感器B值设置CH1格式错误，应为-32768~32767的数值");
        QTest::newRow("Array_type_CH2") << Field::Array_type_CH2
                                        << QStringLiteral("传感器B值设置CH2格式错误，应为-32768~32767的数值");
    }
    void encodingMessages()
    {
        QFETCH(Field, field);
        QFETCH(QString, text);
        QCOMPARE(EncodingErrorMessage(field), text);
    }
};

// Runs the slots without creating an application object, which is enough because the code under
// test is called directly and needs no event loop. The moc file included after it is required
// since the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(tst_requestcatalogue)
#include "tst_requestcatalogue.moc"
