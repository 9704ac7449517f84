/*
 * Computes and checks the CRC of a Modbus RTU frame and converts between bytes, numbers and text.
 * WithCRC and CheckCRC share the QByteArray form of GetCRC, which limits the count and leaves the
 * work to the pointer form. The two text readers give a whole result or none.
 */
#include "Module1.h"

void GetCRC(const char* Data, int16_t Nums, uint8_t& crcL, uint8_t& crcH)
{
    uint16_t r = 0xFFFF;
    for (int i = 0; i < Nums; ++i) {
        // Without the cast a byte from 0x80 up could be sign-extended and disturb the high half of
        // r.
        r ^= static_cast<uint8_t>(Data[i]);
        // Bits are taken lowest first, hence 0xA001, the bit-reversed form of the polynomial
        // 0x8005.
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? static_cast<uint16_t>((r >> 1) ^ 0xA001) : static_cast<uint16_t>(r >> 1);
    }
    crcL = static_cast<uint8_t>(r & 0xFF);
    crcH = static_cast<uint8_t>(r >> 8);
}

void GetCRC(const QByteArray& Data, int16_t Nums, uint8_t& crcL, uint8_t& crcH)
{
    // The pointer form cannot know where the array ends, so the count is limited here.
    const int16_t covered = Nums > Data.size() ? static_cast<int16_t>(Data.size()) : Nums;
    GetCRC(Data.constData(), covered, crcL, crcH);
}

bool CheckCRC(const QByteArray& Data, int16_t Nums)
{
    // At least one byte must precede the two CRC bytes; the test also keeps both index reads below
    // inside Data.
    if (Nums < 3 || Nums > Data.size())
        return false;
    uint8_t lo = 0, hi = 0;
    GetCRC(Data, static_cast<int16_t>(Nums - 2), lo, hi);
    return lo == static_cast<uint8_t>(Data[Nums - 2]) && hi == static_cast<uint8_t>(Data[Nums - 1]);
}

QString GetHEXString(const QByteArray& bData)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bData.size() * 3);
    for (int i = 0; i < bData.size(); ++i) {
        const auto b = static_cast<uint8_t>(bData[i]);
        if (i > 0)
            out += QLatin1Char(' ');
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 0x0F]);
    }
    return out;
}

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QStringView trimSpaces(QStringView s)
{
    // Only the space character is dropped, not tabs. For a text of spaces alone b reaches e and
    // the view is empty.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.sliced(b, e - b);
}

} // namespace

std::optional<QByteArray> GetByteArrForHexString(const QString& inHexString, const QString& Delimiter)
{
    const QStringView text = trimSpaces(inHexString);
    if (text.isEmpty() || Delimiter.isEmpty())
        return std::nullopt;
    QByteArray out;
    // split keeps empty parts, so a doubled or trailing delimiter gives an empty token and fails
    // the conversion.
    for (QStringView token : text.split(Delimiter)) {
        if (token.isEmpty() || token.size() > 2)
            return std::nullopt;
        int value = 0;
        for (QChar c : token) {
            const int d = hexDigit(c);
            if (d < 0)
                return std::nullopt;
            // "1F" gives 1, then 1 * 16 + 15 = 31; two digits at most keep the value within a
            // byte.
            value = value * 16 + d;
        }
        out.append(static_cast<char>(value));
    }
    return out;
}

std::optional<QList<int32_t>> initArr_Long(const QString& sArr)
{
    if (sArr.isEmpty())
        return std::nullopt;
    QList<int32_t> out;
    for (QStringView item : QStringView(sArr).split(QLatin1Char(','))) {
        bool ok = false;
        const int value = item.toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
        out.append(value);
    }
    return out;
}

QByteArray WithCRC(QByteArray body)
{
    uint8_t lo = 0, hi = 0;
    // Taken before either byte is appended, so that the CRC covers the body alone.
    GetCRC(body, static_cast<int16_t>(body.size()), lo, hi);
    body.append(static_cast<char>(lo));
    body.append(static_cast<char>(hi));
    return body;
}
