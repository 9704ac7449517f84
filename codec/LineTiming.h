#pragma once
// The arithmetic of characters and silences on an asynchronous serial line: a
// character is a start bit, 8 data bits, a parity bit if any and its stop bits;
// a Modbus RTU frame ends at a silence of 3.5 characters, and its characters
// follow each other with gaps under 1.5 characters. Above 19200 bit/s both are
// fixed, at 1750 and 750 microseconds.

#include "ModuleLineCodes.h"

#include <QtGlobal>
#include <cstdint>

struct LineShape
{
    int baud = 9600;
    bool parityBit = false;
    LineCode::StopBits stopBits = LineCode::StopBits::One;
};

// 10 for 8N1, 11 with a parity bit or 2 stop bits, 12 with both; 10.5 with 1.5 stop bits.
double BitsPerCharacter(bool parityBit, LineCode::StopBits stopBits);
double BitsPerCharacter(const LineShape& line);
// The time n characters take on the line, in microseconds, rounded up.
int64_t CharactersUs(qsizetype n, const LineShape& line);
// The silence that ends a frame: 3.5 characters, 1750 microseconds above 19200 bit/s.
int64_t FrameSilenceUs(const LineShape& line);
// The longest gap between two characters of one frame: 1.5 characters, 750 microseconds above 19200 bit/s.
int64_t CharacterGapUs(const LineShape& line);
