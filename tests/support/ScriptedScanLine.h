#pragma once
// Scripted lines for the fast scan on the fake clock: a device table that says,
// per device path, whether it opens and which modules (or noise) sit on it; each
// line answers a read at its module's setting after a delay on the ManualClock.

#include "Line.h"
#include "LineScanner.h"
#include "ManualClock.h"
#include "Module1.h"
#include "RegisterMap.h"

#include <QMap>
#include <functional>
#include <memory>
#include <vector>

struct ScriptedModule
{
    LineSetting setting;
    int station = 1;
    int id = 0x3A7F;
    int stopCode = 0;
    bool answersId = true;
    int baudCode = -1; // -1: the code of the setting's rate
};

struct ScriptedDevice
{
    SerialError openError;         // kind None: opens
    QList<ScriptedModule> modules; // station 0 is answered by each of them
    QList<LineSetting> noisyAt;    // settings at which the line gives back noise
    int replyDelayMs = 5;
    int handOverMs = 0;        // the adapter holds a reply this long on top of replyDelayMs
    bool tellsHandOver = true; // false: the line does not say (the scan assumes the worst)
    int lateMs = 0;            // a reply comes this much later than the hand-over told (a busy computer)
    int vanishAtWrite = 0;     // > 0: the device goes away on that write
    bool talksForever = false; // after the first write, noise every millisecond at every setting
    bool echo = false;         // the line gives back every request before the reply (a two-wire adapter)
    // With echo: each byte of the request comes back on its own, a character time
    // after the one before, the hand-over (and lateMs) after its last bit, and a
    // reply once its first character is in and handed over (a slow rate behind a
    // USB adapter's latency timer).
    bool echoByteByByte = false;
    bool setsLine = true; // false: the line's settings are its server's (a device server in raw mode)
};

struct ScriptedLines
{
    ManualClock* clock = nullptr;
    QMap<QString, ScriptedDevice> devices;
    // Every write, with the device and setting it went out at: "path|9600 none|hex".
    QStringList writes;
    QList<uint32_t> writeTimes; // the clock at each of them
    int openLines = 0;
};

class ScriptedScanLine final : public ILine
{
public:
    explicit ScriptedScanLine(ScriptedLines& lines) : all(lines), delivery(lines.clock->NewTimer())
    {
        connect(delivery.get(), &ITimer::Timer, this, [this] {
            if (Script()->talksForever) {
                if (isOpen)
                    emit BytesArrived(QByteArray::fromHex("a5"), 0);
                return;
            }
            delivery->stop();
            const QByteArray bytes = std::exchange(outgoing, {});
            if (isOpen)
                emit BytesArrived(bytes, 0);
        });
    }
    ~ScriptedScanLine() override { Close(); }

    AdapterFacts Adapter() const override
    {
        const ScriptedDevice* script = Script();
        AdapterFacts facts;
        if (script && script->tellsHandOver) {
            facts.handOverMs = script->handOverMs;
            facts.handOverTold = true;
        }
        facts.setsLine = !script || script->setsLine;
        return facts;
    }

