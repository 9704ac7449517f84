/*
 * Translates between RTU frames and Modbus TCP ADUs, and cuts a byte stream into whole ADUs.
 * Header numbers go high byte first.
 */
#include "Mbap.h"

#include "Module1.h"

namespace Mbap {

namespace {
uint16_t Word(const QByteArray& b, qsizetype at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }
void AppendWord(QByteArray& b, uint16_t w) { b.append(char(w >> 8)).append(char(w & 0xFF)); }
} // namespace

QByteArray Encode(const Adu& adu)
{
    QByteArray out;
    out.reserve(kHeaderLength + adu.pdu.size());
    AppendWord(out, adu.transaction);
    AppendWord(out, 0);
    // The unit id counts as well: a PDU of 5 bytes gives 6.
    AppendWord(out, uint16_t(adu.pdu.size() + 1));
    out.append(char(adu.unit));
    out += adu.pdu;
    return out;
}

std::optional<Adu> FromRtu(const QByteArray& rtuFrame, uint16_t transaction)
{
    // Station, function, CRC: four bytes at the least.
    if (rtuFrame.size() < 4 || rtuFrame.size() - 3 > kLongestLength - 1)
        return std::nullopt;
    const QByteArray body = rtuFrame.first(rtuFrame.size() - 2);
    if (WithCRC(body) != rtuFrame)
        return std::nullopt;
    return Adu{transaction, uint8_t(body[0]), body.mid(1)};
}

QByteArray ToRtu(const Adu& adu)
{
    QByteArray body;
    body.append(char(adu.unit));
    body += adu.pdu;
    return WithCRC(body);
}

bool Reader::Feed(const QByteArray& bytes, QList<Adu>& adus)
{
    buffer += bytes;
    while (buffer.size() >= kHeaderLength) {
        const uint16_t protocol = Word(buffer, 2);
        const int length = Word(buffer, 4);
        // The shortest length is 2: the unit id and a function code. ADUs read before a bad header
        // stay in adus.
        if (protocol != 0 || length < 2 || length > kLongestLength) {
            buffer.clear();
            return false;
        }
        // The unit id is in both the header and the length, hence the 1 taken off: a length of 6
        // makes 12 bytes in all. An incomplete ADU waits in the buffer for the next Feed.
        const qsizetype whole = kHeaderLength - 1 + length;
        if (buffer.size() < whole)
            break;
        adus.append({Word(buffer, 0), uint8_t(buffer[6]), buffer.mid(kHeaderLength, length - 1)});
        buffer.remove(0, whole);
    }
    return true;
}

} // namespace Mbap
