/*
 * Turns argv into a checked SimOptions and holds the help text. ParseSimOptions() splits each
 * argument into a name and perhaps a value, looks the name up first among the flags and then among
 * the options with a value, and lets the setter found there store the result. A setter of a value
 * answers just true or false; the loop makes the message and for some options parses the value
 * again to learn the reason. Rules between --station, --stations and the transport's own options
 * are checked after the loop, so they don't depend on the order of arguments.
 */
#include "SimOptions.h"

#include "ModuleRegisters.h"
#include "StationList.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace {

// The whole text must be one number from low to high, both included. Callers choose limits that
// fit the target type and can then cast the result without another check.
std::optional<long long> ParseInteger(const std::string& text, long long low, long long high)
{
    // strtoll would read nothing from an empty text, leave `end` at the closing zero and return 0,
    // so it would pass as a 0.
    if (text.empty())
        return std::nullopt;
    // strtoll reports overflow through errno but does not reset it on success; an older error
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0); // 0x... accepted
    // *end catches text after the number: "10ms" stops at the m and is refused.
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // An overflow such as 1e999 comes back as infinity, and strtod also reads "inf" and "nan". NaN
    // has to be stopped here because it would pass the callers' < and > range checks.
    if (*end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "CH=VALUE" with CH 1, 2, CH1 or CH2 and VALUE a number in [low, high].
template <typename Value>
bool SetPerSensor(std::array<Value, 2>& values, const std::string& text, double low, double high)
{
    // For --sensor-b "2=3950" the channel is "2", so index is 1, and 3950 lies within 1..32767:
    // values[1] becomes 3950. A second '=' ends up in the number and makes ParseNumber() fail.
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string channel = text.substr(0, eq);
    // Stays -1 for any other channel name, which the test below refuses before it is used as an
    // index.
    int index = -1;
    if (channel == "1" || channel == "CH1")
        index = 0;
    else if (channel == "2" || channel == "CH2")
        index = 1;
    const auto value = ParseNumber(text.substr(eq + 1));
    if (index < 0 || !value || *value < low || *value > high)
        return false;
    // Reached only when channel and number are both good, so a refused text leaves the array as it
    // was.
    values[static_cast<std::size_t>(index)] = *value;
    return true;
}

} // namespace

// Also called by the server for the text of the bath file, before each answer, so bad text has to
// give none and leave the last temperature in force.
std::optional<double> ParseBathText(const std::string& text)
{
    std::string trimmed = text;
    // A file's number usually ends in a line break, which ParseNumber() would refuse as trailing
    // text: "25.0\n" becomes "25.0" here. Blank text becomes empty and gives none. The cast is
    // needed because isspace is undefined for negative char values.
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front())))
        trimmed.erase(trimmed.begin());
    const auto t = ParseNumber(trimmed);
    if (!t || *t < kBathMinCelsius || *t > kBathMaxCelsius)
        return std::nullopt;
    return t;
}

std::optional<ListenAddress> ParseListenAddress(const std::string& text)
{
    ListenAddress address;
    // Without a colon the whole text is the port and the host keeps its default.
    std::string port = text;
    // The last colon separates the port, so "[::1]:502" splits into "[::1]" and "502", and the
    // brackets are then removed. A bare "::1" leaves ":" as the host and is refused below.
    if (const auto colon = text.rfind(':'); colon != std::string::npos) {
        address.host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (address.host.size() >= 2 && address.host.front() == '[' && address.host.back() == ']')
            address.host = address.host.substr(1, address.host.size() - 2);
        else if (address.host.find(':') != std::string::npos)
            return std::nullopt; // an IPv6 host needs its brackets
        // Refuses ":502" and "[]:502": once there is a colon, the default host no longer stands in
        // for a missing one.
        if (address.host.empty())
            return std::nullopt;
    }
    // ParseInteger() alone would also take a sign, leading spaces or 0x. The test for empty is
    // needed because all_of is true for an empty range, as in "localhost:".
    if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
        return std::nullopt;
    // The limit keeps the cast below from wrapping: 70000 is refused, where the cast would make it
    // 4464.
    const auto number = ParseInteger(port, 0, 65535);
    if (!number)
        return std::nullopt;
    address.port = static_cast<uint16_t>(*number);
    return address;
}

