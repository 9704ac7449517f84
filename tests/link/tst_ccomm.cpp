/*
 * Drives a cComm through opening, polling, framing, sending and closing on an in-memory port, with
 * time moved by hand. Bytes fed to the port wait there until a 50 ms poll tick moves them into the
 * receive buffer; once the silence since the last read exceeds 100 ms, OnComm announces a frame,
 * and GetData empties what has gathered. A test therefore feeds first, then advances the clock,
 * then counts signals. The backend is global to PComm, so PortFixture installs it before the cComm
 * is made and removes it after the cComm is gone.
 */
#include "Global.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "PComm.h"
#include "cComm.h"

#include <QSignalSpy>
#include <QTest>

// A cComm on the memory backend, polled by a timer of a fake clock.
struct PortFixture
{
    ManualClock clock;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    // The fixture owns the timer and cComm gets a bare pointer to it, so the timer is declared
    // before comm and outlives it. The clock comes first because the cComm's time callback reads
    // it.
    std::unique_ptr<ITimer> pollTimer;
    std::unique_ptr<cComm> comm;

    // The start value lets a test place the clock just below the 32-bit limit.
    explicit PortFixture(uint32_t start = 0) : clock(start)
    {
        PComm::UseBackend(backend);
        pollTimer = clock.NewTimer();
        comm = std::make_unique<cComm>([this] { return clock.Now(); });
        comm->InitObject(pollTimer.get());
    }
    ~PortFixture()
    {
        // The port object must go while its backend is still installed, since its destruction
        // closes an open port through PComm.
        comm.reset();
        PComm::UseBackend(nullptr);
    }
    MemorySerialBackend::Port& OpenPort(int number = 1, int32_t baud = 9600)
    {
        auto& port = backend->AddPort(number);
        if (comm->OpenComm(number, baud, 0, 0) != 0)
            qFatal("port did not open");
        return port;
    }
};

// QTest stores column values in QVariant, so the enum needs a metatype for addColumn and QFETCH in
// the scripted failure test.
Q_DECLARE_METATYPE(SerialErrorKind)

class tst_ccomm : public QObject
{
    Q_OBJECT
private slots:
    void bytesWithShortGapsFormOneFrame()
    {
        PortFixture f;
        auto& port = f.OpenPort();
        QSignalSpy frames(f.comm.get(), &cComm::OnComm);
        // Pieces 100 ms apart (two poll intervals): no gap exceeds 100 ms, so one frame.
        for (const char* piece : {"0103", "0200", "FD79", "C5"}) {
            // The pieces are fed at 0, 100, 200 and 300 ms and read one tick later, at 50, 150,
            // 250 and 350. The reads are exactly 100 ms apart, which does not end a frame.
            port.Feed(QByteArray::fromHex(piece));
            f.clock.Advance(100);
        }
        QCOMPARE(frames.count(), 0);
        // At 450 ms the silence since the last read is exactly 100 ms; the tick at 500 sees 150
        // and reports the frame.
        f.clock.Advance(100);
        QCOMPARE(frames.count(), 1);
        // A finished frame is announced once, and its bytes stay in the buffer until GetData takes
        // them.
        f.clock.Advance(1000);
        QCOMPARE(frames.count(), 1);
        QCOMPARE(f.comm->GetData(), QByteArray::fromHex("01030200FD79C5"));
    }

    void frameEndsAtFirstTickPastTheGap()
    {
        PortFixture f;
        auto& port = f.OpenPort();
        QSignalSpy frames(f.comm.get(), &cComm::OnComm);
        port.Feed("\x01");
        f.clock.Advance(50); // read at t=50
        QCOMPARE(f.comm->DataLen(), 1);
        f.clock.Advance(100); // t=150: exactly 100 ms of silence is not enough
        QCOMPARE(frames.count(), 0);
        f.clock.Advance(50); // t=200
        QCOMPARE(frames.count(), 1);
    }

    void twoFramesBeforeGetDataComeTogether()
    {
        PortFixture f;
        auto& port = f.OpenPort();
        QSignalSpy frames(f.comm.get(), &cComm::OnComm);
        port.Feed("AB");
        // AB is read at 50 ms and reported at 200, well before CD arrives at 300. The signal does
        // not empty the buffer, so a handler that is late gets both frames joined.
        f.clock.Advance(300);
        port.Feed("CD");
        f.clock.Advance(300);
        QCOMPARE(frames.count(), 2);
        QCOMPARE(f.comm->GetData(), QByteArray("ABCD"));
        QCOMPARE(f.comm->DataLen(), 0);
    }

