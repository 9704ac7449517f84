// zrv7716-sim: a virtual ZRV7716 module on a pseudo-terminal, for technicians
// without hardware and for the end-to-end tests.

#include "LineWait.h"
#include "SimOptions.h"
#include "SimServer.h"

#include <cstdio>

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
    HoldStopRequests();
    SimServer server(options);
    return server.Run();
}
