#pragma once
// The module's line for the core's jobs (the fit-to-ship check, reading and
// writing a set-up): an RTU master at the line options' settings seen as a
// request line (MasterRequestLine), so that the jobs run here exactly as on the
// window's request cycle, and the sources a job takes: the station its
// requests carry, the --hundredths mode, and following the module to new line
// settings on the open port. The jobs speak values; what went wrong is worded
// here from the master's last transaction, in the command line's words.

#include "LineOptions.h"
#include "MasterRequestLine.h"
#include "RtuMaster.h"
#include "ToolRequests.h"
#include "ToolSources.h"

#include <QString>

class JobLine
{
public:
    explicit JobLine(const LineOptions& options);
    JobLine(const JobLine&) = delete;
    JobLine& operator=(const JobLine&) = delete;

    // Opens the port; on failure prints the sentence and returns false.
    bool Open();
    // Opens again quietly (after an unplugged adapter); the sentence is kept in LastError.
    bool Reopen();
    void Close() { master.Close(); }
    bool IsOpen() const { return master.IsOpen(); }
    QString LastError() const { return lastError; }

    // The station the requests carry; the module moves when its station is written.
    int Station() const { return station; }
    void SetStation(int s) { station = s; }
    QString StationText() const { return QString::number(station); }

    // What a job takes: this line, requests at Station() (or at another station).
    ToolSources Sources();
    ToolSources SourcesAt(int otherStation);

    // Moves the open port to the line settings the codes stand for, after the module
    // moved to them; false with the sentence in LastError.
    bool Follow(const LineCodes& codes);

    const RtuLine& Settings() const { return master.Line(); }
    QString LineText() const;                          // "9600 8N1"
    QString Where() const { return WhereAt(station); } // "COM3 (/dev/ttyUSB0) at 9600 8N1, station 1"
    QString WhereAt(int otherStation) const;

    // A request straight on the master, outside any job (the bench's wait for a module).
    RtuReply Probe(const QByteArray& requestWithoutCrc) { return master.Transact(requestWithoutCrc); }

    // Why a job's request failed: the master's last transaction in the command
    // line's words ("no reply after 2 tries", "Modbus exception 2 (illegal data
    // address)", "the device went away (...)"), else the job's problem.
    QString FailureText(ToolRequests::Problem problem) const;
    const RtuReply& LastReply() const { return requestLine.LastReply(); }

private:
    ToolSources SourcesFor(std::function<QString()> stationText);

    LineOptions options;
    RtuMaster master;
    MasterRequestLine requestLine;
    int station;
    QString lastError;
};
