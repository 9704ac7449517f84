/*
 * Turns ADUs into bytes and a received stream back into ADUs. Append gathers bytes in one buffer,
 * and repeated calls to Take cut ADUs off its front until none is complete. An impossible length
 * latches the broken state, in which further bytes are dropped until Clear.
 */
#include "MbapFramer.h"

namespace {

uint16_t WordAt(const QByteArray& bytes, qsizetype i)
{
    return static_cast<uint16_t>(uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1]));
}

void AppendWord(QByteArray& bytes, uint16_t word) { bytes.append(char(word >> 8)).append(char(word & 0xFF)); }

} // namespace

QByteArray EncodeMbap(const MbapAdu& adu)
{
    QByteArray bytes;
    AppendWord(bytes, adu.transaction);
    AppendWord(bytes, 0);
    // The 1 is the unit id: a PDU of 5 bytes gives length 6.
    AppendWord(bytes, static_cast<uint16_t>(1 + adu.pdu.size()));
    bytes.append(char(adu.unit));
    bytes.append(adu.pdu);
    return bytes;
}

void MbapFramer::Append(const QByteArray& bytes)
{
    if (!broken)
        buffer.append(bytes);
}

std::optional<MbapAdu> MbapFramer::Take()
{
    while (!broken && buffer.size() >= kMbapHeaderBytes) {
        const uint16_t length = WordAt(buffer, 4);
        // At least the unit id and a function code.
        if (length < 2 || length > kMbapLongestLength) {
            broken = true;
            buffer.clear();
            return std::nullopt;
        }
        // The length already counts the header's last byte, the unit id, so length 6 means 12
        // bytes in all.
        const qsizetype total = kMbapHeaderBytes - 1 + length;
        if (buffer.size() < total)
            return std::nullopt;
        MbapAdu adu;
        adu.transaction = WordAt(buffer, 0);
        const uint16_t protocol = WordAt(buffer, 2);
        adu.unit = uint8_t(buffer[6]);
        adu.pdu = buffer.mid(kMbapHeaderBytes, total - kMbapHeaderBytes);
        buffer.remove(0, total);
        if (protocol == 0)
            return adu;
    }
    return std::nullopt;
}

void MbapFramer::Clear()
{
    buffer.clear();
    broken = false;
}
