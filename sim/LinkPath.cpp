/*
 * Keeps a symbolic link at a known path that leads to a given target. PrepareDefaultLinkPath
 * chooses a path in a folder private to the user, InstallLink creates or replaces the link, and
 * RemoveLink takes it away if it still has that target. The first two report failure by returning
 * false with a text in error; RemoveLink reports nothing.
 */
#include "LinkPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so call it right after the failed call, before anything else can change it.
std::string Failure(const std::string& what) { return what + ": " + std::strerror(errno); }

bool EnsurePrivateFolder(const std::string& folder, std::string& error)
{
    if (mkdir(folder.c_str(), 0700) == 0)
        return true;
    if (errno != EEXIST) {
        error = Failure(folder);
        return false;
    }
    struct stat st
    {};
    // lstat does not follow links, so a symbolic link put in the folder's place fails the
    // directory test below.
    if (lstat(folder.c_str(), &st) != 0) {
        error = Failure(folder);
        return false;
    }
    // Any right for group or others is refused: mode 0750 leaves 050 under the mask, 0700 leaves
    // 0.
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        error = folder + ": not a private folder of this user";
        return false;
    }
    return true;
}

// Creates the folders missing on the way to path's folder, each private (0700).
bool CreateMissingFolders(const std::string& path, std::string& error)
{
    // Starts at 1 to skip the root slash. For /a/b/tty it makes /a, then /a/b; the last part is
    // left for the link.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = Failure(folder);
            return false;
        }
    }
    return true;
}

std::string ReadLink(const std::string& path)
{
    char buffer[4096];
    // readlink adds no terminating null, so the string is built from the length n.
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

} // namespace

bool PrepareDefaultLinkPath(std::string& path, std::string& error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime && *runtime ? std::string(runtime) + "/zrv7716" : "/tmp/zrv7716-" + std::to_string(getuid());
    if (!EnsurePrivateFolder(folder, error))
        return false;
    path = folder + "/ttyVIRT";
    return true;
}

bool InstallLink(const std::string& target, const std::string& path, std::string& error)
{
    struct stat st
    {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = Failure(path);
            return false;
        }
        if (!CreateMissingFolders(path, error))
            return false;
        if (symlink(target.c_str(), path.c_str()) != 0) {
            error = Failure(path);
            return false;
        }
        return true;
    }
    if (!S_ISLNK(st.st_mode)) {
        error = path + ": exists and is not a symbolic link; refusing to replace it";
        return false;
    }
    // Build the new link beside the old one and rename it over, so the path never
    // points nowhere and nothing but the old link is replaced.
    const std::string fresh = path + ".new-" + std::to_string(getpid());
    if (symlink(target.c_str(), fresh.c_str()) != 0) {
        error = Failure(fresh);
        return false;
    }
    if (rename(fresh.c_str(), path.c_str()) != 0) {
        error = Failure(path);
        // The text in error is already made, so this unlink cannot disturb the errno it reports.
        unlink(fresh.c_str());
        return false;
    }
    return true;
}

void RemoveLink(const std::string& path, const std::string& target)
{
    struct stat st
    {};
    // The target is compared so that a link since pointed elsewhere, by another run for example,
    // is left alone.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ReadLink(path) == target)
        unlink(path.c_str());
}
