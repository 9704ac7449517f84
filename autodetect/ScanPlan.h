#pragma once
// What the fast scan tries on one line and in which order, and how long each try
// may take: plain functions, so that the order and the time-outs are tested by tables.

#include "Line.h"
#include "LowLatency.h"
#include "ReplyDeadline.h"

#include <QList>
#include <QString>
#include <optional>

// The values are the module's parity codes (register 0x0009, LineCode::Parity).
enum class ScanParity { None = 0, Odd = 1, Even = 2 };

struct LineSetting
{
    int rate = 9600;
    ScanParity parity = ScanParity::None;
    int stopBits = 1; // 1 or 2; a module at 1.5 stop bits answers a line at 2
    bool operator==(const LineSetting&) const = default;
};

namespace ScanPlan {

// A setting as the line takes it, and back.
LineSettings SettingsOf(const LineSetting& setting);
LineSetting SettingOf(const LineSettings& settings);

// The module's factory setting, tried first on every line.
inline constexpr LineSetting kFactorySetting{9600, ScanParity::None};

// The window's baud list ("Combt"), in its order: the rates the tool offers for its line.
QList<int> WindowRates();
// The rates of the window's baud list that the serial library has a line code for.
QList<int> ScanRates();
// Those of them that a module can be set to (its baud code 0 stands for no rate,
// so 300 bit/s is never a module's): what a scan tries unless told otherwise.
QList<int> ModuleRates();
QList<ScanParity> AllParities();
QList<int> AllStopBits(); // 1, 2

// Factory setting, then the last setting found on this line, then every other
// rate from the fastest down (a fast try costs little), each in the parity order
// given; all of that at the first stop bits given, then again at the next.
QList<LineSetting> PlanAttempts(const QList<int>& rates, const QList<ScanParity>& parities,
                                std::optional<LineSetting> lastKnown, const QList<int>& stopBits = {1});

// Bytes came back at `hinted`: the other parities at its rate come first, then its
// neighbour rates in the list, the rest keeping their order.
void PromoteNeighbours(QList<LineSetting>& pending, const LineSetting& hinted, const QList<int>& rates);

// Start bit, 8 data bits, the parity bit if any, one stop bit.
int BitsPerCharacter(ScanParity parity);
// The same with the setting's stop bits.
int BitsPerCharacter(const LineSetting& setting);
// 3.5 characters of silence end a frame; above 19200 bit/s a fixed 1.75 ms.
double FrameGapMs(const LineSetting& setting);
// The line's reply deadlines (ReplyDeadline.h) at a setting. From writing a
// request until its reply must have begun: the request on the wire, the module's
// 3.5-character wait and the allowance for its own delay.
int FirstByteDeadlineMs(int requestBytes, const LineSetting& setting, int allowanceMs);
// After bytes arrived: the missing ones on the wire, a frame gap and the allowance.
int RestDeadlineMs(int missingBytes, const LineSetting& setting, int allowanceMs);
// Until the reply's first byte can have been handed over: the first byte's
// deadline and that byte's own time on the wire.
int FirstByteHandedOverMs(int requestBytes, const LineSetting& setting, int allowanceMs);
// The line's shape at a setting, for the character arithmetic (LineTiming.h).
LineShape ShapeOf(const LineSetting& setting);
// What a try allows beyond the wire time: the module's own delay and the line's
// hand-over of received bytes (ILine::Adapter).
int AllowanceMs(int moduleDelayMs, int handOverMs);
// How late the computer may take up bytes that the adapter handed over.
inline constexpr int kSchedulingMarginMs = LowLatency::kSchedulingMarginMs;

// The rate a module's baud code (register 0x0003) stands for; 0 for none.
int ModuleRateOfCode(int code);

// "115200 odd" ("115200 odd, 2 stop bits" at two), and back; nullopt for text
// that is not a listed rate and parity.
QString SettingText(const LineSetting& setting);
std::optional<LineSetting> ParseSettingText(const QString& text);
QString ParityName(ScanParity parity); // "none", "odd", "even"
std::optional<ScanParity> ParseParity(const QString& name);

} // namespace ScanPlan
