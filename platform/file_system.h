#pragma once
// Files, directories and path lookup on the operating system. Every call here takes native
// paths ('/' separated); resolvePath() turns an engine path into one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The calling thread's last system error code (errno).
int lastError();

// Engine paths use '\' between components; on this system every '\' becomes '/'. Components
// that do not exist with the exact spelling are matched against the directory's entries
// without regard to ASCII letter case; components that match nothing are kept as given, so
// the result also names a file that is about to be created.
std::string resolvePath(const char* enginePath);

enum class FileAccess { Read, Write, ReadWrite };

// A descriptor, or -1 with lastError() set. Write access creates the file or truncates it.
int openFile(const std::string& path, FileAccess access);
void closeFile(int fd);
// These loop over interrupted and partial transfers: a result below `count` means the end of
// the file was reached; -1 is an error (lastError()).
int64_t readFile(int fd, void* buffer, size_t count);
int64_t readFileAt(int fd, void* buffer, size_t count, uint64_t offset);
int64_t writeFile(int fd, const void* buffer, size_t count);
int64_t writeFileAt(int fd, const void* buffer, size_t count, uint64_t offset);
// Moves the file pointer to an absolute position; the new position or -1.
int64_t seekFile(int fd, uint64_t position);
int64_t tellFile(int fd);
int64_t fileSize(int fd);
bool resizeFile(int fd, uint64_t size);
bool syncFile(int fd);

enum : uint32_t {
    kFileDirectory = 0x01,
    kFileHidden = 0x04,   // the name starts with '.'
    kFileReadOnly = 0x10, // the owner may not write it
    kFileSpecial = 0x20,  // device, pipe or socket
};

struct FileStatus {
    uint64_t size = 0;
    uint32_t kind = 0; // kFile* bits
    int64_t created = 0, accessed = 0, modified = 0; // seconds since 1970-01-01 UTC
};

// Follows symbolic links; a dangling link reports itself. False when nothing is there.
bool statPath(const std::string& path, FileStatus& status);
bool isDirectory(const std::string& path);
// The bytes an unprivileged writer may still put on the file system that holds `path` (a file or
// a directory). False when the system cannot tell.
bool freeDiskSpace(const std::string& path, uint64_t& bytes);

// True when the directory was made or already exists as a directory.
bool makeDirectory(const std::string& path);
// Replaces `to` atomically when both lie on one file system.
bool renamePath(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);
// Makes a rename inside `directory` durable.
bool syncDirectory(const std::string& directory);
// Empty when the system cannot tell.
std::string currentDirectory();
// The folder that holds the running program; empty when the system cannot tell.
std::string executableDirectory();

// The entry names of a directory, "." and ".." included, in byte order. False when the
// directory cannot be read.
bool listDirectory(const std::string& directory, std::vector<std::string>& names);

// One read running in the background. Only one may be in flight per object.
class AsyncRead {
public:
    AsyncRead();
    ~AsyncRead(); // waits for a read still in flight
    AsyncRead(const AsyncRead&) = delete;
    AsyncRead& operator=(const AsyncRead&) = delete;

    // Starts reading `count` bytes at `offset` into `buffer`, which must stay valid until
    // wait() returns. When the system refuses to queue it, the read is done at once instead.
    void start(int fd, void* buffer, size_t count, uint64_t offset);
    bool pending() const;
    // Blocks until the read is done: the bytes read (short only at the end of the file), or
    // -1 with `error` set. 0 when nothing was started.
    int64_t wait(int& error);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace platform
