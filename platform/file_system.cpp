/*
 * Wraps POSIX calls for files, directories and path lookup, reporting failures through errno.
 * resolvePath() walks a path one component at a time, using lstat and listDirectory() to find a
 * case-insensitive match for each component that is missing as spelled. The read and write
 * functions share transferWhole(), which repeats partial and interrupted calls. AsyncRead keeps
 * one aiocb in a heap State: start() either queues it or does the read at once, and wait()
 * collects either outcome and finishes a short queued read synchronously.
 */
#include "platform/file_system.h"

#include <aio.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Folds only ASCII A to Z, so other bytes, including those of multibyte UTF-8 names, must match
// exactly; names of different byte length never match.
bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return false;
    }
    return true;
}

// lstat does not follow links, so a dangling symbolic link still counts as present and
// resolvePath() keeps its spelling.
bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// An empty directory yields the bare name, so relative paths stay relative; a directory already
// ending in '/', such as the root "/", gets no second slash.
std::string join(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

} // namespace

int lastError() { return errno; }

std::string resolvePath(const char* enginePath)
{
    if (!enginePath)
        return {};
    std::string path(enginePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    // When the whole path exists as spelled, no directory is listed at all.
    if (path.empty() || exists(path))
        return path;

    // An absolute path starts from "/" so join() produces "/name"; a relative one starts empty,
    // and its first component is looked up by listing ".".
    std::string current = path[0] == '/' ? "/" : "";
    bool matching = true; // once a component is missing, nothing below it can exist
    size_t begin = 0;
    while (begin < path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(begin, end - begin);
        begin = end + 1;
        // Empty components from "//" or a trailing '/' are dropped, so "a//b" comes out as "a/b".
        if (component.empty())
            continue;
        std::string candidate = join(current, component);
        // "." and ".." are kept verbatim; after the first miss nothing more is searched, so later
        // components keep the caller's spelling.
        if (matching && component != "." && component != ".." && !exists(candidate)) {
            std::vector<std::string> names;
            bool found = false;
            if (listDirectory(current.empty() ? "." : current, names)) {
                for (const std::string& name : names) {
                    // Names arrive sorted by byte, so the first case variant in that order wins
                    // when several entries differ only by case.
                    if (sameIgnoringCase(name, component)) {
                        candidate = join(current, name);
                        found = true;
                        break;
                    }
                }
            }
            matching = found;
        }
        current = candidate;
    }
    // The loop drops a trailing '/', so it is put back: "alpha/beta/" comes out as "Alpha/Beta/".
    if (path.back() == '/' && !current.empty() && current.back() != '/')
        current += '/';
    return current;
}

int openFile(const std::string& path, FileAccess access)
{
    // O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::Read: flags |= O_RDONLY; break;
    case FileAccess::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileAccess::ReadWrite: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do {
        // The 0666 mode only matters when the file is created, and the process umask is applied to
        // it.
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // Opening a directory for reading succeeds here; every read would then fail.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

void closeFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

namespace {

// Repeats `step(done)` (a read or write of what is left) until everything is through, nothing
// more goes (the end of a file, or a write that takes nothing: never a busy loop) or a call fails;
// interrupted calls are repeated.
template <class Step> int64_t transferWhole(size_t count, Step step)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // A zero-byte transfer ends the loop, so a result below count means end of file or a write
        // that took nothing.
        if (n == 0)
            break;
        done += size_t(n);
    }
    return int64_t(done);
}

} // namespace

int64_t readFile(int fd, void* buffer, size_t count)
{
    // read() advances the file position, so each repeat continues where the last stopped; the At
    // variants below use pread and pwrite at offset + done and leave the position alone.
    return transferWhole(count, [&](size_t done) { return ::read(fd, static_cast<char*>(buffer) + done, count - done); });
}

int64_t readFileAt(int fd, void* buffer, size_t count, uint64_t offset)
{
    return transferWhole(count, [&](size_t done) {
        return ::pread(fd, static_cast<char*>(buffer) + done, count - done, off_t(offset + done));
    });
}

int64_t writeFile(int fd, const void* buffer, size_t count)
{
    return transferWhole(count,
                         [&](size_t done) { return ::write(fd, static_cast<const char*>(buffer) + done, count - done); });
}

int64_t writeFileAt(int fd, const void* buffer, size_t count, uint64_t offset)
{
    return transferWhole(count, [&](size_t done) {
        return ::pwrite(fd, static_cast<const char*>(buffer) + done, count - done, off_t(offset + done));
    });
}

int64_t seekFile(int fd, uint64_t position)
{
    // off_t is signed, so a position above INT64_MAX would turn negative in the cast; it is
    // refused with EINVAL instead, as resizeFile() does for sizes.
    if (position > uint64_t(INT64_MAX)) {
        errno = EINVAL;
        return -1;
    }
    return ::lseek(fd, off_t(position), SEEK_SET);
}

int64_t tellFile(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

int64_t fileSize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

bool resizeFile(int fd, uint64_t size)
{
    if (size > uint64_t(INT64_MAX)) {
        errno = EINVAL;
        return false;
    }
    int r;
    do {
        r = ::ftruncate(fd, off_t(size));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool syncFile(int fd) { return ::fsync(fd) == 0; }

bool statPath(const std::string& path, FileStatus& status)
{
    struct statx sx;
    // When the lookup that follows links fails, the retry with AT_SYMLINK_NOFOLLOW describes the
    // link itself.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0 &&
        ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    // Every field is reset, so no kind bits or times from an earlier call survive.
    status = FileStatus{};
    status.size = sx.stx_size;
    if (S_ISDIR(sx.stx_mode))
        status.kind |= kFileDirectory;
    else if (!S_ISREG(sx.stx_mode))
        status.kind |= kFileSpecial;
    // Only the owner's write bit is checked; the group and other bits and the caller's identity
    // play no part.
    if (!(sx.stx_mode & S_IWUSR))
        status.kind |= kFileReadOnly;
    std::string name = path;
    // The last path component decides hiddenness: "/x/.cfg/" gives ".cfg", which is hidden, while
    // "." and ".." are excluded by the size and equality tests.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    if (size_t slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.size() > 1 && name[0] == '.' && name != "..")
        status.kind |= kFileHidden;
    status.accessed = sx.stx_atime.tv_sec;
    status.modified = sx.stx_mtime.tv_sec;
    // File systems without a birth time report the last status change instead.
    status.created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
    return true;
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool freeDiskSpace(const std::string& path, uint64_t& bytes)
{
    struct statvfs fs;
    if (::statvfs(path.c_str(), &fs) != 0)
        return false;
    // f_bavail counts the blocks left to unprivileged users, in units of f_frsize; for example
    // 1000 blocks of 4096 bytes give 4096000.
    bytes = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
    return true;
}

bool makeDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // errno is saved because isDirectory() may overwrite it; an existing regular file also gives
    // EEXIST but is still reported as a failure.
    int error = errno;
    if (error == EEXIST && isDirectory(path))
        return true;
    errno = error;
    return false;
}

bool renamePath(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool syncDirectory(const std::string& directory)
{
    // An empty name means the current directory, matching the relative paths resolvePath()
    // produces.
    int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string currentDirectory()
{
    std::vector<char> buffer(256);
    // The buffer doubles from 256 bytes on ERANGE (512, 1024, ...) and gives up on any other error
    // or once it has grown past 1 MiB.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool listDirectory(const std::string& directory, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return false;
    while (dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    // readdir order depends on the file system; sorting makes the listing, and resolvePath()'s
    // choice among case variants, repeatable.
    std::sort(names.begin(), names.end());
    return true;
}

// Kept behind a pointer so the aiocb keeps one address while a request is in flight; queued and
// completed are never both true.
struct AsyncRead::State {
    aiocb request{};
    bool queued = false;    // in the system's queue
    bool completed = false; // done at start(), result below
    int64_t result = 0;
    int error = 0;
};

AsyncRead::AsyncRead() : mState(std::make_unique<State>()) {}

// Waiting here keeps a queued request from outliving its aiocb.
AsyncRead::~AsyncRead()
{
    int error;
    wait(error);
}

void AsyncRead::start(int fd, void* buffer, size_t count, uint64_t offset)
{
    // Any earlier read is collected and discarded first, since the single aiocb serves one request
    // at a time.
    int ignored;
    wait(ignored);
    State& s = *mState;
    s.request = aiocb{};
    s.request.aio_fildes = fd;
    s.request.aio_buf = buffer;
    s.request.aio_nbytes = count;
    s.request.aio_offset = off_t(offset);
    // No completion notification is requested; wait() polls aio_error and sleeps in aio_suspend
    // instead.
    s.request.aio_sigevent.sigev_notify = SIGEV_NONE;
    if (::aio_read(&s.request) == 0) {
        s.queued = true;
        return;
    }
    // When aio_read refuses the request, the read runs synchronously here and its result is stored
    // for wait() to hand back.
    s.result = readFileAt(fd, buffer, count, offset);
    s.error = s.result < 0 ? errno : 0;
    s.completed = true;
}

bool AsyncRead::pending() const { return mState->queued || mState->completed; }

int64_t AsyncRead::wait(int& error)
{
    State& s = *mState;
    error = 0;
    // A read finished in start() is returned once; clearing the flag makes a second wait() report
    // 0.
    if (s.completed) {
        s.completed = false;
        error = s.error;
        return s.result;
    }
    if (!s.queued)
        return 0;
    const aiocb* list[1] = {&s.request};
    int status;
    while ((status = ::aio_error(&s.request)) == EINPROGRESS)
        ::aio_suspend(list, 1, nullptr); // an interrupted wait just polls again
    // aio_return collects the final count of a request once, so queued is cleared right after it.
    ssize_t n = ::aio_return(&s.request);
    s.queued = false;
    if (n < 0) {
        error = status;
        return -1;
    }
    // A queued read may stop short of the end like any read; finish it here.
    size_t done = size_t(n);
    // Zero bytes means end of file and needs no follow-up. Example: 8 bytes asked at offset 4 and
    // 3 delivered, so 5 more are read at offset 7 into buffer + 3.
    if (done > 0 && done < s.request.aio_nbytes) {
        int64_t rest = readFileAt(s.request.aio_fildes, static_cast<char*>(const_cast<void*>(s.request.aio_buf)) + done,
                                  s.request.aio_nbytes - done, uint64_t(s.request.aio_offset) + done);
        if (rest < 0) {
            error = errno;
            return -1;
        }
        done += size_t(rest);
    }
    return int64_t(done);
}

std::string executableDirectory()
{
    char path[4096];
    // readlink does not terminate the string, so one byte is kept free for the terminator written
    // below.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = 0;
    std::string full(path);
    size_t slash = full.rfind('/');
    // A program directly in "/" yields "/" rather than an empty string.
    return slash == std::string::npos ? std::string() : full.substr(0, slash == 0 ? 1 : slash);
}

} // namespace platform
