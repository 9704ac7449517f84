#pragma once
// The words of read-reg and write-reg: register addresses in decimal, 0x hex or
// by the map's name, counts and raw values, checked before anything is sent.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct RegisterRange
{
    uint16_t first;
    uint16_t count;
};

struct RegisterWrite
{
    uint16_t address;
    uint16_t value; // the 16 bits as sent
};

// "0x0258" style: four upper-case hex digits.
QString HexWord(uint16_t v);
// "b1 (0x0258)" for a register the map names, "0x0100" for one it does not.
QString RegisterLabel(uint16_t address);

// An address: 0 to 65535 in decimal, 0x0 to 0xFFFF, or a key of the register map ("b1").
std::optional<uint16_t> RegisterAddress(const QString& text);
// A raw value: 0 to 65535, -32768 to -1 (two's complement), or 0x0 to 0xFFFF.
std::optional<uint16_t> RawValue(const QString& text);

// ADDRESS [COUNT]: at most 125 registers, none past 0xFFFF.
std::optional<RegisterRange> ParseRegisterRange(const QStringList& words, QString& error);
// ADDRESS=VALUE; without force only a register the map lists as writable, with a
// value that write would take for it.
std::optional<RegisterWrite> ParseRegisterWrite(const QStringList& words, bool force, QString& error);
