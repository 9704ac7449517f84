// Kept apart from <termios.h>: the kernel's struct termios2 and glibc's termios
// clash in one translation unit.
#include "TerminalLine.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

std::optional<ObservedLine> ObserveLine(int fd)
{
    struct termios2 tio
    {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return std::nullopt;
    ObservedLine seen;
    seen.baud = tio.c_ospeed;
    seen.parityEnabled = (tio.c_cflag & PARENB) != 0;
    seen.parityOdd = (tio.c_cflag & PARODD) != 0;
    seen.twoStopBits = (tio.c_cflag & CSTOPB) != 0;
    return seen;
}
