#pragma once
// How one request ended, whoever sent it and on whichever line: the command
// line's master and a tool's turn through the window's cycle say it alike.

enum class RequestOutcome {
    Accepted,      // a reply passed length and CRC (an echo before it taken off); through the window's
                   // cycle an exception reply is one too, and the job reads it as the module's refusal
    Exception,     // the module refused the request with a Modbus exception (the master tells it apart)
    Dropped,       // what came back fails its CRC, is cut short or answers another request
    NoReply,       // nothing (or only the request's echo) within the wait
    LineGone,      // the port's device went away, or refused a write
    Interrupted,   // another sender's request went out while ours awaited its reply (an auto-search)
    PortClosed,    // nothing was sent: the port is closed
    SearchRunning, // nothing was sent: the auto-search holds the line
};