namespace {

// Fails for a malformed address and also when a transport has already been chosen, be it the same
// option twice or both of them. The caller sees one false for both cases and tells them apart
// itself.
bool SetListen(SimOptions& o, SimTransport transport, const std::string& v)
{
    const auto address = ParseListenAddress(v);
    if (!address || o.transport != SimTransport::Pty)
        return false;
    o.transport = transport;
    o.listen = *address;
    return true;
}

using ValueSetter = std::function<bool(SimOptions&, const std::string&)>;
using FlagSetter = std::function<void(SimOptions&)>;

// Maps each option that needs a value to its setter. A setter returns false for a bad value, and
// parsing then stops, so it does not matter that some store a value or set a flag before they
// fail.
const std::map<std::string, ValueSetter>& ValueOptions()
{
    static const std::map<std::string, ValueSetter> options = {
        {"--link",
         [](SimOptions& o, const std::string& v) {
             o.linkPath = v;
             // An empty path is refused because an empty linkPath stands for the default one.
             return !v.empty();
         }},
        {"--tcp", [](SimOptions& o, const std::string& v) { return SetListen(o, SimTransport::RawTcp, v); }},
        {"--modbus-tcp", [](SimOptions& o, const std::string& v) { return SetListen(o, SimTransport::ModbusTcp, v); }},
        {"--gateway-wait",
         [](SimOptions& o, const std::string& v) {
             const auto n = ParseInteger(v, 1, 600000);
             if (n)
                 o.gatewayWaitMs = static_cast<int>(*n);
             // Tells a given 1000 from the default of the same value, which CheckTransport() needs
             // to refuse the option on other transports.
             o.gatewayWaitGiven = true;
             return n.has_value();
         }},
        {"--baud",
         [](SimOptions& o, const std::string& v) {
             const auto baud = ParseInteger(v, 1, 4000000);
             if (baud)
                 o.line.baud = static_cast<uint32_t>(*baud);
             return baud.has_value();
         }},
        {"--parity",
         [](SimOptions& o, const std::string& v) {
             // Names must match exactly, so "Even" is refused.
             static const std::map<std::string, Parity> names = {
                 {"none", Parity::None}, {"odd", Parity::Odd}, {"even", Parity::Even}};
             const auto it = names.find(v);
             if (it != names.end())
                 o.line.parity = it->second;
             return it != names.end();
         }},
        {"--stop",
         [](SimOptions& o, const std::string& v) {
             static const std::map<std::string, StopBits> names = {
                 {"1", StopBits::One}, {"1.5", StopBits::OneAndHalf}, {"2", StopBits::Two}};
             const auto it = names.find(v);
             if (it != names.end())
                 o.line.stopBits = it->second;
             return it != names.end();
         }},
        {"--station",
         [](SimOptions& o, const std::string& v) {
             const auto n = ParseInteger(v, 0, 65535);
             if (n)
                 o.station = static_cast<uint16_t>(*n);
             // The station's default of 1 can be given explicitly too, so the conflict with
             // --stations cannot be seen from the number.
             o.stationGiven = true;
             return n.has_value();
         }},
        {"--stations",
         [](SimOptions& o, const std::string& v) {
             // The reason cannot be returned from here; ParseSimOptions() parses the list again to
             // get it.
             std::string ignored;
             const auto list = ParseStationList(v, ignored);
             if (list)
                 o.stations = *list;
             return list.has_value();
         }},
        {"--id",
         [](SimOptions& o, const std::string& v) {
             const auto n = ParseInteger(v, 0, 65535);
             if (n)
                 o.hardwareId = static_cast<uint16_t>(*n);
             // With --stations the server passes hardwareId on as the first ID only when this is
             // set; otherwise the IDs get their own default.
             o.idGiven = true;
             return n.has_value();
         }},
        {"--usb-latency",
         [](SimOptions& o, const std::string& v) {
             const auto n = ParseInteger(v, 0, 1000);
             // 0 is a real latency and differs from none, which is why the field is optional.
             if (n)
                 o.usbLatencyMs = static_cast<int>(*n);
             o.paced = true;
             return n.has_value();
         }},
        {"--open",
         [](SimOptions& o, const std::string& v) {
             if (v != "CH1" && v != "CH2")
                 return false;
             // Sets one channel and leaves the other alone, so --open CH1 --open CH2 opens both.
             o.live.open[v == "CH1" ? 0 : 1] = true;
             return true;
         }},
        {"--fixed-temp",
         [](SimOptions& o, const std::string& v) {
             const auto t = ParseBathText(v);
             // With a bath file this is the starting value: it holds until the file first gives a
             // good number, which then replaces it.
             o.live.fixedCelsius = t;
             return t.has_value();
         }},
        {"--sensor-b", [](SimOptions& o, const std::string& v) { return SetPerSensor(o.live.sensorB, v, 1, 32767); }},
        {"--sensor-r25",
         [](SimOptions& o, const std::string& v) { return SetPerSensor(o.live.sensorR25, v, 100, 1000000); }},
        {"--bath-file",
         [](SimOptions& o, const std::string& v) {
             o.bathFile = v;
             return !v.empty();
         }},
        {"--reply-delay",
         [](SimOptions& o, const std::string& v) {
             const auto n = ParseInteger(v, 0, 600000);
             if (n)
                 o.replyDelayMs = static_cast<int>(*n);
             return n.has_value();
         }},
        {"--log",
         [](SimOptions& o, const std::string& v) {
             o.logPath = v;
             return !v.empty();
         }},
        {"--unplug-after",
         [](SimOptions& o, const std::string& v) {
             // Starts at 1 because 0 in unplugAfter means never.
             const auto n = ParseInteger(v, 1, 1000000000);
             if (n)
                 o.unplugAfter = static_cast<int>(*n);
             return n.has_value();
         }},
    };
    return options;
}

// Maps the options without a value to their setters. --help just sets its flag and parsing goes
// on, so a bad argument after it still makes ParseSimOptions() fail.
const std::map<std::string, FlagSetter>& FlagOptions()
{
    static const std::map<std::string, FlagSetter> options = {
        {"--silent", [](SimOptions& o) { o.silent = true; }},
        {"--garbage", [](SimOptions& o) { o.garbage = true; }},
        {"--paced", [](SimOptions& o) { o.paced = true; }},
        {"--echo",
         [](SimOptions& o) {
             o.echo = true;
             // The server makes the echo only on its paced path, from the times at which the bytes
             // end on the wire; without this the flag would have no effect.
             o.paced = true;
         }},
        {"--help", [](SimOptions& o) { o.help = true; }},
        {"-h", [](SimOptions& o) { o.help = true; }},
    };
    return options;
}

// The options that only make sense on some of the ways to reach the module.
bool CheckTransport(const SimOptions& options, std::string& error)
{
    // An empty linkPath means --link was not given, since its setter refuses an empty value.
    const bool network = options.transport != SimTransport::Pty;
    if (network && !options.linkPath.empty())
        error = "--link names a terminal: not with --tcp or --modbus-tcp";
    else if (options.transport == SimTransport::ModbusTcp && options.echo)
        error = "--echo is a line's own bytes coming back: not with --modbus-tcp";
    else if (options.transport != SimTransport::ModbusTcp && options.gatewayWaitGiven)
        error = "--gateway-wait is the Modbus TCP gateway's: only with --modbus-tcp";
    // The result is read from the message itself, so `error` must be empty when this is called.
    return error.empty();
}

} // namespace

