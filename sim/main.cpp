// zrv7716-sim: a virtual ZRV7716 module on a pseudo-terminal, for technicians
// without hardware and for the end-to-end tests.

#include "SimOptions.h"
#include "SimServer.h"

#include <csignal>
#include <cstdio>

namespace {

void RequestStop(int) { SimServer::stopRequested = 1; }

// The signals are let in only while the server waits in ppoll, so a stop request
// can never slip in between checking the flag and starting to wait.
void BlockStopSignals()
{
    struct sigaction action
    {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    SimOptions options;
    std::string error;
    if (!ParseSimOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "zrv7716-sim: %s\n%s", error.c_str(), SimUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(SimUsage(), stdout);
        return 0;
    }
    BlockStopSignals();
    SimServer server(options);
    return server.Run();
}
