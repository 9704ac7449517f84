#pragma once
// The command line's exit codes, as scripts test them.

enum ExitCode : int {
    kExitOk = 0,
    kExitNoReply = 1,  // no reply, a bad CRC, an exception from the module, or the port would not open
    kExitUsage = 2,    // a bad argument or a value out of range: nothing was sent
    kExitMismatch = 3, // a write was read back with another value
    kExitRefused = 4,  // the module's readings fail: check says FAIL, calibrate writes nothing
    // A job's record was neither stored nor queued (the job's own verdict is
    // printed all the same), or provision could not learn which stations its
    // batch gave and wrote nothing.
    kExitRecordLost = 5,
};
