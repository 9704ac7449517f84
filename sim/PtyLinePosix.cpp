// The line as a POSIX pseudo-terminal: the module holds the master, the tool
// opens the terminal side.
#include "PtyLine.h"

#include "TerminalLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Uses the errno of the call that failed, so every error path builds its message before Close()
// can overwrite errno.
std::string Failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Owns both descriptors, hence not copyable: a copy's destructor would close them a second time.
// After a failed Open() both are -1 again.
class PosixPtyLine final : public PtyLine
{
public:
    PosixPtyLine() = default;
    PosixPtyLine(const PosixPtyLine&) = delete;
    PosixPtyLine& operator=(const PosixPtyLine&) = delete;
    ~PosixPtyLine() override { Close(); }

    bool Open(std::string& error);

    LineWaitable WaitOn() const override { return {master}; }
    void Write(const QByteArray& bytes) override;
    void Close() override;
    const std::string& TerminalPath() const override { return terminalPath; }
    QByteArray ReadAvailable() override;
    std::optional<ObservedLine> Observe() const override { return ObserveLine(master); }

private:
    int master = -1;
    int terminal = -1;
    std::string terminalPath;
};

bool PosixPtyLine::Open(std::string& error)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) {
        error = Failure("posix_openpt");
        return false;
    }
    // The terminal side can be opened only after these two: grantpt sets its owner and mode,
    // unlockpt releases its lock.
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        error = Failure("grantpt/unlockpt");
        Close();
        return false;
    }
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0) {
        error = Failure("ptsname");
        Close();
        return false;
    }
    terminalPath = name;
    terminal = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        error = Failure(name);
        Close();
        return false;
    }
    // Replies contain CR, LF, XON and XOFF: no byte may be translated or eaten.
    struct termios tio
    {};
    if (tcgetattr(terminal, &tio) != 0) {
        error = Failure("tcgetattr");
        Close();
        return false;
    }
    // Changes just the copy in tio and leaves the line rate as it was; the settings come into
    // force with tcsetattr.
    cfmakeraw(&tio);
    if (tcsetattr(terminal, TCSANOW, &tio) != 0) {
        error = Failure("tcsetattr");
        Close();
        return false;
    }
    return true;
}

// May be called twice: the server closes the line itself and the destructor calls this again,
// finding -1. The path is kept.
void PosixPtyLine::Close()
{
    if (terminal >= 0)
        ::close(terminal);
    if (master >= 0)
        ::close(master);
    terminal = master = -1;
}

QByteArray PosixPtyLine::ReadAvailable()
{
    QByteArray received;
    char chunk[512];
    for (;;) {
        // With 1100 bytes waiting, reads may give 512, 512 and 76; the next one fails with EAGAIN
        // and ends the loop.
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n > 0) {
            received.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN: all read. EIO: nobody has the terminal open; the next wait tells.
        return received;
    }
}

void PosixPtyLine::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Continues after a partial write. Any error but EINTR ends the call, EAGAIN from a full
        // line included, so this does not block the server's loop.
        const ssize_t n = ::write(master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

} // namespace

// On failure the half-built line is destroyed here and just `error` reaches the caller. On success
// the caller owns the line, and deleting it closes both descriptors.
std::unique_ptr<PtyLine> PtyLine::Open(std::string& error)
{
    auto line = std::make_unique<PosixPtyLine>();
    if (!line->Open(error))
        return nullptr;
    return line;
}
