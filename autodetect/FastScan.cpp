#include "FastScan.h"

#include "DeviceLine.h"
#include "PortMap.h"

ScanEnvironment ScanEnvironment::Real(std::function<std::unique_ptr<ITimer>()> newTimer, ScanMemory* memory)
{
    ScanEnvironment e;
    e.NewLine = [] { return std::make_unique<DeviceLine>(); };
    e.NewTimer = std::move(newTimer);
    e.memory = memory;
    e.Now = MonotonicTickCount;
    return e;
}

FastScan::FastScan(ScanEnvironment env, QObject* parent) : QObject(parent), environment(std::move(env)) {}

FastScan::~FastScan()
{
    for (const auto& l : lines)
        l->Cancel();
}

QList<ScanTarget> FastScan::MappedTargets()
{
    QList<ScanTarget> targets;
    const QMap<int, QString> map = PortMap::Current();
    for (auto it = map.begin(); it != map.end(); ++it)
        targets.append(ScanTarget{it.key(), it.value()});
    return targets;
}

void FastScan::Start(const ScanOptions& options)
{
    Stop();
    const QList<ScanTarget> targets = options.targets.isEmpty() ? MappedTargets() : options.targets;
    total = done = 0;
    currentTarget = {};
    currentSetting = ScanPlan::kFactorySetting;
    currentStation = 0;
    running = true;
    handOvers.Clear();
    for (const ScanTarget& target : targets) {
        LinePlan plan;
        const auto last = environment.memory ? environment.memory->Last(target.device) : std::nullopt;
        plan.settings = ScanPlan::PlanAttempts(options.rates, options.parities, last, options.stopBits);
        if (!options.stations.isEmpty())
            plan.stations = options.stations;
        plan.rates = options.rates;
        plan.allowanceMs = options.allowanceMs;
        plan.followUpAllowanceMs = options.followUpAllowanceMs;
        plan.handOver = &handOvers.Of(target.device);
        auto scanner =
            std::make_unique<LineScanner>(target, environment.NewLine(), environment.NewTimer(), plan, environment.Now);
        total += scanner->PlannedAttempts();
        connect(scanner.get(), &LineScanner::AttemptStarted, this,
                [this](const ScanTarget& t, const LineSetting& s, int station) {
                    currentTarget = t;
                    currentSetting = s;
                    currentStation = station;
                    emit Progress(done, total, t, s, station);
                });
        connect(scanner.get(), &LineScanner::AttemptsDone, this, [this, target](int count) {
            done = std::min(total, done + count);
            // Before any try has begun (a port that did not open) the line itself is the current one.
            if (currentTarget.device.isEmpty())
                currentTarget = target;
            emit Progress(done, total, currentTarget, currentSetting, currentStation);
        });
        connect(scanner.get(), &LineScanner::AttemptsAdded, this, [this](int count) {
            total += count;
            emit Progress(done, total, currentTarget, currentSetting, currentStation);
        });
        connect(scanner.get(), &LineScanner::Found, this, [this](const FoundModule& module) {
            if (environment.memory)
                environment.memory->Remember(module.target.device, module.setting);
            emit ModuleFound(module);
        });
        connect(scanner.get(), &LineScanner::LineFailed, this, &FastScan::PortFailed);
        connect(scanner.get(), &LineScanner::LineSettingsFixed, this, &FastScan::LineSettingsFixed);
        connect(scanner.get(), &LineScanner::BytesHeard, this, &FastScan::BytesHeard);
        connect(scanner.get(), &LineScanner::RepliesCollided, this, &FastScan::RepliesCollided);
        connect(scanner.get(), &LineScanner::Done, this, &FastScan::LineDone);
        lines.push_back(std::move(scanner));
    }
    linesLeft = static_cast<int>(lines.size());
    if (lines.empty()) {
        running = false;
        emit Finished();
        return;
    }
    // Copies: a line that fails to open reports Done inside Start.
    std::vector<LineScanner*> starting;
    for (const auto& l : lines)
        starting.push_back(l.get());
    for (LineScanner* l : starting) {
        if (!running)
            return;
        l->Start();
    }
}

void FastScan::LineDone()
{
    if (!running || --linesLeft > 0)
        return;
    running = false;
    emit Finished();
}

void FastScan::cancel()
{
    if (!running)
        return;
    Stop();
    emit Cancelled();
}

void FastScan::Stop()
{
    running = false;
    for (const auto& l : lines)
        l->Cancel();
    // The lines are released later: cancel may come from inside one of their signals.
    for (auto& l : lines)
        l.release()->deleteLater();
    lines.clear();
}
