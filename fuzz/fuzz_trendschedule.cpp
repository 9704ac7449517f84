// The live trend's schedule under an arbitrary play of the request line: replies
// of any bytes, dropped frames, button presses, the port closing, an auto-search,
// start, pause, stop, interval and station changes, and time passing. Never a
// crash; the schedule never sends while a reply is awaited (its own or a
// button's, within the reply limit), never while the port is closed or a search
// runs, and never once stopped.
#include "FakeRequestLine.h"
#include "ManualClock.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "TrendSchedule.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ManualClock clock;
    RecordingPrompt prompt;
    FakeRequestLine line{clock.NewTimer()};
    bool hundredths = false;
    QString station = QStringLiteral("1");
    TrendSchedule schedule({&line, clock.MakeSeams(&prompt), [&] { return station; }, [&] { return hundredths; }});

    bool awaited = false; // a reply is awaited: from a frame until its reply, a drop or the line's wait
    qsizetype toolSends = 0;
    // Connected before the bookkeeping below, so it sees the line as it was before this frame.
    QObject::connect(&line, &RequestLine::FrameSent, [&] {
        if (line.sent.size() == toolSends)
            return; // a button's frame
        toolSends = line.sent.size();
        if (awaited)
            std::abort();
        if (!line.open || line.searching || schedule.CurrentState() == TrendSchedule::State::Stopped)
            std::abort();
    });
    QObject::connect(&line, &RequestLine::FrameSent, [&] { awaited = true; });
    QObject::connect(&line, &RequestLine::ReplyOverdue, [&] { awaited = false; });
    QObject::connect(&line, &RequestLine::ReplyAccepted, [&] { awaited = false; });
    QObject::connect(&line, &RequestLine::FrameDropped, [&] { awaited = false; });

    for (size_t i = 0; i < size; ++i) {
        const uint8_t op = data[i];
        switch (op % 12) {
        case 0: schedule.Start(); break;
        case 1: schedule.Pause(); break;
        case 2: schedule.Stop(); break;
        case 3: schedule.SetInterval((op >> 4) * 250); break;
        case 4: schedule.SetExtras(op & 0x10, op & 0x20); break;
        case 5: {
            const size_t n = std::min<size_t>(op >> 4, size - i - 1);
            const QByteArray body(reinterpret_cast<const char*>(data + i + 1), static_cast<qsizetype>(n));
            i += n;
            line.ReplyFrame(body);
            break;
        }
        case 6: line.Drop(); break;
        case 7: line.PressButton(op >> 4, QStringLiteral("01 03 01 F4 00 01")); break;
        case 8: line.open = !(op & 0x10); break;
        case 9: line.searching = op & 0x10; break;
        case 10:
            hundredths = op & 0x10;
            station = (op & 0x20) ? QStringLiteral("300") : QStringLiteral("1");
            break;
        default: clock.Advance((op >> 4) * 97 + 1); break;
        }
    }
    return 0;
}
