#pragma once
// The fast scan on one line: tries its settings one after another (never two
// requests at once), each probe framed by the reply's known length with a
// time-out scaled to the rate and widened by the adapter's hand-over, and
// confirms a module by reading its ID and stop bits at the setting that answered.

#include "HandOverEstimate.h"
#include "Line.h"
#include "ScanPlan.h"
#include "SerialError.h"
#include "TimeSeams.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

struct ScanTarget
{
    int comPort = 0; // 0: a device path given as such, not through the port map
    QString device;
    bool operator==(const ScanTarget&) const = default;
};

struct FoundModule
{
    ScanTarget target;
    LineSetting setting;   // the line the module answered on
    int stopCode = -1;     // the module's stop bits code (register 0x0008); -1 when it did not say
    int parityCode = -1;   // the module's parity code (register 0x0009); -1 when it did not say
    int station = 0;       // the module's own address (register 0x0001)
    int probedStation = 0; // the address the probe went to: 0 unless sweeping
    int id = 0;            // hardware ID (register 0x0021)
    int baudCode = -1;     // the module's baud code (register 0x0003)
    int replyMs = -1;      // from the probe's write to its whole reply; -1 when no clock was given
};

// "1", "1.5", "2", or "?" for a code the module did not give.
QString StopBitsText(int stopCode);
// The module's own parity when it told it, else the line's that it answered at
// (a pseudo-terminal cannot tell even parity from none).
ScanParity ModuleParity(const FoundModule& module);
// The module's parity register as the command line names it: "none", "odd", "even",
// "unknown code 5" for a code past the list; empty when the module did not tell it.
QString ModuleParityText(const FoundModule& module);
// The module's own rate, from its baud code; 0 when it did not say or the code stands for none.
int ModuleRate(const FoundModule& module);
// Whether the module's registers describe a line other than the one it answered on
// (rate, parity, or stop bits: 1.5 is answered at 2).
bool RegistersDiffer(const FoundModule& module);

struct LinePlan
{
    QList<LineSetting> settings;
    QList<int> stations{0};
    QList<int> rates; // the rates of the whole scan, for the neighbours of a hint
    // The module's own delay; the adapter's hand-over comes on top. None: the
    // probe allows what the line's replies measured (delay and hand-over together),
    // and kFirstGuessDelayMs beyond the adapter's told or worst hand-over before that.
    std::optional<int> allowanceMs;
    int followUpAllowanceMs = 100;
    // Where the line's replies are measured; null: the scanner keeps its own.
    HandOverEstimate* handOver = nullptr;
};

// The module's delay allowed on a probe until one of its replies is measured.
inline constexpr int kFirstGuessDelayMs = 10;

class LineScanner : public QObject
{
    Q_OBJECT
public:
    // now: a millisecond tick for the reply time (may be empty).
    LineScanner(ScanTarget target, std::unique_ptr<ILine> line, std::unique_ptr<ITimer> timer, LinePlan plan,
                std::function<uint32_t()> now = {}, QObject* parent = nullptr);
    ~LineScanner() override;

    // The settings × stations planned, and the tries added since (AttemptsAdded).
    int PlannedAttempts() const { return planned; }
    void Start();
    // Stops at once and closes the line; no further signal.
    void Cancel();

signals:
    void AttemptStarted(const ScanTarget& target, const LineSetting& setting, int station);
    // Attempts finished or dropped since the last report (a found module drops the rest).
    void AttemptsDone(int count);
    // Tries added to the plan: a setting tried once more.
    void AttemptsAdded(int count);
    void Found(const FoundModule& module);
    // Bytes that were no reply came back at setting (noise, another rate, or
    // several modules answering station 0 at once).
    void BytesHeard(const ScanTarget& target, const LineSetting& setting);
    // What came back at setting was a whole reply's worth, framed as the reply
    // (03 and its byte count) but damaged: the mark of several modules answering
    // one request at once, as their bits run together on the wire.
    void RepliesCollided(const ScanTarget& target, const LineSetting& setting);
    // The line would not open, or went away during the scan: its remaining tries are dropped.
    void LineFailed(const ScanTarget& target, const SerialError& error);
    // The line's settings are its server's: only the stations are tried on it.
    void LineSettingsFixed(const ScanTarget& target);
    void Done();

private:
    enum class Phase { Idle, Probe, ReadId, ReadStop };

    void NextSetting();
    void Probe();
    void Send(Phase next, uint8_t station, uint16_t first, uint16_t count, int deadlineMs);
    int Allowance(Phase of) const;
    // heard without an echo of the request at its start (a two-wire adapter's own bytes).
    QByteArray Answer() const;
    // The answer is a whole reply's frame with a wrong check.
    bool DamagedReply() const;
    // heard is the request's own beginning past where its reply could begin alike.
    bool CertainlyEcho() const;
    // The reply has not begun: its deadline from the write is in force, or later after a late echo.
    void KeepFirstByteDeadline(int64_t atUs);
    void OnBytes(const QByteArray& bytes, int64_t atUs);
    int ProbeDeadlineMs() const;
    void NoteLateness();
    void OnDeadline();
    void OnVanished(const SerialError& error);
    void OnReply(const QList<uint16_t>& registers);
    void AttemptOver(bool heardBytes, bool unconfirmedReply);
    void Report(const QList<uint16_t>& lineCodes);
    void NextStation();
    void Finish();

    ScanTarget target;
    std::unique_ptr<ILine> line;
    std::unique_ptr<ITimer> timer;
    LinePlan plan;

    Phase phase = Phase::Idle;
    QList<LineSetting> pending;
    LineSetting setting;
    std::optional<LineSetting> previous; // the setting tried before this one
    QList<LineSetting> retried;          // settings tried again after a hint at the next one
    bool tried = false;
    int planned = 0;
    qsizetype stationIndex = 0;
    bool cancelled = false;
    bool locked = false; // a module answered at this setting: only the stations are left
    uint8_t station = 0;
    uint16_t expectedCount = 0;
    QByteArray request;
    QByteArray heard;
    int firstByteDeadlineMs = 0; // from the write until the reply must have begun
    std::function<uint32_t()> now;
    uint32_t sentAt = 0;
    int64_t sentAtUs = 0;                  // the line clock at the write
    std::optional<int64_t> firstPieceAtUs; // from the write until this try's first bytes were taken
    std::optional<int64_t> lateUs;         // how late this reply's first byte came
    std::optional<int64_t> probeLateUs;    // the probe's, until the ID read confirms it
    HandOverEstimate ownHandOver;
    HandOverEstimate* handOver = &ownHandOver;
    FoundModule candidate;
};
