/*
 * Runs a set-up transfer as a loop driven by signals. Read and Write fill in the plan and go
 * through Start to SendNext, which hands one request to the turn; the outcome comes back to
 * OnTurn, which checks it, advances next and calls SendNext again. One index, next, serves two
 * lists: it points into plan while reading is false and into steps once it is true. The station
 * and line settings change as writes succeed, so each later request is built from the values in
 * force at that moment. Finish or Fail ends the loop and clears running.
 */
#include "SetupTransfer.h"

#include "FieldEncoding.h"
#include "RegisterMap.h"
#include "RtuFrame.h"
#include "ScaledText.h"

namespace {

TransferStep Read(RequestButton button, uint8_t station, uint16_t address, int registers)
{
    return TransferStep{button, station, {}, address, registers, {}, 0};
}

} // namespace

// The first five reads are common to both modes. With AllAtTheStation four single reads follow,
// nine in all; otherwise two reads of two registers each follow, seven in all. Total relies on
// this length, so a read added here is counted in the progress without further change.
QList<TransferStep> SetupReadSteps(uint8_t station, SetupReads reads)
{
    QList<TransferStep> steps = {
        Read(ModuleRequest::kReadStation, station, Reg::Station, 1),
        Read(ModuleRequest::kReadBaudCode, station, Reg::BaudCode, 1),
        Read(ModuleRequest::kReadStopCode, station, Reg::StopCode, 1),
        Read(ModuleRequest::kReadParityCode, station, Reg::ParityCode, 1),
        Read(ModuleRequest::kReadId, station, Reg::HardwareId, 1),
    };
    if (reads == SetupReads::AllAtTheStation)
        return steps << Read(ModuleRequest::kReadChannel1Offset, station, Reg::Offset1, 1)
                     << Read(ModuleRequest::kReadChannel2Offset, station, Reg::Offset2, 1)
                     << Read(ModuleRequest::kReadChannel1BValue, station, Reg::BValue1, 1)
                     << Read(ModuleRequest::kReadChannel2BValue, station, Reg::BValue2, 1);
    return steps << Read(ModuleRequest::kReadBothOffsets, station, Reg::Offset1, 2)
                 << Read(ModuleRequest::kReadBothBValues, station, Reg::BValue1, 2);
}

TransferStep SetupWriteStep(const SetupWrite& write, uint8_t station)
{
    // The 0 for registers marks the step as a write: Take returns early on it and looks for no
    // register values in the reply. The button given here is a placeholder that each branch below
    // sets.
    TransferStep step{ModuleRequest::kWriteStation, station, {}, write.address, 0, write.key, write.value};
    FieldTexts& t = step.texts;
    // Each button reads its value from its own field, so button and field must be set as a pair.
    // An address without a case of its own goes out as a station write, so a new writable register
    // needs its case here.
    switch (write.address) {
    case Reg::Offset1:
        step.button = ModuleRequest::kWriteChannel1Offset;
        t.just1 = ScaledText(write.value, 100);
        break;
    case Reg::Offset2:
        step.button = ModuleRequest::kWriteChannel2Offset;
        t.just2 = ScaledText(write.value, 100);
        break;
    case Reg::BValue1:
        step.button = ModuleRequest::kWriteChannel1BValue;
        t.Array_type_CH1 = QString::number(write.value);
        break;
    case Reg::BValue2:
        step.button = ModuleRequest::kWriteChannel2BValue;
        t.Array_type_CH2 = QString::number(write.value);
        break;
    case Reg::StopCode:
        step.button = ModuleRequest::kWriteStopCode;
        t.usart_stop = write.value;
        break;
    case Reg::ParityCode:
        step.button = ModuleRequest::kWriteParityCode;
        t.usart_PS = write.value;
        break;
    case Reg::BaudCode:
        step.button = ModuleRequest::kWriteBaudCode;
        t.bt = write.value;
        break;
    default:
        step.button = ModuleRequest::kWriteStation;
        t.fhGPRSaddr = QString::number(write.value);
        break;
    }
    return step;
}

// For example 255 stays 255, while 256 and 0 both give 0. The range is tested on the int before
// the cast, since 256 + 7 would otherwise wrap to station 7.
uint8_t StationAfterWrite(int value) { return static_cast<uint8_t>(value >= 1 && value <= 255 ? value : 0); }