// `error` must come in empty, because CheckTransport() takes any text in it as a failure. After a
// false result `options` may be partly filled and should not be used.
bool ParseSimOptions(int argc, char** argv, SimOptions& options, std::string& error)
{
    // hardwareId has no initial value in SimOptions, so it is set before the loop, where --id may
    // replace it.
    options.hardwareId = kDefaultHardwareId;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::optional<std::string> value;
        // Splits at the first '=', so --sensor-b=1=3950 gives the value "1=3950". An argument that
        // does not start with "--" is left whole.
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        // A flag with a value, such as --paced=1, is not taken here. It falls through to the
        // options with a value, is not found there and is reported as unknown.
        if (const auto flag = FlagOptions().find(name); flag != FlagOptions().end() && !value) {
            flag->second(options);
            continue;
        }
        const auto option = ValueOptions().find(name);
        if (option == ValueOptions().end()) {
            error = "unknown option " + name;
            return false;
        }
        // --baud= already has a value, an empty one, so it does not take the next argument but
        // fails in its setter.
        if (!value) {
            if (i + 1 >= argc) {
                error = name + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like: --link --paced makes "--paced" the
            // path. The increment keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        if (!option->second(options, *value)) {
            error = "bad value for " + name + ": " + *value;
            // If the address parses by itself, the setter can only have failed because a transport
            // was already chosen, so the general message is replaced.
            if ((name == "--tcp" || name == "--modbus-tcp") && ParseListenAddress(*value))
                error = "give one of --tcp and --modbus-tcp, once";
            // The setter dropped the reason, so the same list is parsed once more just for its
            // text.
            if (name == "--stations") {
                std::string why;
                ParseStationList(*value, why);
                error += " (" + why + ")";
            }
            return false;
        }
    }
    // A non-empty list shows that --stations was given; for --station the flag is needed.
    if (options.stationGiven && !options.stations.empty()) {
        error = "--station and --stations exclude each other: give the one station in --stations";
        return false;
    }
    return CheckTransport(options, error);
}

