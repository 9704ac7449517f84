#pragma once
// Frame codec: CRC-16/MODBUS, hex text and the comma list of baud rates.
// Stateless; byte arrays are QByteArray, whose elements are read as unsigned bytes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// CRC over the first Nums bytes of Data (none when Nums <= 0, giving FF FF).
void GetCRC(const char* Data, int16_t Nums, uint8_t& crcL, uint8_t& crcH);
void GetCRC(const QByteArray& Data, int16_t Nums, uint8_t& crcL, uint8_t& crcH);

// True when the last two of the first Nums bytes are the CRC of the bytes before them.
bool CheckCRC(const QByteArray& Data, int16_t Nums);

// "0A FF 00": two upper-case digits a byte, single spaces; empty for an empty array.
QString GetHEXString(const QByteArray& bData);

// Reads hex text: leading and trailing spaces are dropped, then every token between
// delimiters must be a 1- or 2-digit hex number. Any bad or empty token fails the
// whole conversion (no partial result).
std::optional<QByteArray> GetByteArrForHexString(const QString& inHexString, const QString& Delimiter);

// "300,600,1200" -> {300, 600, 1200}; fails as a whole on an empty text or an item
// that is not a signed 32-bit decimal number.
std::optional<QList<int32_t>> initArr_Long(const QString& sArr);

// Appends the two CRC bytes, low byte first, to a frame body.
QByteArray WithCRC(QByteArray body);
