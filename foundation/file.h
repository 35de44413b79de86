#pragma once
// Files by engine path, with a streaming mode that reads in whole 2048-byte sectors straight
// into the caller's memory and can leave the middle of a read running in the background.
#include <memory>

#include "foundation/object.h"
#include "foundation/path.h"
#include "foundation/string.h"

namespace platform {
class AsyncRead;
}

class RkFile : public RkObject {
    RK_CLASS(RkFile)

public:
    enum : u32 {
        MODE_READ = 1,  // the file must exist
        MODE_WRITE = 2, // created, or emptied when it exists
        MODE_ASYNC = 4, // only as MODE_READ | MODE_ASYNC
    };
    // Origins of seek().
    enum : int { kFileStart = 1, kFileCurrent = 2, kFileEnd = 3 };
    static constexpr u32 kSectorSize = 2048;

    RkFile();
    ~RkFile() override;
    RkFile(const RkFile&) = delete;
    RkFile& operator=(const RkFile&) = delete;

    // Modes 1, 2, 3 and 5. Closes any open file first. A failure stops the program with
    // "Failed open file. <path> <error>"; use tryOpen() where a missing file is no error.
    virtual bool open(const char* path, u32 mode);
    virtual void close();
    // The bytes read: fewer at the end of the file. A failing system read stops the program.
    virtual size_t read(void* buffer, size_t count);
    // In streaming mode the middle of the read may still be running when this returns; the
    // bytes may be used after wait(). In other modes the same as read().
    virtual size_t readAsync(void* buffer, size_t count);
    virtual void wait();
    virtual size_t write(const void* buffer, size_t count);
    // kFileStart: to `offset`; kFileCurrent: by `offset`; kFileEnd: `offset` bytes back from
    // the end, like every stream. Never before the start; in streaming mode a move from the
    // current position or the end stays within the file. The new position.
    virtual u64 seek(s64 offset, int origin);
    virtual u64 tell() const;
    virtual u64 getSize() const;
    // Truncates or extends a writable file; the position does not change.
    virtual bool setSize(u64 size);
    virtual bool isReadable() const { return mMode & MODE_READ; }
    virtual bool isWritable() const { return mMode & MODE_WRITE; }
    virtual bool isAsync() const { return mMode & MODE_ASYNC; }

    // open() without stopping the program: false, with lastError() set, on failure.
    bool tryOpen(const char* path, u32 mode);
    bool isOpen() const { return mHandle >= 0; }
    const char* path() const { return mPath; }
    u32 mode() const { return mMode; }
    int lastError() const { return mLastError; }
    // System read requests made in streaming mode since the file was opened.
    u32 requestCount() const { return mRequests; }

    // True when `path` names an existing file or directory.
    static bool exists(const char* path);

    class FileInfo;

private:
    size_t readSector(u64 sectorStart);
    void copyFromSector(u8* destination, u64 sectorStart, size_t validBytes, u64 position, size_t count);
    void readDirect(u8* destination, u64 position, size_t count);
    // Copies the part of a read that lies in the sector `position` starts inside, if any, and
    // moves the cursor past it.
    void readLeadingPartialSector(u8*& out, u64& position, size_t& left);
    size_t clampToFile(size_t count) const;
    [[noreturn]] void fail(int error) const;

    int mHandle = -1;
    u32 mMode = 0;
    u64 mSize = 0;     // streaming mode only
    u64 mPosition = 0; // streaming mode only
    char mPath[kRkMaxPath] = {};
    std::unique_ptr<platform::AsyncRead> mpAsync;
    u8* mpPendingDestination = nullptr; // where the read in flight lands; null when none
    size_t mPendingCount = 0;
    u8* mpSectorBuffer = nullptr;
    u32 mRequests = 0;
    int mLastError = 0;
};

// One directory entry, and the search that produced it.
class RkFile::FileInfo : public RkObject {
    RK_CLASS(FileInfo)

public:
    enum : u32 {
        ATTR_DIRECTORY = 0x01,
        ATTR_ARCHIVE = 0x02, // no such attribute on this system: never set
        ATTR_HIDDEN = 0x04,
        ATTR_NORMAL = 0x08, // none of the others
        ATTR_READONLY = 0x10,
        ATTR_SYSTEM = 0x20, // devices, pipes and sockets
    };

    FileInfo() = default;
    ~FileInfo() override;
    FileInfo(const FileInfo&) = delete;
    FileInfo& operator=(const FileInfo&) = delete;

    // Starts a search for `pattern`, a directory and a file name that may hold '*' and '?'
    // ("*.*" matches every name); letter case does not matter. False when nothing matches or
    // the pattern is unusable. "." and ".." are listed like any entry.
    bool findFirst(const char* pattern);
    bool findNext();
    void closeSearch();
    // "Folder" for a directory, else the text after the first '.' of a name that does not
    // start with one, else "".
    const char* type() const;
    void addProperties(RkPropertyList& list) override;

    u64 mSize = 0;
    RkString mName;
    RkString mSpareName; // kept empty
    u32 mAttr = 0;
    s64 mCreation = 0; // seconds since 1970-01-01
    s64 mLastAccess = 0;
    s64 mLastWrite = 0;

private:
    struct Search;
    Search* mpSearch = nullptr;
};
