/*
 * Turns timed pieces of serial traffic into judged frames and counts per station. Sent opens the
 * awaited request, Received appends bytes with their read tick, and Idle lets time pass; CutFrames
 * then decides where a frame ends and what kind it is, and EmitFrame removes it, judges it and
 * updates the counts. The piece indexes point into incoming, so the two must change together.
 * Calls must come in time order with millisecond ticks of one clock, and without regular Idle
 * calls a last frame of unknown length or an unanswered request stays open until more traffic
 * comes.
 */
#include "LineMonitor.h"

#include "LowLatency.h"
#include "Module1.h"

#include <QStringList>
#include <QTime>
#include <utility>

namespace {

int CeilMs(int64_t us) { return static_cast<int>((us + 999) / 1000); }

LineVerdict VerdictOf(ReplyVerdict v)
{
    switch (v) {
    case ReplyVerdict::Ok: return LineVerdict::Ok;
    case ReplyVerdict::Exception: return LineVerdict::Exception;
    case ReplyVerdict::WrongStation: return LineVerdict::WrongStation;
    case ReplyVerdict::WrongFunction: return LineVerdict::WrongFunction;
    case ReplyVerdict::WrongCount: return LineVerdict::WrongCount;
    case ReplyVerdict::WrongEcho: return LineVerdict::WrongEcho;
    case ReplyVerdict::BadCrc: return LineVerdict::BadCrc;
    case ReplyVerdict::CutShort: return LineVerdict::CutShort;
    }
    return LineVerdict::BadCrc;
}

// Works by exclusion, so a verdict added to the enum counts as damage until it is listed here.
bool Damaged(LineVerdict v)
{
    return v != LineVerdict::Ok && v != LineVerdict::Exception && v != LineVerdict::Echo && v != LineVerdict::Request &&
           v != LineVerdict::NoReply && v != LineVerdict::Unasked && v != LineVerdict::EchoOrReply;
}

bool IsWrite(const QByteArray& request)
{
    return request.size() > 1 && static_cast<uint8_t>(request[1]) == ModbusFunction::WriteSingle;
}

} // namespace

CopyTime TimeOfCopy(uint32_t firstReadTick, uint32_t requestEndTick, const LineShape& line, int readEveryMs)
{
    // The unsigned difference read as signed survives a wrap of the tick count and goes negative
    // for a copy read before the reckoned end. With a silence of 4010 us the limit below is 4 ms:
    // a copy at 2 ms (2 + 1 < 4) is early, one at 3 ms is not.
    const int afterEnd = static_cast<int>(firstReadTick - requestEndTick);
    // The end is reckoned from the write, rounded up: the real end may lie up to a
    // millisecond earlier, and the module is silent 3.5 characters after it.
    if (afterEnd + 1 < static_cast<int>(FrameSilenceUs(line) / 1000))
        return CopyTime::BeforeAnyReply;
    // An echo comes back as the request goes out: it is read within the adapter's
    // hand-over and one read interval of the request's end.
    if (afterEnd > LowLatency::kWorstHandOverMs + readEveryMs + kSchedulingMarginMs)
        return CopyTime::AfterAnyEcho;
    return CopyTime::Either;
}

WriteCopy JudgeWriteCopy(CopyTime time, std::optional<bool> lineEchoes)
{
    switch (time) {
    case CopyTime::BeforeAnyReply: return WriteCopy::Echo;
    case CopyTime::AfterAnyEcho: return WriteCopy::Reply;
    case CopyTime::Either: break;
    }
    if (!lineEchoes)
        return WriteCopy::Unknown;
    return *lineEchoes ? WriteCopy::Echo : WriteCopy::Reply;
}

LineMonitor::LineMonitor(int readEvery, int hold, qsizetype max) : readEveryMs(readEvery), holdMs(hold), maxEntries(max)
{}

