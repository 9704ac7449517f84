#pragma once
// A line for RtuMaster on a clock of its own: each request sent is answered by
// the script with byte chunks at set times after it (late ones too), and the
// line can hang up at a set time. Waiting moves the clock, never the test's
// thread, so every wait ends at once and the master's transaction runs to its
// end inside the call that starts it; every wait is counted, so a test can
// bound a loop that would spin.

#include "RtuWire.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class ScriptedRtuWire final : public RtuWire
{
public:
    struct Chunk
    {
        int64_t afterUs; // after the end of the request that called for it
        QByteArray bytes;
        bool hangUp = false; // the line hangs up at this time instead
    };
    // The chunks that answer the n-th request (counted from 0).
    using Script = std::function<std::vector<Chunk>(int n, const QByteArray& request)>;

    explicit ScriptedRtuWire(Script script) : script(std::move(script)) {}

    // The line hangs up at this time (absolute, on the wire's clock).
    void HangUpAt(int64_t us) { hangUpUs = us; }
    void RefuseConfigure(bool refuse) { refuseConfigure = refuse; }

    SerialError Configure(int, QSerialPort::Parity, QSerialPort::StopBits) override
    {
        if (refuseConfigure)
            return SerialError::SettingsRefused(QStringLiteral("scripted"), QStringLiteral("refused"));
        return {};
    }
    void DropInput() override
    {
        pending.erase(std::remove_if(pending.begin(), pending.end(), [&](const Due& d) { return d.atUs <= nowUs; }),
                      pending.end());
    }
    bool Send(const QByteArray& frame, int, QString& detail) override
    {
        if (HungUp()) {
            detail = QStringLiteral("Input/output error");
            return false;
        }
        sent.push_back(frame);
        sentAtUs.push_back(nowUs);
        for (const Chunk& c : script(int(sent.size()) - 1, frame)) {
            const int64_t at = nowUs + std::max<int64_t>(c.afterUs, 0);
            if (c.hangUp)
                hangUpUs = std::min(hangUpUs.value_or(at), at);
            else
                pending.push_back({at, order++, c.bytes});
        }
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Due& a, const Due& b) { return a.atUs != b.atUs ? a.atUs < b.atUs : a.seq < b.seq; });
        return true;
    }
    std::optional<WireArrival> ArrivedAlready(int64_t waitUs) override
    {
        ++waits;
        WireArrival a;
        a.bytes = TakeDue();
        if (!a.bytes.isEmpty())
            return a;
        if (HungUp()) {
            a.hungUp = true;
            return a;
        }
        int64_t until = nowUs + std::max<int64_t>(waitUs, 0);
        if (!pending.empty())
            until = std::min(until, pending.front().atUs);
        if (hangUpUs)
            until = std::min(until, std::max(*hangUpUs, nowUs));
        nowUs = std::max(nowUs, until);
        a.bytes = TakeDue();
        a.hungUp = a.bytes.isEmpty() && HungUp();
        return a;
    }
    int64_t NowUs() override { return nowUs; }

    void Advance(int64_t us) { nowUs += us; }

    std::vector<QByteArray> sent;
    std::vector<int64_t> sentAtUs;
    int waits = 0;

private:
    struct Due
    {
        int64_t atUs;
        int seq;
        QByteArray bytes;
    };
    bool HungUp() const { return hangUpUs && nowUs >= *hangUpUs; }
    QByteArray TakeDue()
    {
        QByteArray out;
        while (!pending.empty() && pending.front().atUs <= nowUs) {
            out += pending.front().bytes;
            pending.erase(pending.begin());
        }
        return out;
    }

    Script script;
    std::vector<Due> pending;
    std::optional<int64_t> hangUpUs;
    bool refuseConfigure = false;
    int64_t nowUs = 0;
    int order = 0;
};
