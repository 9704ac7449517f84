/*
 * Joins an RTU master, opened at the settings of the line options, to the callbacks a job takes. A
 * job sends its requests through the request line and calls back here for the station, the line
 * shape and a move to new settings. The options, the station and the last error are shared by all
 * of these, so a change made during a job shows in its later requests and in the texts. The
 * callbacks hold a pointer to this object, which must outlive the sources it gives out.
 */
#include "JobLine.h"

#include "ApplyWrites.h"
#include "Messages.h"
#include "ModuleSession.h"

#include <QTime>

// requestLine takes the master, which is declared before it in the class and so is constructed
// first; the order of the members matters.
JobLine::JobLine(const LineOptions& o) : options(o), requestLine(master), station(o.station)
{
    if (options.trace)
        master.SetFrameObserver([](const RtuFrameEvent& e) { PrintTrace(TraceLine(QTime::currentTime(), e)); });
}

bool JobLine::Open()
{
    if (Reopen())
        return true;
    PrintError(lastError);
    return false;
}

bool JobLine::Reopen()
{
    // The settings come from the stored options, which Follow updates: after a module moved from
    // 9600 to 19200, opening again uses 19200.
    const SerialError e = master.Open(LineOf(options));
    lastError = e.ok() ? QString() : OpenFailureSentence(PortAndDevice(options), e);
    return e.ok();
}

ToolSources JobLine::Sources()
{
    // The station is looked up at each call, so once a job has written a new station its next
    // requests go there.
    return SourcesFor([this] { return StationText(); });
}

ToolSources JobLine::SourcesAt(int otherStation)
{
    // The number is copied into the callback: these sources keep asking for otherStation, whatever
    // Station() becomes.
    return SourcesFor([otherStation] { return QString::number(otherStation); });
}

ToolSources JobLine::SourcesFor(std::function<QString()> stationText)
{
    ToolSources s;
    s.line = &requestLine;
    s.seams = Seams::Real(nullptr);
    s.stationText = std::move(stationText);
    s.hundredths = [this] { return options.hundredths; };
    s.lineShape = [this] {
        // Read from the master when the job asks, so the shape is that of the line after a Follow,
        // not of the moment the sources were made.
        const RtuLine& l = master.Line();
        return LineShape{l.baud, l.parity != QSerialPort::NoParity,
                         l.stopBits == QSerialPort::TwoStop ? LineCode::StopBits::Two : LineCode::StopBits::One};
    };
    s.setStation = [this](const QString& text) { station = text.toInt(); };
    s.followLine = [this](const LineCodes& codes) { return Follow(codes); };
    return s;
}

bool JobLine::Follow(const LineCodes& codes)
{
    // The options change before the port does and keep the new values if the port refuses them:
    // the module has already moved, so a later Reopen must use its new settings.
    options.baud = BaudOfCode(codes.baudCode);
    options.parity = ParityOfCode(codes.parityCode);
    options.stopBits = StopBitsOfCode(codes.stopCode);
    const SerialError e = master.Change(options.baud, options.parity, options.stopBits);
    lastError = e.ok() ? QString() : OpenFailureSentence(PortAndDevice(options), e);
    return e.ok();
}

QString JobLine::LineText() const
{
    return LineSummary(master.Line().baud, master.Line().parity, master.Line().stopBits);
}

QString JobLine::WhereAt(int otherStation) const
{
    return QStringLiteral("%1 at %2, station %3").arg(PortAndDevice(options), LineText()).arg(otherStation);
}

QString JobLine::FailureText(ToolRequests::Problem problem) const
{
    const RtuReply& last = requestLine.LastReply();
    // A failed transaction is worded from the reply itself, which knows the tries and the
    // exception code. The job's problem decides when nothing was sent or when the last reply was
    // in order but did not suit the job.
    if (last.attempts > 0 && !last.ok())
        return ReplyFailureText(last);
    switch (problem) {
    case ToolRequests::Problem::PortClosed: return QStringLiteral("the port is closed");
    case ToolRequests::Problem::DeviceGone: return QStringLiteral("the device went away");
    case ToolRequests::Problem::NoReply: return QStringLiteral("no reply");
    case ToolRequests::Problem::BadStation: return QStringLiteral("the station does not fit a request");
    case ToolRequests::Problem::BadValue: return QStringLiteral("the value does not fit a request");
    default: return QStringLiteral("the reply does not answer the request");
    }
}
