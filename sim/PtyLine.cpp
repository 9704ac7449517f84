/*
 * Opens a pseudo-terminal and moves raw bytes through its master side. open() comes first: it
 * unlocks the terminal side, opens that too and switches it to raw mode, and both descriptors are
 * then held until close(). readAvailable() and write() work on the non-blocking master, so they
 * return instead of waiting for the other side.
 */
#include "PtyLine.h"

#include "TerminalLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads errno, so it has to run before close(), whose system calls may overwrite it.
std::string failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

bool PtyLine::open(std::string& error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0) {
        error = failure("posix_openpt");
        return false;
    }
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        error = failure("grantpt/unlockpt");
        close();
        return false;
    }
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        error = failure("ptsname");
        close();
        return false;
    }
    m_terminalPath = name;
    m_terminal = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_terminal < 0) {
        error = failure(name);
        close();
        return false;
    }
    // Replies contain CR, LF, XON and XOFF: no byte may be translated or eaten.
    struct termios tio
    {};
    if (tcgetattr(m_terminal, &tio) != 0) {
        error = failure("tcgetattr");
        close();
        return false;
    }
    cfmakeraw(&tio);
    if (tcsetattr(m_terminal, TCSANOW, &tio) != 0) {
        error = failure("tcsetattr");
        close();
        return false;
    }
    return true;
}

void PtyLine::close()
{
    if (m_terminal >= 0)
        ::close(m_terminal);
    if (m_master >= 0)
        ::close(m_master);
    // -1 marks both as closed, so a second close() does nothing and cannot hit a descriptor number
    // the system has since given out again.
    m_terminal = m_master = -1;
}

QByteArray PtyLine::readAvailable()
{
    QByteArray received;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n > 0) {
            received.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN: all read. EIO: nobody has the terminal open; the next poll tells.
        return received;
    }
}

std::optional<ObservedLine> PtyLine::observe() const { return observeLine(m_master); }

void PtyLine::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A non-blocking write may take just part of the bytes; `done` marks where the next try
        // starts.
        const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}
