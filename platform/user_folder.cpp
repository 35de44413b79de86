/*
 * Finds the user's configuration folder from XDG_CONFIG_HOME, then HOME, then the password
 * database, accepting only absolute values at each step. It also creates a folder path one level
 * at a time. Trailing slashes are dropped so that the results join cleanly with "/.config".
 */
#include "platform/user_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Relative values are to be ignored: they would put the settings wherever the program started.
const char* absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

std::string homeFromPasswordDatabase()
{
    // getpwuid_r writes the entry's strings into this 16384-byte buffer; any failure, including a
    // buffer that is too small, gives an empty result.
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

void dropTrailingSlashes(std::string& path)
{
    // A lone "/" is kept so the root stays a path; "/home/u//" becomes "/home/u".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

} // namespace

std::string userConfigHome(std::string& error)
{
    std::string path;
    if (const char* config = absoluteVariable("XDG_CONFIG_HOME")) {
        path = config;
    } else {
        const char* home = absoluteVariable("HOME");
        std::string base = home ? home : homeFromPasswordDatabase();
        if (base.empty()) {
            error = "neither XDG_CONFIG_HOME nor HOME names an absolute folder, and the user has no home folder";
            return {};
        }
        dropTrailingSlashes(base);
        // When home is the root, the base becomes empty, so "/" gives "/.config" rather than
        // "//.config".
        path = (base == "/" ? "" : base) + "/.config";
    }
    dropTrailingSlashes(path);
    return path;
}

bool makeFolderTree(const std::string& path, std::string& error)
{
    if (path.empty() || path[0] != '/') {
        error = "\"" + path + "\" is not an absolute path";
        return false;
    }
    // end stops at each slash and at the end of the path, so "/a/b" checks "/a" and then "/a/b".
    for (size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/')
            continue;
        std::string folder = path.substr(0, end);
        struct stat status;
        if (::stat(folder.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                error = folder + " is not a folder";
                return false;
            }
            continue;
        }
        // EEXIST is tolerated because the entry may appear between stat and mkdir; mode 0700 gives
        // each new level to the user alone.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make " + folder + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat status;
    // Checks the whole path again, because an EEXIST from mkdir does not show that the entry is a
    // folder.
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = path + " is not a folder";
        return false;
    }
    return true;
}

} // namespace platform