void LineMonitor::Clear()
{
    awaiting.reset();
    lineEchoes.reset();
    incoming.clear();
    pieces.clear();
    entries.clear();
    added = 0;
    stats.clear();
}

// A byte may lie unread for a whole read interval, so that much is added to the silence: 4010 us
// and reads every 10 ms give 5 + 10 = 15 ms.
int LineMonitor::SilenceMs() const { return CeilMs(FrameSilenceUs(shape)) + readEveryMs; }

bool LineMonitor::SilenceEnds(uint32_t tick) const
{
    if (incoming.isEmpty())
        return false;
    int silence = SilenceMs();
    if (awaiting && !awaiting->answered) {
        const std::optional<qsizetype> n = ExpectedReplyLength(awaiting->request, incoming);
        if (n && incoming.size() < *n)
            silence = std::max(silence, holdMs);
    }
    // Counted from the last piece, not the first. pieces has an entry whenever incoming has bytes,
    // so last() is valid after the test at the top.
    return static_cast<int>(tick - pieces.last().second) > silence;
}

void LineMonitor::Sent(const QByteArray& frame, uint32_t tick)
{
    // Leftover bytes belong to the previous request and must be cut while it is still awaited.
    // Only then can it be expired, because ExpireRequest does nothing while bytes are pending.
    if (!incoming.isEmpty())
        CutFrames(true);
    ExpireRequest(tick, true);
    const int station = frame.isEmpty() ? -1 : static_cast<uint8_t>(frame[0]);
    if (station >= 0)
        ++stats[station].requests;
    LineEntry e;
    e.tick = tick;
    e.direction = LineDirection::Out;
    e.bytes = frame;
    e.verdict = LineVerdict::Request;
    e.station = station;
    Add(std::move(e));
    // Written into the port's buffer at tick; its last bit leaves one frame time later.
    awaiting = Awaiting{frame, tick + static_cast<uint32_t>(CeilMs(CharactersUs(frame.size(), shape))), station};
}

void LineMonitor::Received(const QByteArray& bytes, uint32_t tick)
{
    if (bytes.isEmpty())
        return;
    // Both tests look at the state before the new bytes join it: a long enough pause closes the
    // older frame, and a request already past its limit is given up, so that these bytes then
    // count as unasked.
    if (SilenceEnds(tick))
        CutFrames(true);
    ExpireRequest(tick, false);
    // Taken before the append, when the size is the index of the first new byte: with 5 bytes
    // pending the piece starts at 5.
    pieces.append({incoming.size(), tick});
    incoming += bytes;
    CutFrames(false);
}

void LineMonitor::Idle(uint32_t tick)
{
    if (SilenceEnds(tick))
        CutFrames(true);
    ExpireRequest(tick, false);
}

void LineMonitor::ExpireRequest(uint32_t tick, bool force)
{
    if (!awaiting || !incoming.isEmpty())
        return;
    const bool late = static_cast<int>(tick - awaiting->endTick) >= kReplyLimitMs;
    if (!force && !late)
        return;
    // Station 0 is a broadcast: no module answers it. A write whose one copy may
    // have been its reply is not counted as unanswered.
    if (!awaiting->answered && !awaiting->undecided && awaiting->station > 0) {
        ++stats[awaiting->station].noReply;
        LineEntry e;
        e.tick = force ? tick : awaiting->endTick + kReplyLimitMs;
        e.direction = LineDirection::None;
        e.verdict = LineVerdict::NoReply;
        e.station = awaiting->station;
        Add(std::move(e));
    }
    // An answered request is dropped here too, without an entry. Until then it stays awaited, and
    // further frames are checked against it.
    awaiting.reset();
}