    SerialError Open(const QString& d) override
    {
        device = d;
        const ScriptedDevice* script = Script();
        if (!script)
            return SerialError::Absent(d, QStringLiteral("No such file or directory"));
        if (!script->openError.ok())
            return script->openError;
        isOpen = true;
        ++all.openLines;
        return {};
    }
    bool Configure(const LineSettings& s) override
    {
        setting = ScanPlan::SettingOf(s);
        return true;
    }
    void Discard() override {}
    void Write(const QByteArray& bytes) override
    {
        all.writes.append(device + QLatin1Char('|') + ScanPlan::SettingText(setting) + QLatin1Char('|') +
                          GetHEXString(bytes));
        all.writeTimes.append(all.clock->Now());
        const ScriptedDevice* script = Script();
        if (script->vanishAtWrite > 0 && ++writesSeen == script->vanishAtWrite) {
            Close();
            emit Vanished(SerialError::LineVanished(device, QStringLiteral("gone")));
            return;
        }
        if (script->talksForever) {
            if (!delivery->isActive()) {
                delivery->setInterval(1);
                delivery->start();
            }
            return;
        }
        QByteArray reply;
        if (script->echo && script->echoByteByByte) {
            EchoByteByByte(*script, bytes);
            return;
        }
        if (script->echo)
            reply = bytes;
        if (script->noisyAt.contains(setting))
            reply = QByteArray::fromHex("5aa5c3");
        for (const ScriptedModule& m : script->modules)
            if (m.setting == setting)
                reply += Answer(m, bytes);
        if (reply.isEmpty())
            return;
        outgoing = reply;
        delivery->setInterval(script->replyDelayMs + script->handOverMs + script->lateMs);
        delivery->start();
    }
    void Close() override
    {
        if (isOpen)
            --all.openLines;
        isOpen = false;
    }

private:
    // Each piece on a timer of its own: byte i of the echo once i + 1 characters
    // are through, the reply once the request, its frame end and the reply's
    // first character are, each then held for the hand-over.
    void EchoByteByByte(const ScriptedDevice& script, const QByteArray& bytes)
    {
        // The pieces of an earlier request are dropped; their timers stay, as one
        // of them may be the one whose tick led to this write.
        for (const auto& earlier : pieces)
            earlier->stop();
        const LineShape shape = ScanPlan::ShapeOf(setting);
        const int heldMs = script.handOverMs + script.lateMs;
        // In whole milliseconds: the echo's bytes no later than they are through, the reply no sooner.
        const auto deliver = [this, heldMs](int64_t wireMs, const QByteArray& piece) {
            auto timer = all.clock->NewTimer();
            timer->setInterval(static_cast<int>(wireMs) + heldMs);
            ITimer* raw = timer.get();
            connect(raw, &ITimer::Timer, this, [this, raw, piece] {
                raw->stop();
                if (isOpen)
                    emit BytesArrived(piece, 0);
            });
            timer->start();
            pieces.push_back(std::move(timer));
        };
        for (qsizetype i = 0; i < bytes.size(); ++i)
            deliver(CharactersUs(i + 1, shape) / 1000, bytes.sliced(i, 1));
        QByteArray reply;
        for (const ScriptedModule& m : script.modules)
            if (m.setting == setting)
                reply += Answer(m, bytes);
        if (!reply.isEmpty())
            deliver((CharactersUs(bytes.size() + 1, shape) + FrameSilenceUs(shape) + 999) / 1000 + script.replyDelayMs,
                    reply);
    }

    const ScriptedDevice* Script() const
    {
        const auto it = all.devices.constFind(device);
        return it == all.devices.constEnd() ? nullptr : &*it;
    }
    static int BaudCodeOf(int rate)
    {
        for (int code = 1; code < 12; ++code)
            if (ScanPlan::ModuleRateOfCode(code) == rate)
                return code;
        return 0;
    }
    static QByteArray Answer(ScriptedModule m, const QByteArray& request)
    {
        const auto u8 = [&](int i) { return static_cast<uint8_t>(request[i]); };
        if (request.size() != 8 || u8(1) != 3 || (u8(0) != 0 && u8(0) != m.station))
            return {};
        const int first = u8(2) << 8 | u8(3);
        const int count = u8(4) << 8 | u8(5);
        if (first == Reg::HardwareId && !m.answersId)
            return {};
        if (m.baudCode < 0)
            m.baudCode = BaudCodeOf(m.setting.rate);
        QByteArray body = request.first(2);
        body.append(static_cast<char>(2 * count));
        for (int r = first; r < first + count; ++r) {
            const int value = r == Reg::Station      ? m.station
                              : r == Reg::HardwareId ? m.id
                              : r == Reg::StopCode   ? m.stopCode
                              : r == Reg::ParityCode ? static_cast<int>(m.setting.parity)
                              : r == Reg::BaudCode   ? m.baudCode
                                                     : 0;
            body.append(static_cast<char>(value >> 8));
            body.append(static_cast<char>(value & 0xFF));
        }
        return WithCRC(body);
    }

    ScriptedLines& all;
    std::unique_ptr<ITimer> delivery;
    QString device;
    LineSetting setting;
    QByteArray outgoing;
    std::vector<std::unique_ptr<ITimer>> pieces; // the byte-by-byte echo and its reply
    bool isOpen = false;
    int writesSeen = 0;
};
