// Every benchmark, and every program it starts, keeps its settings, data, caches
// and runtime files in a temporary folder of its own, removed when it ends: a
// benchmark measures the tools, it does not leave entries in the user's
// ~/.config or records in ~/.local/share. Compiled into each benchmark (through
// zrv_bench_support), the folders are set before main runs, so before Qt reads them.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

class BenchFolders
{
public:
    BenchFolders()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zrv7716-bench.XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "benchmark: cannot make a temporary folder: %s\n", std::strerror(errno));
            std::exit(1);
        }
        root = pattern;
        Use("XDG_CONFIG_HOME", "config");
        Use("XDG_DATA_HOME", "data");
        Use("XDG_CACHE_HOME", "cache");
        Use("XDG_STATE_HOME", "state");
        // A runtime folder given (./scripts/bench makes one) is already the run's own.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            Use("XDG_RUNTIME_DIR", "runtime");
    }
    ~BenchFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    BenchFolders(const BenchFolders&) = delete;
    BenchFolders& operator=(const BenchFolders&) = delete;

private:
    void Use(const char* variable, const char* name)
    {
        const std::string path = root + "/" + name;
        mkdir(path.c_str(), 0700);
        setenv(variable, path.c_str(), 1);
    }

    std::string root;
};

const BenchFolders folders;

} // namespace
