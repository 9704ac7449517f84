#pragma once
// Request and reply frames for the sim's tests, written as hex text.

#include "Module1.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// "01 03 00 28 00 02" -> those bytes plus their CRC.
inline QByteArray frameOf(const char* hexBody)
{
    return WithCRC(GetByteArrForHexString(QString::fromLatin1(hexBody), QStringLiteral(" ")).value());
}

inline QByteArray readRequest(uint8_t station, uint16_t first, uint16_t count)
{
    QByteArray body;
    body.append(char(station)).append(char(0x03));
    body.append(char(first >> 8)).append(char(first & 0xFF));
    body.append(char(count >> 8)).append(char(count & 0xFF));
    return WithCRC(body);
}

inline uint16_t wordAt(const QByteArray& bytes, qsizetype i)
{
    return static_cast<uint16_t>(uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1]));
}