    void closeDuringFrameStillReportsIt()
    {
        PortFixture f;
        auto& port = f.OpenPort();
        QSignalSpy frames(f.comm.get(), &cComm::OnComm);
        port.Feed("AB");
        f.clock.Advance(50);
        f.comm->CloseComm();
        QVERIFY(!f.comm->PortOpen());
        // The poll has to outlive the close, because the tick at 200 ms is what reports the bytes
        // already read at 50.
        QVERIFY(f.pollTimer->isActive());
        f.clock.Advance(200);
        QCOMPARE(frames.count(), 1);
        QCOMPARE(f.comm->GetData(), QByteArray("AB"));
    }

    void getDataWithNothingGathered()
    {
        PortFixture f;
        // With nothing gathered the result is one byte, not an empty array, so callers cannot use
        // emptiness as a test; DataLen tells them.
        QCOMPARE(f.comm->GetData(), QByteArray(1, '\0'));
        auto& port = f.OpenPort();
        port.Feed("XY");
        f.clock.Advance(50);
        QCOMPARE(f.comm->GetData(), QByteArray("XY"));
        // Nothing new: position 0 of the buffer, whatever it holds.
        QCOMPARE(f.comm->GetData(), QByteArray("X"));
    }

    void overflowIsDroppedNotWrittenPastTheBuffer()
    {
        PortFixture f;
        auto& port = f.OpenPort();
        port.Feed(QByteArray(cComm::RecvBufSize + 5000, 'x'));
        // Thirty ticks leave time for the feed to be taken in several reads.
        f.clock.Advance(50 * 30);
        QCOMPARE(f.comm->DataLen(), cComm::RecvBufSize);
        QCOMPARE(f.comm->GetData().size(), cComm::RecvBufSize);
        port.Feed("ok");
        f.clock.Advance(50);
        // Getting exactly "ok" shows two things: the surplus 5000 bytes were drained from the port
        // and dropped, not left to come later, and GetData made room at the start of the buffer.
        QCOMPARE(f.comm->GetData(), QByteArray("ok"));
    }

    void frameDetectionSurvivesTickCounterWrap()
    {
        // The read at +50 ms happens 10 below the 32-bit maximum. At +200 the counter has wrapped
        // to 139, and unsigned subtraction still gives 150 ms of silence, so the frame ends as
        // usual.
        PortFixture f(0xFFFFFFFFu - 60);
        auto& port = f.OpenPort();
        QSignalSpy frames(f.comm.get(), &cComm::OnComm);
        port.Feed("AB");
        f.clock.Advance(50); // read just before the wrap
        f.clock.Advance(150);
        QCOMPARE(frames.count(), 1);
    }

    void openResult_data()
    {
        QTest::addColumn<int32_t>("baud");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("refusesSettings");
        QTest::addColumn<int32_t>("result");
        QTest::addColumn<bool>("timerRuns");
        // The count shows how far an open got: a rate without a code fails with 3 before the port
        // is touched, while a busy port costs one attempt.
        QTest::addColumn<int>("openCalls");
        QTest::newRow("opens") << 9600 << true << true << false << 0 << true << 1;
        QTest::newRow("43000 has no code") << 43000 << true << true << false << 3 << false << 0;
        QTest::newRow("56000 has no code") << 56000 << true << true << false << 3 << false << 0;
        QTest::newRow("busy") << 9600 << true << false << false << 1 << false << 1;
        // Here the port itself opens and then rejects its settings, so OpenComm must close it
        // again; the isOpen check below covers that.
        QTest::newRow("settings refused") << 9600 << true << true << true << 1 << false << 1;
        QTest::newRow("absent") << 9600 << false << true << false << 1 << false << 0;
    }
    void openResult()
    {
        QFETCH(int32_t, baud);
        QFETCH(bool, present);
        QFETCH(bool, opens);
        QFETCH(bool, refusesSettings);
        QFETCH(int32_t, result);
        QFETCH(bool, timerRuns);
        QFETCH(int, openCalls);
        PortFixture f;
        if (present) {
            auto& port = f.backend->AddPort(2);
            port.opens = opens;
            port.refusesSettings = refusesSettings;
        }
        QCOMPARE(f.comm->OpenComm(2, baud, 0, 0), result);
        QCOMPARE(f.comm->PortOpen(), result == 0);
        QCOMPARE(f.pollTimer->isActive(), timerRuns);
        // The absent row has no port object, so its openCalls value is not compared.
        if (auto* port = f.backend->Find(2)) {
            QCOMPARE(port->openCalls, openCalls);
            QCOMPARE(port->isOpen, result == 0);
        }
    }