SetupTransfer::SetupTransfer(const ToolSources& sources, QObject* parent)
    : QObject(parent), followLine(sources.followLine), turn(*sources.line, sources.seams)
{
    connect(&turn, &RequestTurn::Finished, this, &SetupTransfer::OnTurn);
    // LineFree also comes when this transfer has nothing to send, so only a step that found the
    // line busy is resumed here.
    connect(&turn, &RequestTurn::LineFree, this, [this] {
        if (waitingForLine)
            SendNext();
    });
}

SetupTransfer::~SetupTransfer() = default;

void SetupTransfer::Read(const QString& at)
{
    writing = false;
    plan.clear();
    station = StationAddress(at);
    Start();
}

void SetupTransfer::Write(const ModuleSetup& current, const ModuleSetup& wanted, const QString& at, LineCodes now,
                          bool keepStation)
{
    writing = true;
    plan = SetupWritePlan(current, wanted, keepStation);
    station = StationAddress(at);
    line = now;
    Start();
}

// The turn is abandoned first, so a reply still on its way is not reported to OnTurn. The line may
// stay busy for a while; a transfer started meanwhile waits in SendNext until it is free. Without
// a transfer under way this does nothing and emits nothing.
void SetupTransfer::Cancel()
{
    if (running) {
        turn.Abandon();
        Fail(SetupFailure::Kind::Cancelled);
    }
}

void SetupTransfer::Start()
{
    if (running)
        return;
    running = true;
    steps.clear();
    next = 0;
    retries = 0;
    // A write with no differences skips straight to the reads, but writing stays true, so it still
    // ends with Written and not SetupRead.
    reading = !writing || plan.isEmpty();
    if (reading)
        steps = SetupReadSteps(station.value_or(0), reads);
    gathered = ModuleSetup{};
    // The ID starts with no value, so that a default is not mistaken for one read from the module.
    gathered.id.reset();
    SendNext();
}

int SetupTransfer::Total() const { return int(plan.size()) + int(SetupReadSteps(0, reads).size()); }

// Chooses and sends the step at next, or ends the transfer when none is left. It is entered from
// Start, after each finished or repeated step, and when the line comes free, so it must work out
// its position from reading and next alone.
void SetupTransfer::SendNext()
{
    waitingForLine = false;
    if (!running)
        return;
    if (!reading && next >= plan.size()) {
        // Every write done: read the whole set-up back where the module now is.
        reading = true;
        // The reads are made only now because a station write may have changed the address since
        // Start.
        steps = SetupReadSteps(station.value_or(0), reads);
        next = 0;
    }
    if (reading && next >= steps.size()) {
        Finish();
        return;
    }
    if (turn.Busy()) {
        waitingForLine = true; // another sender's reply is due: the line is its until then
        return;
    }
    // The step is built even when there is no station, with 0 in its place, so that the failure
    // below can name the register concerned.
    current = reading ? steps[next] : SetupWriteStep(plan[next], station.value_or(0));
    if (!station) {
        // Refused as the buttons refuse a station text that does not encode: nothing goes out.
        Fail(SetupFailure{SetupFailure::Kind::Refused, current.address, 0,
                          OperatorMessage{RefusalKind::BadField, PromptIcon::Warning, Field::Slaveaddr}});
        return;
    }
    // Two different failures are told apart here: a message means a field was refused, while a
    // plan without a code or without bytes has nothing to send or to match a reply against.
    const RequestPlan request = PlanRequestAt(current.button, current.station, current.texts);
    if (request.message || !request.pendingCmd || request.request.isEmpty()) {
        if (request.message)
            Fail(SetupFailure{SetupFailure::Kind::Refused, current.address, 0, request.message});
        else
            Fail(SetupFailure::Kind::NoRequest, current.address);
        return;
    }
    // Reads are counted after the writes: with two writes and seven reads, the first read reports
    // 2 of 9. A step sent again reports the same number again.
    emit Progress((reading ? int(plan.size()) : 0) + int(next), Total());
    expectedCode = *request.pendingCmd;
    sentRequest = request.request;
    turn.Take(request);
}