// Each pass takes one frame off the front, and the copy of the request is looked for before the
// reply. If a read of two registers returns 17 bytes at once on an echoing line, the first pass
// cuts the 8 of the echo and the second the 9 of the reply. After a silence the loop runs until
// nothing is left.
void LineMonitor::CutFrames(bool silenceEnded)
{
    while (!incoming.isEmpty()) {
        if (awaiting && !awaiting->echoed) {
            const QByteArray& request = awaiting->request;
            // A write's reply repeats its request: its first copy is judged on its own.
            const bool replyLooksLikeRequest = IsWrite(request) && !awaiting->answered;
            if (replyLooksLikeRequest && incoming.size() >= request.size() && incoming.startsWith(request)) {
                const CopyTime time = TimeOfCopy(pieces.first().second, awaiting->endTick, shape, readEveryMs);
                const WriteCopy copy = JudgeWriteCopy(time, lineEchoes);
                if (copy == WriteCopy::Echo) {
                    lineEchoes = true;
                    EmitFrame(request.size(), Cut::Echo);
                    continue;
                }
                if (copy == WriteCopy::Unknown) {
                    EmitFrame(request.size(), Cut::EchoOrReply);
                    continue;
                }
                // The reply: cut and checked below.
            }
            if (!replyLooksLikeRequest && incoming.size() >= request.size() && incoming.startsWith(request)) {
                EmitFrame(request.size(), Cut::Echo);
                continue;
            }
            // A read's reply starts with the same station and function as its request, so two
            // bytes alone fit both. With request 01 03 00 and reply 01 03 04 the third byte
            // settles it. A write skips this wait, as its reply matches throughout.
            if (!replyLooksLikeRequest && !silenceEnded && incoming.size() < request.size() &&
                request.startsWith(incoming))
                return; // may still become a copy of the request
        }
        if (awaiting && !awaiting->answered) {
            const std::optional<qsizetype> n = ExpectedReplyLength(awaiting->request, incoming);
            if (n && incoming.size() >= *n) {
                EmitFrame(*n, Cut::Checked);
                continue;
            }
        } else {
            const std::optional<qsizetype> n = ReplyLength(incoming);
            // A length of 0 must not be cut: it would remove nothing and the loop would not end.
            if (n && *n > 0 && incoming.size() >= *n) {
                EmitFrame(*n, awaiting ? Cut::Checked : Cut::Unasked);
                continue;
            }
        }
        if (!silenceEnded)
            return;
        EmitFrame(incoming.size(), awaiting ? Cut::Checked : Cut::Unasked);
    }
}