    void openOnOpenPortChangesNothing()
    {
        PortFixture f;
        auto& port = f.OpenPort(1, 9600);
        // Port 3 does not exist, yet the answer is 2 and not 1: the check for an open port comes
        // before any attempt on the new one.
        QCOMPARE(f.comm->OpenComm(3, 300, 1, 2), 2);
        QCOMPARE(f.comm->PortNo(), 1);
        QCOMPARE(port.baudCode, Global::GetBaudCode(9600));
        QCOMPARE(port.openCalls, 1);
        QVERIFY(f.pollTimer->isActive());
    }

    void successAfterFailureStartsThePollAgain()
    {
        PortFixture f;
        auto& port = f.OpenPort(1);
        f.comm->CloseComm();
        port.opens = false;
        QCOMPARE(f.comm->OpenComm(1, 9600, 0, 0), 1);
        // A failed open stops the poll that the close left running, so the next success has to
        // start it again.
        QVERIFY(!f.pollTimer->isActive());
        port.opens = true;
        QCOMPARE(f.comm->OpenComm(1, 9600, 0, 0), 0);
        QVERIFY(f.pollTimer->isActive());
        QCOMPARE(f.pollTimer->interval(), 50);
    }

    void lineSettings_data()
    {
        QTest::addColumn<int32_t>("stopBit");
        QTest::addColumn<int32_t>("parity");
        QTest::addColumn<int>("mode");
        // The first argument is the stop bit index and the second the parity index. Against 8N1,
        // odd parity adds 8 to the mode; even parity with two stop bits adds 28.
        QTest::newRow("8N1") << 0 << 0 << 3;
        QTest::newRow("8O1") << 0 << 1 << 11;
        QTest::newRow("8E2") << 1 << 2 << 31;
        QTest::newRow("unknown indices keep the defaults") << 7 << 9 << 3;
    }
    void lineSettings()
    {
        QFETCH(int32_t, stopBit);
        QFETCH(int32_t, parity);
        QFETCH(int, mode);
        PortFixture f;
        auto& port = f.backend->AddPort(1);
        QCOMPARE(f.comm->OpenComm(1, 19200, stopBit, parity), 0);
        // The port receives the library's code for 19200, not the rate itself.
        QCOMPARE(port.baudCode, 13);
        QCOMPARE(port.mode, mode);
        QCOMPARE(port.flow, 0);
        QCOMPARE(port.dtr, 1);
        QCOMPARE(port.rts, 1);
    }

    void unknownIndexKeepsThePreviousCode()
    {
        PortFixture f;
        auto& port = f.OpenPort(1);
        f.comm->CloseComm();
        QCOMPARE(f.comm->OpenComm(1, 9600, 1, 2), 0);
        f.comm->CloseComm();
        // The codes outlive a close. Unknown indices leave mode 31 from the open before, whereas
        // on a fresh object they give 3, as in lineSettings.
        QCOMPARE(f.comm->OpenComm(1, 9600, 5, 5), 0);
        QCOMPARE(port.mode, 31);
    }

