#pragma once
// The fast scan on one line: tries its settings one after another (never two
// requests at once), each probe framed by the reply's known length with a
// time-out scaled to the rate, and confirms a module by reading its ID and stop
// bits at the setting that answered.

#include "ScanLine.h"
#include "ScanPlan.h"
#include "SerialError.h"
#include "TimeSeams.h"

#include <QList>
#include <QObject>
#include <memory>

struct ScanTarget
{
    int comPort = 0; // 0: a device path given as such, not through the port map
    QString device;
    bool operator==(const ScanTarget&) const = default;
};

struct FoundModule
{
    ScanTarget target;
    LineSetting setting;
    int stopCode = -1;     // the module's stop bits code (register 0x0008); -1 when it did not say
    int parityCode = -1;   // the module's parity code (register 0x0009); -1 when it did not say
    int station = 0;       // the module's own address (register 0x0001)
    int probedStation = 0; // the address the probe went to: 0 unless sweeping
    int id = 0;            // hardware ID (register 0x0021)
};

// "1", "1.5", "2", or "?" for a code the module did not give.
QString StopBitsText(int stopCode);
// The module's own parity when it told it, else the line's that it answered at
// (a pseudo-terminal cannot tell even parity from none).
ScanParity ModuleParity(const FoundModule& module);

struct LinePlan
{
    QList<LineSetting> settings;
    QList<int> stations{0};
    QList<int> rates; // the rates of the whole scan, for the neighbours of a hint
    int allowanceMs = 10;
    int followUpAllowanceMs = 100;
};

class LineScanner : public QObject
{
    Q_OBJECT
public:
    LineScanner(ScanTarget target, std::unique_ptr<IScanLine> line, std::unique_ptr<ITimer> timer, LinePlan plan,
                QObject* parent = nullptr);
    ~LineScanner() override;

    int PlannedAttempts() const { return static_cast<int>(plan.settings.size() * plan.stations.size()); }
    void Start();
    // Stops at once and closes the line; no further signal.
    void Cancel();

signals:
    void AttemptStarted(const ScanTarget& target, const LineSetting& setting, int station);
    // Attempts finished or dropped since the last report (a found module drops the rest).
    void AttemptsDone(int count);
    void Found(const FoundModule& module);
    // Bytes that were no reply came back at setting (noise, another rate, or
    // several modules answering station 0 at once).
    void BytesHeard(const ScanTarget& target, const LineSetting& setting);
    // The line would not open, or went away during the scan: its remaining tries are dropped.
    void LineFailed(const ScanTarget& target, const SerialError& error);
    void Done();

private:
    enum class Phase { Idle, Probe, ReadId, ReadStop };

    void NextSetting();
    void Probe();
    void Send(Phase next, uint8_t station, uint16_t first, uint16_t count, int deadlineMs);
    void OnBytes(const QByteArray& bytes);
    void OnDeadline();
    void OnVanished(const SerialError& error);
    void OnReply(const QList<uint16_t>& registers);
    void AttemptOver(bool heardBytes);
    void Report(const QList<uint16_t>& lineCodes);
    void NextStation();
    void Finish();

    ScanTarget target;
    std::unique_ptr<IScanLine> line;
    std::unique_ptr<ITimer> timer;
    LinePlan plan;

    Phase phase = Phase::Idle;
    QList<LineSetting> pending;
    LineSetting setting;
    qsizetype stationIndex = 0;
    bool cancelled = false;
    bool locked = false; // a module answered at this setting: only the stations are left
    uint8_t station = 0;
    uint16_t expectedCount = 0;
    QByteArray heard;
    FoundModule candidate;
};
