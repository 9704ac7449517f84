/*
 * Measures both channels by turns, temperatures then resistances, until the wanted number of pairs
 * is taken, and then judges each channel. Next sends the request that readingResistance selects,
 * and OnAnswered reads the reply by the same flag, flips it and calls Next again. The flag must
 * therefore change only between an answer and the next request; running makes late answers and
 * problems fall away.
 */
#include "ModuleCheckRun.h"

#include "RegisterMap.h"

#include <algorithm>

ModuleCheckRun::ModuleCheckRun(const ToolSources& sources) : requests(sources)
{
    connect(&requests, &ToolRequests::Answered, this, &ModuleCheckRun::OnAnswered);
    connect(&requests, &ToolRequests::Failed, this, &ModuleCheckRun::OnProblem);
}

ModuleCheckRun::~ModuleCheckRun() = default;

void ModuleCheckRun::Start(int64_t referenceHundredths, int64_t toleranceHundredths, int readings)
{
    if (running)
        return;
    running = true;
    reference = referenceHundredths;
    tolerance = toleranceHundredths;
    wanted = std::clamp(readings, 1, 100);
    channel1 = channel2 = {};
    readingResistance = false;
    Next();
}

void ModuleCheckRun::Cancel()
{
    requests.Abandon();
    running = false;
}

void ModuleCheckRun::Next()
{
    requests.Issue(readingResistance ? ModuleRequest::kReadBothResistances : ModuleRequest::kReadBothChannels);
}

void ModuleCheckRun::OnProblem(ToolRequests::Problem problem)
{
    if (!running)
        return;
    // Stopped before the signal, so a slot on Failed finds the run ended and can start another.
    Cancel();
    emit Failed(problem);
}

void ModuleCheckRun::OnAnswered(int32_t code, const QByteArray& reply)
{
    if (!running)
        return;
    const auto read = [&](Field field) { return requests.Read(code, reply, field); };
    if (!readingResistance) {
        const std::optional<Reading> t1 = read(ShownField::kChannel1Reading), t2 = read(ShownField::kChannel2Reading);
        // Both values must be there before either list grows, which keeps the two channels' lists
        // equally long.
        if (!t1 || !t2) {
            OnProblem(ToolRequests::Problem::BadReply);
            return;
        }
        // Kept in 0.01 degree whichever mode each was read in; a failed sensor as
        // the register's failed-sensor value, which CheckChannel knows (no reading
        // in 0.1 degree comes to it times ten).
        const auto hundredths = [](const Reading& r) {
            // A raw 253 with divisor 10 becomes 2530. The fault value is put in unscaled, since a
            // factor would make it look like a temperature.
            return r.sensorFault ? kTemperatureErrorValue : r.raw * (100 / r.divisor);
        };
        channel1.temperatures << hundredths(*t1);
        channel2.temperatures << hundredths(*t2);
    } else {
        const std::optional<Reading> r1 = read(ShownField::kResistance1), r2 = read(ShownField::kResistance2);
        if (!r1 || !r2) {
            OnProblem(ToolRequests::Problem::BadReply);
            return;
        }
        channel1.resistances << r1->raw;
        channel2.resistances << r2->raw;
    }
    readingResistance = !readingResistance;
    // The resistances come second, so their count is the number of full pairs: with wanted at 2
    // the fourth answer ends the run.
    if (channel2.resistances.size() < wanted) {
        Next();
        return;
    }
    running = false;
    emit Measured(channel1, channel2);
    emit Done(CheckChannel(channel1, true, reference, tolerance), CheckChannel(channel2, true, reference, tolerance));
}
