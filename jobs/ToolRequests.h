#pragma once
// A tool's requests through the main window's request cycle, one at a time:
// each is planned from the button's catalogue entry with the station address and
// "0.01度" mode of the moment, sent once the line is free, and its reply handed
// on only when it answers that very request (station, function, register,
// count, a write's echo). The runs of the calibration window stand on it.

#include "FieldUpdate.h"
#include "RequestTurn.h"
#include "ToolSources.h"

#include <QObject>
#include <functional>
#include <optional>

class ToolRequests : public QObject
{
    Q_OBJECT
public:
    enum class Problem {
        None,
        BadStation, // the station address does not encode; nothing was sent
        BadValue,   // a value to write does not encode; nothing was sent
        PortClosed,
        DeviceGone, // the port's device went away; nothing was sent
        SearchRunning,
        NoReply,
        BadReply,   // failed CRC, exception reply, or not the answer to our request
        Interrupted // another sender took the line while our reply was awaited
    };

    // Takes the request line, the seams, the station text and the "0.01度" box.
    explicit ToolRequests(const ToolSources& sources);
    ~ToolRequests() override;

    // Plans the button's request (values to write in texts) and sends it, at
    // once or when the line is free. The answer comes by Answered or Failed.
    void Issue(RequestButton button, FieldTexts texts = {});
    // Stops: no answer to what is under way is reported, nothing waiting is sent.
    void Abandon();
    bool Hundredths() const { return sources.hundredths(); }

    // A field's reading in a reply handed on by Answered.
    std::optional<Reading> Read(int32_t code, const QByteArray& reply, Field field) const;

signals:
    void Answered(int32_t code, const QByteArray& reply);
    void Failed(ToolRequests::Problem problem);

private:
    void OnFinished(const TurnResult& result);
    void OnLineFree();
    void Send(const RequestPlan& plan);

    ToolSources sources;
    RequestTurn turn;
    bool underWay = false;
    QByteArray sentRequest; // without its CRC
    std::optional<RequestPlan> waiting;
};
