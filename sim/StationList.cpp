/*
 * Turns the station text from the command line into a checked list of station numbers, and that
 * list into one hardware ID per module. The text is cut at commas, and each item is read as a
 * range whose ends are equal when it has no dash. The first bad item ends the parsing with a
 * message, so a caller never gets part of a list. The IDs follow the order of the stations.
 */
#include "StationList.h"

#include "ModuleRegisters.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

std::optional<uint16_t> ParseStation(const std::string& text)
{
    // strtol would take signs and leading spaces, so only digits are let through. Three of them at
    // most keep the value within 999, far from overflow.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 3)
        return std::nullopt;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < kLowestStation || value > kHighestStation)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

} // namespace

std::optional<std::vector<uint16_t>> ParseStationList(const std::string& text, std::string& error)
{
    std::vector<uint16_t> stations;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const size_t dash = item.find('-');
        const auto low = ParseStation(item.substr(0, dash));
        // "1-4" gives 1 and 4. "1-2-3" leaves "2-3" as the upper end, which is refused for its
        // dash, and "-4" fails on its empty lower end.
        const auto high = dash == std::string::npos ? low : ParseStation(item.substr(dash + 1));
        if (!low || !high) {
            error = "not a station of 1 to 247: \"" + item + "\"";
            return std::nullopt;
        }
        if (*high < *low) {
            error = "backward range: \"" + item + "\"";
            return std::nullopt;
        }
        for (unsigned station = *low; station <= *high; ++station) {
            if (std::find(stations.begin(), stations.end(), station) != stations.end()) {
                error = "station " + std::to_string(station) + " named twice";
                return std::nullopt;
            }
            stations.push_back(static_cast<uint16_t>(station));
        }
        if (comma == std::string::npos)
            return stations;
        // After a trailing comma, from equals the text's length: substr then gives an empty item,
        // which is refused on the next round.
        from = comma + 1;
    }
}

std::vector<uint16_t> HardwareIds(const std::vector<uint16_t>& stations, std::optional<uint16_t> first)
{
    std::vector<uint16_t> ids;
    for (size_t i = 0; i < stations.size(); ++i) {
        // Station 1 keeps the factory ID; the others step away from it.
        const uint32_t id = first ? uint32_t(*first) + i : uint32_t(kDefaultHardwareId) + stations[i] - 1;
        ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
}