// length must lie between 1 and the size of incoming, and a request must be awaited unless the cut
// is Unasked.
void LineMonitor::EmitFrame(qsizetype length, Cut cut)
{
    LineEntry e;
    e.direction = LineDirection::In;
    e.bytes = incoming.left(length);
    // The pieces that hold the frame's bytes: the first gives its tick, later ones its silences.
    const int gapMs = CeilMs(CharacterGapUs(shape)) + readEveryMs;
    qsizetype i = 0;
    while (i + 1 < pieces.size() && pieces[i + 1].first <= 0)
        ++i;
    e.tick = pieces[i].second;
    // With pieces at byte 0 (tick 100) and byte 5 (tick 130), a frame of 9 bytes and gapMs 12,
    // this records 30 ms before byte 5.
    for (qsizetype k = i + 1; k < pieces.size() && pieces[k].first < length; ++k) {
        const int ms = static_cast<int>(pieces[k].second - pieces[k - 1].second);
        if (ms > gapMs)
            e.gaps.append({pieces[k].first, ms});
    }
    // The rest: its pieces renumbered from its first byte.
    incoming.remove(0, length);
    QList<std::pair<qsizetype, uint32_t>> rest;
    // A piece that reaches past the cut is kept with its tick. For 17 bytes in pieces at 0 and 6,
    // cut at 8, the first ends at 6 and goes; the second ends at 8 + 9 = 17 and now starts at
    // max(6 - 8, 0) = 0.
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const qsizetype end = k + 1 < pieces.size() ? pieces[k + 1].first : length + incoming.size();
        if (end > length)
            rest.append({std::max<qsizetype>(pieces[k].first - length, 0), pieces[k].second});
    }
    pieces = rest;

    if (cut == Cut::Unasked) {
        e.verdict = LineVerdict::Unasked;
        e.station = static_cast<uint8_t>(e.bytes[0]);
        Add(std::move(e));
        return;
    }
    e.station = awaiting->station;
    if (cut == Cut::Echo || cut == Cut::EchoOrReply) {
        e.verdict = cut == Cut::Echo ? LineVerdict::Echo : LineVerdict::EchoOrReply;
        // A write's copy is no proof by itself; CutFrames sets the flag when it has judged the
        // copy to be the echo.
        if (cut == Cut::Echo && !IsWrite(awaiting->request))
            lineEchoes = true;
        awaiting->echoed = true;
        awaiting->undecided = cut == Cut::EchoOrReply;
        Add(std::move(e));
        return;
    }
    const ReplyCheck check = CheckReply(awaiting->request, e.bytes);
    e.verdict = VerdictOf(check.verdict);
    e.exceptionCode = check.exceptionCode;
    if (!awaiting->answered && (check.ok() || check.verdict == ReplyVerdict::Exception)) {
        // A clean reply as the first frame back: the line did not echo. After a
        // write's undecided copy, a second copy shows that the first was the echo.
        if (awaiting->undecided)
            lineEchoes = true;
        else if (!awaiting->echoed)
            lineEchoes = false;
    }
    StationStats& s = stats[e.station];
    // A damaged first frame also counts as a reply, so the request is not reported as unanswered
    // later. The time is held at 0 or more because the request's end is rounded up and a byte can
    // be read before it.
    if (!awaiting->answered) {
        awaiting->answered = true;
        ++s.replies;
        const int after = std::max(0, static_cast<int>(e.tick - awaiting->endTick));
        e.replyAfterMs = after;
        s.AddReplyTime(after);
    }
    if (e.verdict == LineVerdict::Exception)
        ++s.exceptions;
    else if (Damaged(e.verdict))
        ++s.damaged;
    Add(std::move(e));
}

void LineMonitor::Add(LineEntry entry)
{
    entries.push_back(std::move(entry));
    ++added;
    while (static_cast<qsizetype>(entries.size()) > maxEntries)
        entries.pop_front();
}

QString LineText(const LineEntry& entry, uint32_t originTick, qint64 originMsOfDay, const QString& verdictWord)
{
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    // Wraps past midnight: 2000 ms after an origin of 86399000 gives 86401000, shown as
    // 00:00:01.000. The second modulo lifts a negative remainder into the day.
    const qint64 msOfDay = ((originMsOfDay + static_cast<qint64>(entry.tick - originTick)) % kDayMs + kDayMs) % kDayMs;
    QStringList parts{
        QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay)).toString(QStringLiteral("hh:mm:ss.zzz"))};
    switch (entry.direction) {
    case LineDirection::Out: parts << QStringLiteral("→"); break;
    case LineDirection::In: parts << QStringLiteral("←"); break;
    case LineDirection::None: parts << QStringLiteral("·"); break;
    }
    QString hex;
    qsizetype from = 0;
    // Relies on the gaps being in byte order, as EmitFrame appends them; a gap before byte 5 of 9
    // splits the hex into five and four bytes.
    for (const LineGap& gap : entry.gaps) {
        hex += GetHEXString(entry.bytes.mid(from, gap.beforeByte - from)) + QStringLiteral(" |%1 ms| ").arg(gap.ms);
        from = gap.beforeByte;
    }
    hex += GetHEXString(entry.bytes.mid(from));
    if (!hex.isEmpty())
        parts << hex;
    if (entry.replyAfterMs)
        parts << QStringLiteral("+%1 ms").arg(*entry.replyAfterMs);
    if (!verdictWord.isEmpty())
        parts << verdictWord;
    return parts.join(QStringLiteral("  "));
}
