#pragma once
// The virtual module's command line.

#include "LineSettings.h"
#include "LiveValues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where the tool reaches the module: a pseudo-terminal, the line's bytes over a
// TCP connection (a serial device server in raw mode), or Modbus TCP through a
// gateway in front of the line.
enum class SimTransport { Pty, RawTcp, ModbusTcp };

struct ListenAddress
{
    std::string host = "127.0.0.1";
    uint16_t port = 0; // 0: a free port
};

// "[HOST:]PORT" (an IPv6 host in brackets); none when malformed.
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

inline constexpr int kDefaultGatewayWaitMs = 1000;

struct SimOptions
{
    std::string linkPath; // empty: the default under the runtime folder
    SimTransport transport = SimTransport::Pty;
    ListenAddress listen;
    // Modbus TCP: how long the gateway waits for a module's reply.
    int gatewayWaitMs = kDefaultGatewayWaitMs;
    bool gatewayWaitGiven = false;
    LineSettings line;
    uint16_t station = 1;
    uint16_t hardwareId;
    LiveConfig live;
    int replyDelayMs = 0;
    bool silent = false;
    bool garbage = false;
    int unplugAfter = 0; // 0: never
    std::string logPath; // empty: no log; else every frame received, as a hex line
    // empty: none; else a file whose number is the bath temperature, read before each reply
    std::string bathFile;
    bool help = false;

    // A line with real timing: every byte takes its character time both ways.
    bool paced = false;
    // Bytes to the tool are handed over as a USB adapter does (implies paced).
    std::optional<int> usbLatencyMs;
    // The tool hears its own bytes back before any reply (implies paced).
    bool echo = false;
    // One module per station on the line; empty: one module at `station`.
    std::vector<uint16_t> stations;
    bool stationGiven = false;
    bool idGiven = false;
};

// Fills options from argv; on a bad argument returns false with a message.
bool ParseSimOptions(int argc, char** argv, SimOptions& options, std::string& error);
const char* SimUsage();

inline constexpr double kBathMinCelsius = -200;
inline constexpr double kBathMaxCelsius = 300;
// A bath temperature as --fixed-temp or the bath file gives it; none when it is
// not a number in kBathMinCelsius..kBathMaxCelsius.
std::optional<double> ParseBathText(const std::string& text);
