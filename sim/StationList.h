#pragma once
// The stations of the modules on one virtual line, as given on the command line:
// "3,7,12", ranges such as "1-4", or both ("1-4,9").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr uint16_t kLowestStation = 1;
inline constexpr uint16_t kHighestStation = 247; // 248..255 are reserved, 0 is every module

// The stations in the order given; none, with a message, for an empty item, a
// station outside 1..247, a backward range or a station named twice.
std::optional<std::vector<uint16_t>> ParseStationList(const std::string& text, std::string& error);

// A hardware ID for each module: counted on from `first` when one was given,
// else derived from each station, so that no two modules share one.
std::vector<uint16_t> HardwareIds(const std::vector<uint16_t>& stations, std::optional<uint16_t> first);
