#pragma once
// Modules on a FakeRequestLine, for the tools that read several stations: each
// answers a read of its own station 40 ms after the request went out, on the
// ManualClock, with values of its own (the first register 250 + station, the
// others 240 + station; ten times that for the 0.01-degree registers); a silent
// one never answers, so the line's wait ends the request as "no reply". Counts a
// request that went out while another still awaited its reply.

#include "FakeRequestLine.h"
#include "ManualClock.h"

#include <QList>
#include <memory>

class FakeLineModules
{
public:
    static constexpr int kReplyAfterMs = 40;

    FakeLineModules(ManualClock& clock, FakeRequestLine& l, QList<int> silentStations = {})
        : silent(std::move(silentStations)), line(l), reply(clock.NewTimer())
    {
        reply->setInterval(kReplyAfterMs);
        QObject::connect(&line, &RequestLine::FrameSent, reply.get(), [this](const QByteArray& sent) {
            if (outstanding)
                ++overlaps;
            outstanding = true;
            frame = sent;
            reply->start();
        });
        const auto ended = [this] { outstanding = false; };
        QObject::connect(&line, &RequestLine::ReplyAccepted, reply.get(), ended);
        QObject::connect(&line, &RequestLine::ReplyOverdue, reply.get(), ended);
        QObject::connect(&line, &RequestLine::FrameDropped, reply.get(), ended);
        QObject::connect(reply.get(), &ITimer::Timer, reply.get(), [this] { Answer(); });
    }

    // The value a station's module gives for the register at `index` of a read.
    static int Value(int station, int index, bool hundredths)
    {
        return (index == 0 ? 250 : 240) * (hundredths ? 10 : 1) + station;
    }

    QList<int> silent;
    int overlaps = 0; // requests sent while another awaited its reply
    QList<int> asked; // the station of every request, in order

private:
    void Answer()
    {
        reply->stop();
        const int station = static_cast<uint8_t>(frame[0]);
        asked << station;
        if (silent.contains(station))
            return;
        const int count = static_cast<uint8_t>(frame[5]);
        const bool hundredths = static_cast<uint8_t>(frame[3]) == 0x3c;
        QByteArray body;
        body += char(station);
        body += '\x03';
        body += char(2 * count);
        for (int i = 0; i < count; ++i) {
            const int v = Value(station, i, hundredths);
            body += char(v >> 8);
            body += char(v & 0xFF);
        }
        line.ReplyBody(body);
    }

    FakeRequestLine& line;
    std::unique_ptr<ITimer> reply;
    QByteArray frame;
    bool outstanding = false;
};
