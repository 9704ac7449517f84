#pragma once
// The line monitor: every frame that goes out or comes in, with the tick at
// which the program wrote or read it, its verdict from the one reply check, the
// time from the end of a request to the first byte of its reply, and the
// silences inside a frame that the program can be sure of; and, per station,
// what its requests got back.
//
// Frames going out arrive whole (as written); bytes coming in arrive in the
// pieces in which the program read them, each with its read tick. The monitor
// cuts them into frames itself, by the length the request leads it to expect,
// by a copy of the request (an echoing adapter), or by a silence of 3.5
// characters. It is told the time by its caller (Idle), so tests step a clock.
//
// Read ticks are only as fine as the program's reads of the port (readEveryMs,
// the poll interval): a silence is marked only when it is certain, that is when
// two pieces lie further apart than one read interval plus 1.5 characters.
// A reply whose length is known and not yet reached is held together over
// silences up to holdMs (the program's own frame cut), so a module that pauses
// inside its reply shows one frame with its silence marked, as the program saw it.
//
// A write of one register (06) is answered, when all is well, with a copy of
// itself, and an echoing adapter returns the request too: the first copy after
// a write is the echo only if the line echoes. The monitor tells them apart by
// time where it can (a copy read before the module could have begun its reply
// is the echo; one read after any echo would have come is the reply), else by
// what earlier requests showed (a read's echo differs from its reply, so the
// line's echo is seen there), and where neither tells it says so
// (EchoOrReply) and counts that request as neither answered nor unanswered; a
// second copy then shows the first was the echo.

#include "LineTiming.h"
#include "RtuFrame.h"
#include "StationStats.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>

enum class LineDirection { Out, In, None };

enum class LineVerdict {
    Request, // a frame sent
    Ok,
    Exception, // the module refused; exceptionCode says why
    WrongStation,
    WrongFunction,
    WrongCount,
    WrongEcho,
    BadCrc,
    CutShort,
    Echo,        // a copy of the request came back (a two-wire adapter without echo suppression)
    EchoOrReply, // a copy of a write that may be its echo or its reply: the monitor cannot tell
    Unasked,     // bytes while no request awaited them
    NoReply,     // no entry bytes: the request got nothing back within the limit
};

// When the first copy of a write's request was read, against the request's end.
enum class CopyTime {
    BeforeAnyReply, // before the module could have begun to answer: only an echo comes so early
    AfterAnyEcho,   // after an echo would have been read, behind the slowest adapter assumed
    Either,
};
CopyTime TimeOfCopy(uint32_t firstReadTick, uint32_t requestEndTick, const LineShape& line, int readEveryMs);

enum class WriteCopy { Echo, Reply, Unknown };
// What the first copy of a write's request is, from its time and whether the line
// is known to echo (none: not known); the time decides where it can.
WriteCopy JudgeWriteCopy(CopyTime time, std::optional<bool> lineEchoes);

struct LineGap
{
    qsizetype beforeByte = 0; // the index of the first byte after the silence
    int ms = 0;               // the silence, as far as the read ticks show it
    bool operator==(const LineGap&) const = default;
};

struct LineEntry
{
    uint32_t tick = 0; // written (out), first byte read (in), limit passed (no reply)
    LineDirection direction = LineDirection::Out;
    QByteArray bytes;
    LineVerdict verdict = LineVerdict::Request;
    uint8_t exceptionCode = 0;
    int station = -1;                // the station asked (or named by an unasked frame); -1 unknown
    std::optional<int> replyAfterMs; // for the first frame of a reply
    QList<LineGap> gaps;
};

class LineMonitor
{
public:
    static constexpr qsizetype kMaxEntries = 20000;
    static constexpr int kReplyLimitMs = 1500;

    explicit LineMonitor(int readEveryMs = 0, int holdMs = 0, qsizetype maxEntries = kMaxEntries);

    // The line's shape gives the character time: set it when the port opens.
    void SetLine(const LineShape& line) { shape = line; }
    const LineShape& Line() const { return shape; }

    void Sent(const QByteArray& frame, uint32_t tick);
    void Received(const QByteArray& bytes, uint32_t tick);
    // Time passes: ends a frame after its silence and a request after its reply limit.
    void Idle(uint32_t tick);
    void Clear();

    const std::deque<LineEntry>& Entries() const { return entries; }
    // Entries added since the last call, for a view that appends (counts the ones dropped at the front too).
    qsizetype TakeAdded() { return std::exchange(added, 0); }
    const QMap<int, StationStats>& Stats() const { return stats; }
    // Whether the line returns what is sent, as far as the frames so far have shown; none: not known.
    std::optional<bool> LineEchoes() const { return lineEchoes; }
    // Another adapter may be behind the port from now on (it was opened again).
    void ForgetLineEchoes() { lineEchoes.reset(); }

private:
    struct Awaiting
    {
        QByteArray request;
        uint32_t endTick = 0; // the request's last bit on the line, as the program reckons it
        int station = 0;
        bool answered = false;
        bool echoed = false;
        bool undecided = false; // a write's first copy may have been its echo or its reply
    };

    enum class Cut { Checked, Echo, EchoOrReply, Unasked };
    void CutFrames(bool silenceEnded);
    void EmitFrame(qsizetype length, Cut cut);
    void ExpireRequest(uint32_t tick, bool force);
    void Add(LineEntry entry);
    int SilenceMs() const;
    bool SilenceEnds(uint32_t tick) const;

    const int readEveryMs;
    const int holdMs;
    const qsizetype maxEntries;
    LineShape shape;
    std::optional<Awaiting> awaiting;
    std::optional<bool> lineEchoes;
    QByteArray incoming;
    // The pieces of incoming as read: the index of each one's first byte and its read tick.
    QList<std::pair<qsizetype, uint32_t>> pieces;
    std::deque<LineEntry> entries;
    qsizetype added = 0;
    QMap<int, StationStats> stats;
};

// The parts of a line as shown: time of day with milliseconds, direction arrow,
// the bytes in hex with the silences marked "|12 ms|", then the reply time
// "+34 ms" and the verdict's word, which the caller gives in its language.
// originTick and originMsOfDay tie the tick count to the time of day.
QString LineText(const LineEntry& entry, uint32_t originTick, qint64 originMsOfDay, const QString& verdictWord);
