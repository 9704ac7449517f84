// Arbitrary command lines of the virtual module (arguments split at NUL bytes):
// never a crash, a refusal always says why, and what is accepted is a line the
// module can serve: stations 1..247, none twice, never both --station and
// --stations, and every option that needs pacing turns it on.
#include "SimOptions.h"
#include "StationList.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<std::string> words{"zrv7716-sim"};
    for (const QByteArray& part : bytes.split('\0'))
        words.push_back(part.toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    SimOptions options;
    std::string error;
    if (!ParseSimOptions(static_cast<int>(words.size()), argv.data(), options, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (options.stationGiven && !options.stations.empty())
        std::abort();
    std::vector<uint16_t> sorted = options.stations;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        std::abort();
    for (const uint16_t station : sorted)
        if (station < kLowestStation || station > kHighestStation)
            std::abort();
    if ((options.echo || options.usbLatencyMs) && !options.paced)
        std::abort();
    if (options.usbLatencyMs && (*options.usbLatencyMs < 0 || *options.usbLatencyMs > 1000))
        std::abort();
    const std::vector<uint16_t> ids =
        HardwareIds(options.stations, options.idGiven ? std::optional(options.hardwareId) : std::nullopt);
    std::vector<uint16_t> sortedIds = ids;
    std::sort(sortedIds.begin(), sortedIds.end());
    if (ids.size() != options.stations.size() ||
        std::adjacent_find(sortedIds.begin(), sortedIds.end()) != sortedIds.end())
        std::abort();
    return 0;
}
