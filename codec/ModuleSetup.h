#pragma once
// A module's set-up as its registers hold it, and the one table between the
// two: which register holds which value and how its 16 bits are read.

#include <QString>
#include <cstdint>
#include <optional>

struct ModuleSetup
{
    int station = 1;
    int baudCode = 5; // 9600
    int stopCode = 0;
    int parityCode = 0;
    int offset1 = 0; // register values, 0.01 degree
    int offset2 = 0;
    int b1 = 3950; // register values as written, two's complement
    int b2 = 3950;
    std::optional<int> id; // the module's hardware ID when the file was made
    QString tool;          // the program and version that made the file

    bool SameSettings(const ModuleSetup& o) const
    {
        return station == o.station && baudCode == o.baudCode && stopCode == o.stopCode && parityCode == o.parityCode &&
               offset1 == o.offset1 && offset2 == o.offset2 && b1 == o.b1 && b2 == o.b2;
    }
};

// The 16 bits of a register the set-up holds; none for a register it does not
// hold (and for the ID while the set-up has none).
std::optional<uint16_t> SetupRegister(const ModuleSetup& setup, uint16_t address);
// Puts a register's bits into the set-up; false for a register it does not hold.
// Offsets and B values are read in two's complement, as the window writes them.
bool TakeSetupRegister(ModuleSetup& setup, uint16_t address, uint16_t bits);
