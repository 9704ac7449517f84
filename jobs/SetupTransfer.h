#pragma once
// Reads a module's whole set-up, or writes a set-up and reads it back, one
// request at a time through the main window's request cycle. Every request is
// the one the matching button of the main window makes (PlanRequest), so the
// monitor log shows it and the parameter frames show each reply; the writes go
// in the parameter file's safe order (SetupWritePlan), following the module to
// its new station and, through the window's port, to its new line settings.
// It speaks values: a failure says what happened and where (SetupFailure); the
// window words it (SetupFailureText in ui/).

#include "ParameterFile.h"
#include "RequestCatalogue.h"
#include "RequestTurn.h"
#include "ToolSources.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One request of a transfer: the button whose request it is, the station it
// goes to (a button of station 0 goes there whatever this says) and the texts it reads.
struct TransferStep
{
    RequestButton button;
    uint8_t station = 0;
    FieldTexts texts;
    uint16_t address = 0; // the first register it reads or the register it writes
    int registers = 1;    // registers read; 0 for a write
    QString key;          // for a write: the parameter file's key
    int value = 0;        // for a write: the register value
};

// Whom a set-up's reads address.
enum class SetupReads {
    AsTheButtons,    // both offsets and both B values in one read each, at station 0, as their buttons do
    AllAtTheStation, // every register at the station (each channel's offset and B value by its own read)
};

// The reads that make up a whole set-up, at the given station: station, rate,
// stop bits, parity, ID, both offsets and both B values.
QList<TransferStep> SetupReadSteps(uint8_t station, SetupReads reads = SetupReads::AsTheButtons);
// The write of one register as its button makes it, at the given station.
TransferStep SetupWriteStep(const SetupWrite& write, uint8_t station);
// The station a module answers at after a write of its station register: the
// new one while it fits the address byte, 0 (which it always answers) otherwise.
uint8_t StationAfterWrite(int value);

// Why a transfer stopped, and at which step.
struct SetupFailure
{
    enum class Kind {
        Cancelled,
        Refused,       // a step's request does not encode (refusal says why); it was not sent
        NoRequest,     // a step gave no request to send
        PortClosed,    // nothing more was sent
        DeviceGone,    // the port's device went away; nothing more was sent
        SearchRunning, // the auto-search holds the line
        NoReply,
        Interrupted,     // another sender's requests came between more than kRetries times
        WrongReply,      // a reply that does not fit its request
        Exception,       // the module refused the request with exceptionCode
        LineNotFollowed, // the module moved to line settings the port cannot follow
    };
    Kind kind = Kind::Cancelled;
    uint16_t address = 0; // the register the step reads or writes (NoReply, WrongReply, Exception, LineNotFollowed)
    int exceptionCode = 0;
    std::optional<OperatorMessage> refusal; // for Refused
    bool operator==(const SetupFailure&) const = default;
};

class SetupTransfer final : public QObject
{
    Q_OBJECT
public:
    // Sends through the sources' request line, one request at a time and only while
    // no other sender's reply is due, as the tool windows send theirs; follows the
    // module's line settings through the sources' followLine.
    explicit SetupTransfer(const ToolSources& sources, QObject* parent = nullptr);
    ~SetupTransfer() override;

    // The longest a request waits for its reply on the line (whose wait ends it) at the module's rates.
    static constexpr int kReplyTimeoutMs = 3000;
    // How often one step is sent again after another sender's request came between.
    static constexpr int kRetries = 3;

    bool Running() const { return running; }
    // Whom the reads address (as the buttons do unless told): every read at the
    // station for a line shared with other modules, which all answer station 0.
    void SetReads(SetupReads how) { reads = how; }
    // How often the transfer sends a step again after another sender's request
    // came between or its reply was spoilt (kRetries unless told): none on a line
    // that tries again itself, as often as its own settings say.
    void SetResends(int times) { resends = times; }
    // Reads the whole set-up at station (the text of the main window's address box).
    void Read(const QString& station);
    // Writes what differs between current and wanted, then reads the whole set-up back.
    void Write(const ModuleSetup& current, const ModuleSetup& wanted, const QString& station, LineCodes line,
               bool keepStation);
    // Stops after the request under way; nothing more is sent.
    void Cancel();

signals:
    // Before each request: how many are done of how many.
    void Progress(int done, int total);
    void SetupRead(const ModuleSetup& setup);
    // After the writes: the set-up read back, and the station the module now answers at.
    void Written(const ModuleSetup& readBack, const QString& station);
    // The transfer stopped.
    void Failed(const SetupFailure& failure);

private:
    void Start();
    int Total() const;
    void SendNext();
    void OnTurn(const TurnResult& result);
    void Finish();
    void Fail(SetupFailure failure);
    void Fail(SetupFailure::Kind kind, uint16_t address = 0);
    bool Take(const TransferStep& step, const QByteArray& reply);

    std::function<bool(const LineCodes&)> followLine;
    RequestTurn turn;
    bool waitingForLine = false;
    int retries = 0;
    QList<SetupWrite> plan;    // the writes, done first
    QList<TransferStep> steps; // the reads, made once the writes are done
    TransferStep current{};    // the request under way
    qsizetype next = 0;
    int32_t expectedCode = 0;
    QByteArray sentRequest; // the request of the step under way, without its CRC
    bool running = false;
    SetupReads reads = SetupReads::AsTheButtons;
    int resends = kRetries;
    bool writing = false;
    bool reading = false;
    ModuleSetup gathered;
    std::optional<uint8_t> station; // none: the station text given does not encode
    LineCodes line;
};