const char* SimUsage()
{
    return "Usage: zrv7716-sim [options]\n"
           "A virtual ZRV7716 two-channel NTC temperature transmitter: a Modbus RTU slave\n"
           "on a pseudo-terminal, or behind a serial device server or Modbus TCP gateway.\n"
           "Prints where it is reached as its first line (the link path, or\n"
           "tcp://HOST:PORT or modbus-tcp://HOST:PORT), then serves until SIGINT or\n"
           "SIGTERM, which remove the link.\n"
           "\n"
           "  --link PATH          symbolic link to the terminal (default\n"
           "                       $XDG_RUNTIME_DIR/zrv7716/ttyVIRT, else /tmp/zrv7716-$UID/ttyVIRT);\n"
           "                       an existing symbolic link is replaced, anything else refused\n"
           "  --tcp [HOST:]PORT    instead of a terminal, the line's bytes over TCP, as\n"
           "                       from a serial device server in raw mode (\"RTU over\n"
           "                       TCP\"): requests and replies with their CRC. HOST\n"
           "                       defaults to 127.0.0.1, PORT 0 picks a free port. One\n"
           "                       client at a time: a second connection waits until the\n"
           "                       first has closed. Without --paced a request ends where\n"
           "                       its length says, however TCP splits or joins it; with\n"
           "                       --paced by its silence on the line\n"
           "  --modbus-tcp [HOST:]PORT  instead of a terminal, Modbus TCP, as from a\n"
           "                       gateway with the module(s) on its serial line: the\n"
           "                       unit id is the station; the reply carries the\n"
           "                       request's transaction id. Requests may be pipelined;\n"
           "                       they go on the line one at a time. A station that does\n"
           "                       not answer (not on the line, --silent, --garbage, a\n"
           "                       reply later than the wait) gets exception 0x0B after\n"
           "                       --gateway-wait. One client at a time, as with --tcp.\n"
           "                       With --paced the serial leg takes its wire time; with\n"
           "                       --usb-latency the replies reach the gateway in packets\n"
           "                       as well. Not with --echo\n"
           "  --gateway-wait MS    (with --modbus-tcp) how long the gateway waits for a\n"
           "                       reply after the request's last byte (default 1000)\n"
           "  --baud N             line rate in bit/s (default 9600)\n"
           "  --parity none|odd|even  (default none)\n"
           "  --stop 1|1.5|2       stop bits (default 1)\n"
           "  --station N          station address, register 0x0001 (default 1);\n"
           "                       station 0 is always answered as well\n"
           "  --stations LIST      one module per station on the same line, e.g. 3,7,12 or\n"
           "                       1-4,9 (stations 1..247); each has its own registers, ID\n"
           "                       and live values. All answer station 0, so there their\n"
           "                       replies overlap into a damaged frame. Not with --station\n"
           "  --id N               hardware ID, register 0x0021 (default 0x3A7F); with\n"
           "                       --stations the first module's, the next count on from it\n"
           "                       (default: 0x3A7F + station - 1)\n"
           "  --open CH1|CH2       that channel's sensor is open (may be repeated)\n"
           "  --fixed-temp T       both sensors in a bath at exactly T degC (-200..300),\n"
           "                       module at 30.0 degC\n"
           "  --bath-file FILE     before each reply the bath temperature is read from FILE\n"
           "                       (a number in degC); while FILE is missing or holds no\n"
           "                       such number the last one (or --fixed-temp) holds\n"
           "  --sensor-b CH=B      the sensor on channel CH (1 or 2) has a B of its own\n"
           "                       (default: the one its B register names). The module\n"
           "                       works its temperature out of the resistance with its\n"
           "                       B register, so a register that differs reads wrong\n"
           "                       away from 25 degC\n"
           "  --sensor-r25 CH=OHM  the sensor's true resistance at 25 degC (default 10000;\n"
           "                       the module assumes 10000)\n"
           "  --reply-delay MS     wait MS milliseconds before each reply\n"
           "  --silent             never reply\n"
           "  --garbage            answer every request with noise that fails the CRC\n"
           "  --unplug-after N     after N replies, close the line (or the connection) and\n"
           "                       exit 0\n"
           "  --log FILE           append every frame received to FILE, one hex line each\n"
           "  --paced              a line with real timing: every byte takes its character\n"
           "                       time (start, 8 data, parity, stop bits) both ways, and a\n"
           "                       request ends with 3.5 characters of silence (1.75 ms\n"
           "                       above 19200 bit/s)\n"
           "  --usb-latency MS     (implies --paced) bytes to the tool are handed over as by\n"
           "                       a USB adapter: once 62 are waiting, or MS milliseconds\n"
           "                       after the first waiting one; 0 hands over each byte\n"
           "  --echo               (implies --paced) the tool hears its own bytes back before\n"
           "                       the reply, as from a two-wire adapter without echo\n"
           "                       suppression\n"
           "  --help               this text\n"
           "\n"
           "Requests are answered only while the terminal's rate, stop bits and (as far\n"
           "as a pty shows it) parity are the module's own. Over TCP the line's settings\n"
           "are fixed (--baud, --parity, --stop), as in a device server: a module told to\n"
           "change them is no longer heard.\n";
}
