// Arbitrary field texts for every button: never a crash; a plan either sends a
// request or shows a message, never both; every request is a whole frame body
// whose values are what the encoding rules make of the texts, checked here
// against an independent reading of the numbers.
#include "RequestCatalogue.h"
#include "RtuFrame.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace {

[[noreturn]] void fail() { std::abort(); }

// A plain decimal as the operator may type it: optional sign, digits, one point.
std::optional<double> plainDecimal(const QString& s)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!form.match(s).hasMatch())
        return std::nullopt;
    // strtod reads any length of digits (Qt's toDouble refuses very long texts).
    const QByteArray latin = s.toLatin1();
    return std::strtod(latin.constData(), nullptr);
}

int registerAt(const QByteArray& body, int pos)
{
    return static_cast<int16_t>((static_cast<uint8_t>(body[pos]) << 8) | static_cast<uint8_t>(body[pos + 1]));
}

void checkValue(const QString& text, int value, double scale)
{
    const auto d = plainDecimal(text);
    if (!d || std::fabs(*d * scale - value) > 0.5 + 1e-6)
        fail();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const auto button = static_cast<RequestButton>(data[0] % (static_cast<int>(RequestButton::Command56) + 1));
    FieldTexts texts;
    texts.bt = static_cast<int8_t>(data[1]) % 13;
    texts.usart_stop = static_cast<int8_t>(data[2]) % 4;
    texts.usart_PS = static_cast<int8_t>(data[3]) % 4;
    texts.temp_High = data[1] & 0x80;
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4))
            .split(QLatin1Char('\x1f'));
    QString* fields[] = {&texts.Slaveaddr, &texts.fhGPRSaddr,     &texts.just1,
                         &texts.just2,     &texts.Array_type_CH1, &texts.Array_type_CH2};
    for (qsizetype i = 0; i < qsizetype(std::size(fields)); ++i)
        *fields[i] = i < parts.size() ? parts[i] : QStringLiteral("1");

    const RequestPlan plan = PlanRequest(button, texts);
    if (plan.message && (!plan.request.isEmpty() || plan.pendingCmd || !plan.fieldUpdates.isEmpty()))
        fail();
    if (plan.request.isEmpty())
        return 0;
    const QByteArray* body = &plan.request;
    // Whole: as long as its function and byte count say, CRC aside.
    if (body->size() < 6 || RequestLength(*body) != body->size() + 2)
        fail();
    const int station = static_cast<uint8_t>((*body)[0]);
    const bool stationZeroRead = button == RequestButton::Command22 || button == RequestButton::Command54;
    if (!stationZeroRead) {
        const auto typed = plainDecimal(texts.Slaveaddr);
        if (!typed || *typed != station)
            fail();
    } else if (station != 0) {
        fail();
    }
    switch (button) {
    case RequestButton::Command3: checkValue(texts.just1, registerAt(*body, 4), 100); break;
    case RequestButton::Command13: checkValue(texts.just2, registerAt(*body, 4), 100); break;
    case RequestButton::Command19:
        checkValue(texts.just1, registerAt(*body, 7), 100);
        checkValue(texts.just2, registerAt(*body, 9), 100);
        break;
    case RequestButton::Command26: checkValue(texts.Array_type_CH1, registerAt(*body, 4), 1); break;
    case RequestButton::Command41: checkValue(texts.Array_type_CH2, registerAt(*body, 4), 1); break;
    case RequestButton::Command55:
        checkValue(texts.Array_type_CH1, registerAt(*body, 7), 1);
        checkValue(texts.Array_type_CH2, registerAt(*body, 9), 1);
        break;
    case RequestButton::Command21: checkValue(texts.fhGPRSaddr, static_cast<uint16_t>(registerAt(*body, 4)), 1); break;
    case RequestButton::Command6:
        // The guard's 43000 -> 9600 holds for the plan too: code 8 is never written.
        if ((*body)[5] != (texts.bt == 8 ? 5 : texts.bt))
            fail();
        break;
    default: break;
    }
    return 0;
}
