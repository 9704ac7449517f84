#pragma once
// The fast scan: finds modules on every mapped port (or the devices given) at
// every listed rate and parity, the lines in parallel, each line one request at a
// time (LineScanner). Event-driven: Start returns at once and the owner's event
// loop runs the scan; the signals tell its progress and what it found.

#include "HandOverEstimate.h"
#include "LineScanner.h"
#include "ScanMemory.h"
#include "ScanPlan.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct ScanOptions
{
    QList<ScanTarget> targets; // empty: every port of the port map
    QList<int> rates = ScanPlan::ModuleRates();
    QList<ScanParity> parities = ScanPlan::AllParities();
    QList<int> stopBits = ScanPlan::AllStopBits(); // every setting at 1, then at 2
    // Empty: probe station 0, which a module alone on its line answers whatever
    // its address; else sweep these addresses (a line with several modules).
    QList<int> stations;
    // The module's own reply delay, beyond the wire time and the adapter's hand-over.
    // None: measured from the line's own replies (HandOverEstimate), after a
    // first guess of kFirstGuessDelayMs until the first reply.
    std::optional<int> allowanceMs;
    int followUpAllowanceMs = 100; // the same for the ID read that confirms a find
};

// How the scan reaches lines and time: real serial ports and Qt timers in the
// programs, scripted lines and ManualClock in tests.
struct ScanEnvironment
{
    std::function<std::unique_ptr<ILine>()> NewLine;
    std::function<std::unique_ptr<ITimer>()> NewTimer;
    ScanMemory* memory = nullptr;  // may be null: no last settings, nothing remembered
    std::function<uint32_t()> Now; // a millisecond tick for the modules' reply times; may be empty

    // QtSerialLine, the given timers and the monotonic tick.
    static ScanEnvironment Real(std::function<std::unique_ptr<ITimer>()> newTimer, ScanMemory* memory);
};

class FastScan : public QObject
{
    Q_OBJECT
public:
    explicit FastScan(ScanEnvironment environment, QObject* parent = nullptr);
    ~FastScan() override;

    // Every port of the port map, in port order.
    static QList<ScanTarget> MappedTargets();

    void Start(const ScanOptions& options);
    void cancel();
    bool Running() const { return running; }
    int Total() const { return total; }
    int Done() const { return done; }
    // What the lines' replies told of their hand-over in this run, per device path
    // (kept after the scan, for the masters that open those ports next).
    const HandOverTable& HandOvers() const { return handOvers; }

signals:
    void Progress(int done, int total, const ScanTarget& target, const LineSetting& setting, int station);
    void ModuleFound(const FoundModule& module);
    // A port would not open, or went away during the scan; the others go on.
    void PortFailed(const ScanTarget& target, const SerialError& error);
    // The port's line settings are its server's: only the stations are tried on it.
    void LineSettingsFixed(const ScanTarget& target);
    void BytesHeard(const ScanTarget& target, const LineSetting& setting);
    // Damaged replies at setting, each a whole reply's frame: several modules answered at once.
    void RepliesCollided(const ScanTarget& target, const LineSetting& setting);
    void Finished();
    void Cancelled();

private:
    void LineDone();
    void Stop();

    ScanEnvironment environment;
    std::vector<std::unique_ptr<LineScanner>> lines;
    HandOverTable handOvers;
    ScanTarget currentTarget;
    LineSetting currentSetting;
    int currentStation = 0;
    int total = 0;
    int done = 0;
    int linesLeft = 0;
    bool running = false;
};
