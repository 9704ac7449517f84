// What a serial-library port keeps of its line: the bytes held for the poll, in
// order and bounded, the line paused while the hold is full and resumed once
// there is room, and a hang-up that keeps the bytes that came before it.
#include "LinePort.h"

#include <QTest>

namespace {

// A line the test plays: it remembers whether it was asked to pause.
class PlayedLine final : public ILine
{
public:
    SerialError Open(const QString&) override { return {}; }
    bool Configure(const LineSettings&) override { return true; }
    void Discard() override {}
    void Write(const QByteArray&) override {}
    void Close() override {}
    void PauseArrivals(bool pause) override
    {
        paused = pause;
        ++pauseCalls;
    }
    void Arrive(const QByteArray& bytes) { emit BytesArrived(bytes, 0); }
    void Vanish() { emit Vanished(SerialError::LineVanished(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("EIO"))); }

    bool paused = false;
    int pauseCalls = 0;
};

QByteArray TakeAll(LinePort& port, int chunk)
{
    QByteArray taken;
    QByteArray buf(chunk, '\0');
    while (const int n = port.Take(buf.data(), chunk))
        taken += buf.first(n);
    return taken;
}

} // namespace

class tst_lineport : public QObject
{
    Q_OBJECT
private slots:
    void heldInOrderAndTakenInPieces()
    {
        PlayedLine line;
        LinePort port;
        port.Listen(line, {});
        int wakes = 0;
        port.Watch([&] { ++wakes; });
        line.Arrive("\x01\x03\x02");
        line.Arrive(QByteArray::fromHex("00fa380f"));
        QCOMPARE(wakes, 2);
        char buf[4];
        QCOMPARE(port.Take(buf, 2), 2);
        QCOMPARE(QByteArray(buf, 2), QByteArray("\x01\x03"));
        QCOMPARE(TakeAll(port, 4), QByteArray::fromHex("0200fa380f"));
        QCOMPARE(port.Take(buf, 4), 0);
        QVERIFY(!line.paused);
    }

    // A full hold pauses the line so that the device keeps what follows; each
    // resume leaves room for a whole arrival, so nothing a paused line brings is lost.
    void aFullHoldPausesTheLineUntilThereIsRoom()
    {
        PlayedLine line;
        LinePort port;
        port.Listen(line, {});
        QByteArray sent;
        while (!line.paused && sent.size() < 2 * LinePort::kHeldBytes) {
            const QByteArray piece(1000, char('a' + sent.size() / 1000 % 26));
            line.Arrive(piece);
            sent += piece;
        }
        QVERIFY(line.paused);
        QVERIFY(LinePort::kHeldBytes - port.Held() < LinePort::kRoomForAnArrival);
        QCOMPARE(port.Held(), sent.size());

        QByteArray buf(1024, '\0');
        QByteArray taken;
        while (line.paused && port.Held() > 0)
            taken += buf.first(port.Take(buf.data(), int(buf.size())));
        QVERIFY(!line.paused);
        QVERIFY(LinePort::kHeldBytes - port.Held() >= LinePort::kRoomForAnArrival);
        const QByteArray arrival(LinePort::kRoomForAnArrival, 'z');
        line.Arrive(arrival);
        sent += arrival;
        taken += TakeAll(port, 1024);
        QCOMPARE(taken, sent);
        QVERIFY(!line.paused);

        // A hold dropped (the line opened again) lets a paused line go on.
        for (int i = 0; i < 32 && !line.paused; ++i)
            line.Arrive(QByteArray(4096, 'n'));
        QVERIFY(line.paused);
        port.DropHeld();
        QVERIFY(!line.paused);
        QCOMPARE(port.Held(), 0);
    }

    // A line that cannot pause brings more than the hold: the rest is dropped, the hold stays bounded.
    void aLineThatCannotPauseIsCutAtTheBound()
    {
        PlayedLine line;
        LinePort port;
        port.Listen(line, {});
        line.Arrive(QByteArray(LinePort::kHeldBytes + 100, 'x'));
        QCOMPARE(port.Held(), LinePort::kHeldBytes);
    }

    void aHangUpKeepsTheBytesBeforeIt()
    {
        PlayedLine line;
        LinePort port;
        SerialError told;
        port.Listen(line, [&](const SerialError& e) { told = e; });
        int wakes = 0;
        port.Watch([&] { ++wakes; });
        line.Arrive("\x01\x03");
        line.Vanish();
        QVERIFY(port.HungUp());
        QCOMPARE(told.kind, SerialErrorKind::LineVanished);
        QCOMPARE(told.text, QStringLiteral("EIO"));
        QCOMPARE(wakes, 2);
        QCOMPARE(TakeAll(port, 16), QByteArray("\x01\x03"));
        port.Resumed();
        QVERIFY(!port.HungUp());
    }
};

QTEST_GUILESS_MAIN(tst_lineport)
#include "tst_lineport.moc"
