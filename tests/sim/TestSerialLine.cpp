// Uses the kernel's termios2 for arbitrary rates, so glibc's <termios.h> stays out.
#include "TestSerialLine.h"

#include <QDeadlineTimer>
#include <asm/termbits.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Drives a serial port through a raw, non-blocking descriptor. Opening sets rate, parity and stop
// bits, and any failure on the way leaves the port closed. Because the descriptor never blocks,
// waiting is done by poll against a deadline, and the other reads are built on the one that
// returns pieces.
bool TestSerialLine::open(const QString& path, uint32_t baud, Parity parity, int stopBits)
{
    close();
    m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    struct termios2 tio
    {};
    if (ioctl(m_fd, TCGETS2, &tio) != 0) {
        close();
        return false;
    }
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    // BOTHER makes the kernel take the rate as a plain number from the speed fields below, so it
    // need not be a standard one.
    tio.c_cflag = CS8 | CREAD | CLOCAL | BOTHER;
    if (parity != Parity::None)
        tio.c_cflag |= PARENB;
    // PARENB alone means even parity; PARODD turns it to odd.
    if (parity == Parity::Odd)
        tio.c_cflag |= PARODD;
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    tio.c_ispeed = tio.c_ospeed = baud;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (ioctl(m_fd, TCSETS2, &tio) != 0) {
        close();
        return false;
    }
    // Drops bytes that came in before the new settings, so they can't pass for a reply.
    ioctl(m_fd, TCFLSH, TCIOFLUSH);
    return true;
}

void TestSerialLine::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool TestSerialLine::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The kernel may take only part of the bytes, so each round goes on from what is done.
        const ssize_t n = ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        if (n > 0)
            done += n;
    }
    return true;
}

QByteArray TestSerialLine::read(qsizetype expected, int timeoutMs)
{
    QByteArray received;
    for (const QByteArray& piece : readPieces(expected, timeoutMs))
        received += piece;
    return received;
}

QList<QByteArray> TestSerialLine::readPieces(qsizetype expected, int timeoutMs)
{
    QList<QByteArray> pieces;
    qsizetype received = 0;
    const QDeadlineTimer deadline(timeoutMs);
    while (received < expected && !deadline.hasExpired()) {
        pollfd fd{m_fd, POLLIN, 0};
        // Waits at least 1 ms, since poll takes a negative time as endless. A timeout or a signal
        // goes back to the deadline check.
        if (poll(&fd, 1, static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            pieces.append(QByteArray(chunk, n));
            // The total can pass what was expected, as a read takes up to 256 bytes at once.
            received += n;
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break; // the line is gone
        }
    }
    return pieces;
}

QByteArray TestSerialLine::transact(const QByteArray& request, qsizetype expected, int timeoutMs)
{
    // A failed write gives the same empty result as no reply.
    if (!write(request))
        return {};
    return read(expected, timeoutMs);
}
