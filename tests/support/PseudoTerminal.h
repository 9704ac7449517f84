#pragma once
// A pseudo-terminal pair whose master side a test or benchmark holds, playing the
// module; the tool reaches the terminal side at path() through the serial layer.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        fd = posix_openpt(O_RDWR | O_NOCTTY);
        if (fd >= 0 && grantpt(fd) == 0 && unlockpt(fd) == 0)
            terminalPath = QString::fromLocal8Bit(ptsname(fd));
    }
    ~PseudoTerminal()
    {
        if (fd >= 0)
            ::close(fd);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The terminal side; empty when no pair could be made.
    QString path() const { return terminalPath; }
    int masterFd() const { return fd; }

    // Writes all of it, waiting while the terminal's buffer is full.
    bool Write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0)
                return false;
            done += n;
        }
        return true;
    }
    // Everything the tool has written since the last Forget(), without waiting.
    QByteArray Received()
    {
        char buf[4096];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            received.append(buf, static_cast<int>(n));
        }
        return received;
    }
    void Forget()
    {
        Received();
        received.clear();
    }
    // Waits (bounded) until n bytes have been received; `pump` runs between looks.
    template <typename Pump>
    QByteArray WaitFor(qsizetype n, int timeoutMs, Pump pump)
    {
        QElapsedTimer t;
        t.start();
        while (Received().size() < n && t.elapsed() < timeoutMs)
            pump();
        return received;
    }

private:
    int fd = -1;
    QString terminalPath;
    QByteArray received;
};