void SetupTransfer::OnTurn(const TurnResult& result)
{
    // An outcome that arrives after the transfer has ended must not advance next or report a
    // second end.
    if (!running)
        return;
    switch (result.outcome) {
    case RequestOutcome::PortClosed: Fail(SetupFailure::Kind::PortClosed, current.address); return;
    case RequestOutcome::LineGone: Fail(SetupFailure::Kind::DeviceGone, current.address); return;
    case RequestOutcome::SearchRunning: Fail(SetupFailure::Kind::SearchRunning, current.address); return;
    case RequestOutcome::NoReply: Fail(SetupFailure::Kind::NoReply, current.address); return;
    case RequestOutcome::Interrupted:
    case RequestOutcome::Dropped:
        // Another sender's request came between, or the reply was spoilt: this step goes out again.
        if (++retries > resends) {
            Fail(SetupFailure::Kind::Interrupted, current.address);
            return;
        }
        // next is unchanged, so the same step is built again. After an interruption the other
        // sender's reply may still be due; SendNext then waits for LineFree.
        SendNext();
        return;
    // A turn through the window's cycle hands an exception reply on as accepted;

    // the reply's own check tells it apart.

    case RequestOutcome::Exception:

    case RequestOutcome::Accepted: break;
    }
    const QByteArray& reply = result.reply;
    if (result.code != expectedCode) {
        Fail(SetupFailure::Kind::WrongReply, current.address);
        return;
    }
    // The exception is tested before the general check, so that its code reaches the failure
    // report and does not end up as a plain WrongReply.
    const ReplyCheck check = CheckReply(sentRequest, reply);
    if (check.verdict == ReplyVerdict::Exception) {
        Fail(SetupFailure{SetupFailure::Kind::Exception, current.address, check.exceptionCode, std::nullopt});
        return;
    }
    if (!check.ok() || !Take(current, reply)) {
        Fail(SetupFailure::Kind::WrongReply, current.address);
        return;
    }
    if (!reading) {
        const SetupWrite& done = plan[next];
        // The reply to this write was matched against the old station; from here on requests go to
        // the new one. This must come before SendNext builds the next step.
        if (done.address == Reg::Station)
            station = StationAfterWrite(done.value);
        // The port follows only after the write's reply has been accepted, and before the next
        // request goes out. Other line settings changed earlier are kept in line, so followLine
        // gets the full set each time. A missing followLine counts as a failure to follow.
        if (done.movesLine) {
            if (done.address == Reg::BaudCode)
                line.baudCode = done.value;
            else if (done.address == Reg::StopCode)
                line.stopCode = done.value;
            else
                line.parityCode = done.value;
            if (!followLine || !followLine(line)) {
                Fail(SetupFailure::Kind::LineNotFollowed, done.address);
                return;
            }
        }
    }
    ++next;
    SendNext();
}

bool SetupTransfer::Take(const TransferStep& step, const QByteArray& reply)
{
    // The reply passed the frame check against the request sent: a write's echo
    // is its own request; a read's registers go into the set-up.
    if (step.registers == 0)
        return true;
    // A reply with a different number of registers is refused before anything is stored, which
    // also keeps values[i] within its bounds below.
    const QList<uint16_t> values = ReplyRegisters(reply);
    if (values.size() != step.registers)
        return false;
    // Value i belongs to register address + i, so a read of two from Offset1 fills Offset1 and the
    // register after it.
    for (int i = 0; i < step.registers; ++i)
        TakeSetupRegister(gathered, static_cast<uint16_t>(step.address + i), values[i]);
    return true;
}

void SetupTransfer::Finish()
{
    // Cleared before the signals, because Start refuses to begin while running is set and a
    // receiver may want to start the next transfer at once.
    running = false;
    emit Progress(Total(), Total());
    if (writing)
        emit Written(gathered, QString::number(station.value_or(0)));
    else
        emit SetupRead(gathered);
}

void SetupTransfer::Fail(SetupFailure::Kind kind, uint16_t address)
{
    Fail(SetupFailure{kind, address, 0, std::nullopt});
}

void SetupTransfer::Fail(SetupFailure failure)
{
    // Both flags are cleared before Failed goes out: the receiver may start again, and a later
    // LineFree finds no step to resume.
    running = false;
    waitingForLine = false;
    emit Failed(failure);
}
