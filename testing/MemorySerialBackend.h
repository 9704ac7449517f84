#pragma once
// A serial library in memory, for tests: ports that exist only when a test adds
// them, a record of everything the port object did to them, and a scripted peer
// that answers what is written.

#include "PComm.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <map>

class MemorySerialBackend final : public PComm::Backend
{
public:
    struct Port
    {
        // What the test sets.
        bool opens = true;                                     // false: the device exists but is busy
        bool refusesSettings = false;                          // sio_ioctl fails
        long reportedBaud = -1;                                // sio_getbaud answer; -1 = the rate set by sio_ioctl
        std::function<void(Port&, const QByteArray&)> onWrite; // the peer's answer to a write
        // Scripted failures: a kind other than None makes the call fail and LastError tell it.
        SerialError openError, settingsError, readError, writeError;
        void FailOpen(SerialErrorKind kind, const QString& text = {}) { openError = scripted(kind, text); }
        void FailSettings(SerialErrorKind kind, const QString& text = {}) { settingsError = scripted(kind, text); }
        void FailRead(SerialErrorKind kind, const QString& text = {}) { readError = scripted(kind, text); }
        void FailWrite(SerialErrorKind kind, const QString& text = {}) { writeError = scripted(kind, text); }

        // What the port object did.
        bool isOpen = false;
        int openCalls = 0, closeCalls = 0;
        int baudCode = -1, mode = -1, flow = -1, dtr = -1, rts = -1;
        uint32_t writeTimeoutMs = 0;
        QList<uint32_t> writeTimeoutsSet;
        QByteArray written;  // every byte written since the port was added
        QByteArray incoming; // bytes waiting to be read

        SerialError lastError; // what LastError answers

        void Feed(const QByteArray& bytes)
        {
            incoming += bytes;
            Stir();
        }
        // The device hangs up under the open port (unplugged), or is back (plugged in again).
        bool hungUp = false;
        bool present = true; // false while unplugged: Reopen fails
        void Unplug()
        {
            hungUp = true, present = false, incoming.clear();
            Stir();
        }
        void PlugBackIn() { present = true; }
        int reads = 0; // reads that reached the device

        std::function<void()> wake; // the watcher of an open port, when the backend tells activity
        void Stir()
        {
            if (wake)
                wake();
        }

    private:
        static SerialError scripted(SerialErrorKind kind, const QString& text)
        {
            return {kind, {}, text.isEmpty() ? SerialErrorKindName(kind) : text, {}, {}};
        }
    };

    // WatchActivity is taken up: Feed and Unplug wake an open port's watcher.
    // Off by default, so that ports are polled without pause.
    bool tellsActivity = false;

    // Adds a port (or returns the one with that number).
    Port& AddPort(int number);
    // Unplugs a port: it is gone from the list, and an open one fails from now on.
    void RemovePort(int number);
    Port* Find(int number);
    // Bytes written to any port, in order.
    QByteArray AllWritten() const;

    int Open(int port) override;
    int Close(int port) override;
    int Ioctl(int port, int baudCode, int mode) override;
    int FlowCtrl(int port, int mode) override;
    int DTR(int port, int mode) override;
    int RTS(int port, int mode) override;
    long GetBaud(int port) override;
    int GetWriteTimeouts(int port, uint32_t& totalMs) override;
    int SetWriteTimeouts(int port, uint32_t totalMs) override;
    int Read(int port, char* buf, int len) override;
    int Write(int port, const char* buf, int len) override;
    QString DeviceName(int port) override;
    SerialError LastError(int port) override;
    QList<int> PortNumbers() override;
    bool HungUp(int port) override;
    int Reopen(int port) override;
    bool WatchActivity(int port, std::function<void()> wake) override;

private:
    Port* openPort(int number);
    // Fails the call with the scripted error when there is one; keeps a success otherwise.
    bool fails(int number, Port& port, const SerialError& scripted);
    std::map<int, Port> ports;
    QByteArray allWritten;
};
