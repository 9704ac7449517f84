#pragma once
// The codes a request leaves in the request cycle's PendingCmd. A reply is
// decoded by the code it was accepted under (ReplyDecoder), so each code names
// what its reply shows, and every request of a kind leaves the same one. The
// values are those the main window has always used; the tools' own codes lie far
// above them, so that the window decodes their replies into no field.

#include <cstdint>

enum class PendingCmdCode : int32_t {
    Search = -1, // an auto-search has the line; no reply is decoded
    Write = 0,   // a write's reply shows nothing
    Channel1 = 2,
    Channel2 = 3,
    BothChannels = 6,
    HardwareId = 7,
    ModuleTemperature = 8,
    Station = 9,
    BaudCode = 10,
    BValue1 = 20,
    BValue2 = 21,
    BothBValues = 28,
    Offset1 = 31,
    Offset2 = 32,
    BothOffsets = 39,
    StopCode = 40,
    ParityCode = 41,
    Resistance1 = 50,
    Resistance2 = 51,
    BothResistances = 58,
    BusSweep = 9100,  // the bus overview's reads
    TrendList = 9200, // the live trend's reads of a list of modules
};

// The code as PendingCmd holds it.
constexpr int32_t CodeOf(PendingCmdCode code) { return static_cast<int32_t>(code); }
