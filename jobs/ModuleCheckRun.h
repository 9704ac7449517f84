#pragma once
// The fit-to-ship check of both channels through the main window's request
// cycle: both temperatures and both resistances (ModuleRequest) a few
// times, then each channel by CheckChannel against one reference and tolerance
// (a bath both sensors are in). It writes nothing.

#include "ModuleCheck.h"
#include "ToolRequests.h"

#include <QObject>

class ModuleCheckRun : public QObject
{
    Q_OBJECT
public:
    // Takes the request line, the seams, the station text and the "0.01度" box.
    explicit ModuleCheckRun(const ToolSources& sources);
    ~ModuleCheckRun() override;

    // reference and tolerance in 0.01 degree. Does nothing while a check is under way.
    void Start(int64_t referenceHundredths, int64_t toleranceHundredths, int readings);
    void Cancel();
    bool Running() const { return running; }

signals:
    // The readings as taken (temperatures in 0.01 degree), just before Done: for
    // a caller that measures with them (a reference module's channel).
    void Measured(const ChannelReadings& channel1, const ChannelReadings& channel2);
    void Done(const ChannelCheck& channel1, const ChannelCheck& channel2);
    void Failed(ToolRequests::Problem problem);

private:
    void OnAnswered(int32_t code, const QByteArray& reply);
    void OnProblem(ToolRequests::Problem problem);
    void Next();

    ToolRequests requests;
    bool running = false;
    bool readingResistance = false; // else the temperatures
    int wanted = 1;
    int64_t reference = 0, tolerance = 0;
    ChannelReadings channel1, channel2;
};
