#pragma once
// One module on the line the shared options name: opening the port with a
// message that says why it failed, and reading or writing registers by the
// register map, in as few transactions as the map allows. With a list of
// stations (-a 1-247), one module after another: a silent station is given up
// as soon as its reply should have begun, and not asked again (RtuPatience::Sweep).

#include "LineOptions.h"
#include "RegisterMap.h"
#include "RtuMaster.h"

#include <QMap>
#include <QString>
#include <QTime>

// The sentence for a port that would not open: the port, its device path and the
// cause, with what to do about it where the cause says (the dialout group, the
// program holding the port, a missing adapter).
QString OpenFailureSentence(const QString& port, const SerialError& error);

// A run of registers read in one request.
struct RegisterBlock
{
    uint16_t first;
    uint16_t count;
    bool operator==(const RegisterBlock&) const = default;
};
// The fewest blocks that cover the addresses: neighbours join, and so do
// registers separated only by ones the module is known to answer (Reg::Model,
// the reserved registers).
QList<RegisterBlock> PlanBlocks(QList<uint16_t> addresses);

// A failed transaction in the command line's words: the Modbus exception by its
// standard name ("Modbus exception 2 (illegal data address)"), an echo that did
// not come on a line said to echo, a write's copy taken for the echo on such a
// line, or the master's own description.
QString ReplyFailureText(const RtuReply& reply);

// One frame of -v/--trace: "12:03:04.250 -> 01 03 00 00 00 01 84 0A" for a request,
// "12:03:04.262 <- 01 03 02 00 01 79 84 (first byte 11.8 ms after the request)" for
// what came back, every frame timed from the request it follows on the line; bytes
// not taken say so (", dropped"), and a late reply also how long after the earlier
// request it may answer ("..., 300.2 ms after the one before it: a late reply, dropped").
QString TraceLine(const QTime& time, const RtuFrameEvent& event);

// "the module answered after 300 ms; -t is 100 ms: its replies are awaited 450 ms
// from now on, ...": a late reply, with -t named when it set the wait (0: not given).
QString LateReplySentence(const RtuLateReply& late, int givenTimeoutMs);

// Registers read block by block: what came, and the blocks that failed with why.
struct PartialRead
{
    QMap<uint16_t, uint16_t> values;
    QList<std::pair<RegisterBlock, RtuReply>> failed;
};

class ModuleSession
{
public:
    explicit ModuleSession(const LineOptions& options);

    // Opens the port; on failure prints the sentence and returns false.
    bool Open();
    void Close() { master.Close(); }
    bool IsOpen() const { return master.IsOpen(); }
    // Opens again quietly (after an unplugged adapter); the error is kept in LastError.
    bool Reopen();
    QString LastError() const { return lastError; }

    // Reads the registers; values by address. On failure the reply tells why.
    std::optional<QMap<uint16_t, uint16_t>> Read(const QList<uint16_t>& addresses, RtuReply& failure);
    // Every block tried, whatever failed before it.
    PartialRead ReadEach(const QList<uint16_t>& addresses);
    // Any registers in one request (read-reg), beside the map.
    RtuReply ReadBlock(uint16_t first, uint16_t count);
    RtuReply WriteRegister(uint16_t address, uint16_t value);
    // The module's ID (Reg::HardwareId); none with the sentence that says why.
    std::optional<uint16_t> ReadHardwareId(QString& error);

    // The station byte requests carry; the module moves when its station is written.
    int Station() const { return station; }
    void SetStation(int s) { station = s; }
    // New line settings on the open port, after the module has moved to them.
    bool MoveLine(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stop);
    const RtuLine& Line() const { return master.Line(); }
    // The master itself, for the core's jobs that run on it as a request line.
    RtuMaster& Master() { return master; }
    QString Where() const; // "COM3 (/dev/ttyUSB0) at 9600 8N1, station 1"

private:
    LineOptions options;
    RtuMaster master;
    int station;
    RtuPatience patience;
    QString lastError;
};

// The master's line as the shared options give it.
RtuLine LineOf(const LineOptions& options);

// A port named once when the path is what was typed, else "COM3 (/dev/ttyUSB0)".
QString PortAndDevice(const LineOptions& options);
