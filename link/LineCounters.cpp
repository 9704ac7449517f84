#include "LineCounters.h"

#include "RtuFrame.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Up to one poll before the last byte is read, more than 100 ms of silence, the
// 300 ms settle delay: the request cycle reports a reply at most this late.
constexpr int kCycleReportMs = 50 + 100 + 50 + 300;
// The longest reply the tool asks for (five registers) and some slack, in characters.
constexpr int kReplyCharacters = 64;
// Start, eight data bits, parity, stop: at most eleven bits a character.
constexpr int kBitsPerCharacter = 11;
constexpr int kMinimumWaitMs = 1000;
} // namespace

LineCounters::LineCounters(std::unique_ptr<ITimer> timer, QObject* parent)
    : QObject(parent), replyTimer(std::move(timer))
{
    connect(replyTimer.get(), &ITimer::Timer, this, &LineCounters::ReplyOverdue);
}

LineCounters::~LineCounters() = default;

int LineCounters::ReplyWaitMs(int32_t rate, qsizetype requestBytes)
{
    if (rate <= 0)
        return kMinimumWaitMs;
    const double wireMs = static_cast<double>(requestBytes + kReplyCharacters) * kBitsPerCharacter * 1000.0 / rate;
    return std::max(kMinimumWaitMs, kCycleReportMs + static_cast<int>(std::ceil(wireMs)));
}

bool LineCounters::AwaitingReply() const { return replyTimer->isActive(); }

void LineCounters::Opened(int32_t rate)
{
    baudrate = rate;
    Reset();
}

void LineCounters::Closed() { replyTimer->stop(); }

void LineCounters::Reset()
{
    replyTimer->stop();
    counts = {};
    silent = false;
    Changed();
}

void LineCounters::FrameSent(const QByteArray& frame)
{
    ++counts.sent;
    // One request at a time: a new one before the last one's wait is over takes its place.
    replyTimer->stop();
    replyTimer->setInterval(ReplyWaitMs(baudrate, frame.size()));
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
