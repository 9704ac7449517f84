#include "LineCounters.h"

#include "LineTiming.h"
#include "RtuFrame.h"

#include <algorithm>
#include <utility>

namespace {
// The longest reply the tool asks for (five registers) and some slack, in characters.
constexpr int kReplyCharacters = 64;

// The wait knows only the rate: it counts each character with a parity bit and one
// stop bit. A line with both a parity bit and two stop bits has one bit more, which
// the slack above covers many times over.
LineShape CountedShape(int32_t rate) { return LineShape{rate, true, LineCode::StopBits::One}; }

// Up to one poll before the last byte is read, the silence that ends the frame,
// the poll that sees it, the settle delay: the request cycle reports a reply at most this late.
int ReportMs(const CycleDelays& d) { return d.pollMs + d.frameGapMs + d.pollMs + d.settleMs; }
} // namespace

LineCounters::LineCounters(std::unique_ptr<ITimer> timer, QObject* parent)
    : QObject(parent), replyTimer(std::move(timer))
{
    connect(replyTimer.get(), &ITimer::Timer, this, &LineCounters::ReplyOverdue);
}

LineCounters::~LineCounters() = default;

int LineCounters::ReplyWaitMs(int32_t rate, qsizetype requestBytes, CycleDelays delays)
{
    // Twice the report delay: room for a slow module and a busy event loop.
    const int floorMs = 2 * ReportMs(delays);
    if (rate <= 0)
        return floorMs;
    const int64_t wireUs = CharactersUs(requestBytes + kReplyCharacters, CountedShape(rate));
    return std::max(floorMs, ReportMs(delays) + static_cast<int>((wireUs + 999) / 1000));
}

void LineCounters::SetReplyWait(std::function<int(qsizetype)> wait) { replyWait = std::move(wait); }

bool LineCounters::AwaitingReply() const { return replyTimer->isActive(); }

void LineCounters::Opened(int32_t rate)
{
    baudrate = rate;
    Reset();
}

void LineCounters::Closed() { replyTimer->stop(); }

void LineCounters::Reset()
{
    // The counts start again; whether the line is silent does not change, so the
    // next reply still says that it answers again.
    replyTimer->stop();
    counts = {};
    Changed();
}

void LineCounters::FrameSent(const QByteArray& frame)
{
    ++counts.sent;
    // A new request before the last one's reply: the last one got none.
    if (replyTimer->isActive())
        ++counts.noReply;
    replyTimer->stop();
    replyTimer->setInterval(replyWait ? replyWait(frame.size()) : ReplyWaitMs(baudrate, frame.size()));
    replyTimer->start();
    Changed();
}

void LineCounters::ReplyAccepted(int32_t, const QByteArray& reply)
{
    replyTimer->stop();
    ++counts.accepted;
    // An exception reply carries the function code with its top bit set.
    if (reply.size() >= 2 && (static_cast<uint8_t>(reply[1]) & ModbusFunction::ExceptionBit))
        ++counts.exceptions;
    Changed();
    if (std::exchange(silent, false))
        emit Answered();
}

void LineCounters::FrameDropped(const QByteArray&)
{
    // Garbage is no reply (a module at another rate or parity answers with it):
    // the request goes on waiting.
    ++counts.dropped;
    Changed();
}

void LineCounters::ReplyOverdue()
{
    replyTimer->stop();
    ++counts.noReply;
    silent = true;
    Changed();
    emit NoReply();
}

void LineCounters::Changed() { emit CountsChanged(counts); }