    void writeTimeouts_data()
    {
        QTest::addColumn<int32_t>("baud");
        QTest::addColumn<long>("reported");
        QTest::addColumn<uint32_t>("atOpen");
        QTest::addColumn<uint32_t>("whileSending");
        // The expected send timeouts fit 512000 divided by the rate, rounded, with a floor of 512
        // ms: 300 gives 1706.7, so 1707, while 1200 gives 427 and is raised to 512. A reported
        // rate of 0 cannot be divided by and gets the floor.
        QTest::newRow("9600") << 9600 << -1L << 100u << 512u;
        QTest::newRow("1200") << 1200 << -1L << 100u << 512u;
        QTest::newRow("600") << 600 << -1L << 100u << 853u;
        QTest::newRow("300") << 300 << -1L << 100u << 1707u;
        QTest::newRow("rate reported as 0") << 9600 << 0L << 100u << 512u;
    }
    void writeTimeouts()
    {
        QFETCH(int32_t, baud);
        QFETCH(long, reported);
        QFETCH(uint32_t, atOpen);
        QFETCH(uint32_t, whileSending);
        PortFixture f;
        auto& port = f.backend->AddPort(1);
        port.reportedBaud = reported;
        uint32_t duringWrite = 0;
        // The longer timeout exists only during the write and is back at 100 ms when SendData
        // returns, so it has to be sampled from inside the write.
        port.onWrite = [&](MemorySerialBackend::Port& p, const QByteArray&) { duringWrite = p.writeTimeoutMs; };
        QCOMPARE(f.comm->OpenComm(1, baud, 0, 0), 0);
        QCOMPARE(port.writeTimeoutMs, atOpen);
        QSignalSpy sent(f.comm.get(), &cComm::OnSend);
        const QByteArray frame = QByteArray::fromHex("0103002800010402");
        f.comm->SendData(frame);
        QCOMPARE(duringWrite, whileSending);
        QCOMPARE(port.writeTimeoutMs, atOpen);
        QCOMPARE(port.written, frame);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toByteArray(), frame);
    }

    void portList()
    {
        PortFixture f;
        f.backend->AddPort(1);
        f.backend->AddPort(3);
        f.backend->AddPort(5).opens = false; // held by another program
        QList<int32_t> list;
        // The return value is the number of ports found; the list is padded with zeros to 100
        // entries, so its size says nothing. Port 5 is left out because it cannot be opened.
        QCOMPARE(f.comm->GetComPortList(list), 2);
        QCOMPARE(list.size(), 100);
        QCOMPARE(list[0], 1);
        QCOMPARE(list[1], 3);
        QCOMPARE(list[2], 0);
        // Listing tries ports by opening them, so each one found must be closed again or it would
        // block a later open.
        QVERIFY(!f.backend->Find(1)->isOpen);
        QVERIFY(!f.backend->Find(3)->isOpen);
    }

    // The port map may number devices above 100: those numbers are tried too.
    void portListTriesTheLibrarysNumbers()
    {
        PortFixture f;
        f.backend->AddPort(2);
        // The limit of 100 is on entries in the list, not on port numbers: 150 simply takes the
        // next slot.
        f.backend->AddPort(150);
        QList<int32_t> list;
        QCOMPARE(f.comm->GetComPortList(list), 2);
        QCOMPARE(list.size(), 100);
        QCOMPARE(list[0], 2);
        QCOMPARE(list[1], 150);
    }

    // Other tests script a failure per port; the port object's answers stay as they were.
    void scriptedFailuresAreKept_data()
    {
        QTest::addColumn<SerialErrorKind>("kind");
        QTest::addColumn<bool>("atOpen");
        QTest::newRow("absent") << SerialErrorKind::Absent << true;
        QTest::newRow("permission") << SerialErrorKind::PermissionDenied << true;
        QTest::newRow("busy") << SerialErrorKind::Busy << true;
        QTest::newRow("settings") << SerialErrorKind::SettingsRefused << false;
    }
    void scriptedFailuresAreKept()
    {
        QFETCH(SerialErrorKind, kind);
        QFETCH(bool, atOpen);
        PortFixture f;
        auto& port = f.backend->AddPort(4);
        if (atOpen)
            port.FailOpen(kind, QStringLiteral("scripted"));
        else
            port.FailSettings(kind, QStringLiteral("scripted"));
        // OpenComm gives the same 1 for each of these causes; the kind, text and device come from
        // PComm::LastError.
        QCOMPARE(f.comm->OpenComm(4, 9600, 0, 0), 1);
        // This demands a closed port only for failures at the open; in the settings row it holds
        // whatever isOpen says.
        QVERIFY(!port.isOpen || !atOpen);
        const SerialError error = PComm::LastError(4);
        QCOMPARE(error.kind, kind);
        QCOMPARE(error.text, QStringLiteral("scripted"));
        QCOMPARE(error.device, QStringLiteral("memory:4"));

        // With both scripts cleared the same port opens, and the success must also wipe the
        // remembered error.
        port.openError = port.settingsError = {};
        QCOMPARE(f.comm->OpenComm(4, 9600, 0, 0), 0);
        QCOMPARE(PComm::LastError(4).kind, SerialErrorKind::None);
    }

    void scriptedLineLoss()
    {
        PortFixture f;
        auto& port = f.OpenPort(4);
        port.FailWrite(SerialErrorKind::LineVanished);
        // The test takes no result from SendData; the loss is read from PComm::LastError, and the
        // failed bytes do not count as written.
        f.comm->SendData(QByteArray("\x01\x03", 2));
        QCOMPARE(PComm::LastError(4).kind, SerialErrorKind::LineVanished);
        QVERIFY(port.written.isEmpty());
    }

    void destructionStopsThePoll()
    {
        PortFixture f;
        auto& port = f.OpenPort(1);
        // No CloseComm comes first: destruction alone has to stop the timer, which the fixture
        // still owns, and release the port. A tick after that would reach a dead object.
        f.comm.reset();
        QVERIFY(!f.pollTimer->isActive());
        QVERIFY(!port.isOpen);
    }
};

QTEST_GUILESS_MAIN(tst_ccomm)
#include "tst_ccomm.moc"
