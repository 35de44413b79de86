/*
 * Opens files through platform handles and reads them either directly or, in streaming mode, by
 * 2048-byte sectors. A streaming read is split into a leading and a trailing partial sector,
 * copied through one Temp-category sector buffer, and a whole-sector middle read straight into the
 * caller's memory. readAsync leaves that middle running on platform::AsyncRead until wait().
 * Streaming mode keeps its own position and the size seen at open, while the other modes ask the
 * system each time. FileInfo lists a directory once in findFirst and filters the names with a
 * case-blind wildcard match in findNext.
 */
#include "foundation/file.h"

#include "foundation/property.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/category.h"
#include "foundation/fatal.h"
#include "foundation/stream.h"
#include "platform/file_system.h"

RK_REGISTER_CLASS(RkFile, RkObject)
RK_REGISTER_CLASS(RkFile::FileInfo, RkObject)

namespace {

constexpr u64 kMaxOffset = u64(std::numeric_limits<s64>::max());

} // namespace

RkFile::RkFile() = default;

RkFile::~RkFile() { close(); }

// Reports mPath, so it is meant for an open file; it never returns.
void RkFile::fail(int error) const { rkFatal("Failed open file. %s %d\n", mPath, error); }

bool RkFile::open(const char* path, u32 mode)
{
    if (!tryOpen(path, mode)) {
        // The path may not have fitted the record; report it as given.
        rkFatal("Failed open file. %s %d\n", path ? path : "(null)", mLastError);
    }
    return true;
}

bool RkFile::tryOpen(const char* path, u32 mode)
{
    close();
    mLastError = 0;
    // The path needs room for its terminating zero, so kRkMaxPath - 1 characters is the longest
    // accepted.
    if (!path || std::strlen(path) >= sizeof mPath) {
        mLastError = path ? ENAMETOOLONG : EINVAL;
        return false;
    }
    platform::FileAccess access;
    // Only modes 1, 5, 2 and 3 map to an access; 0, or MODE_ASYNC with MODE_WRITE, fails with
    // EINVAL.
    switch (mode) {
    case MODE_READ:
    case MODE_READ | MODE_ASYNC: access = platform::FileAccess::Read; break;
    case MODE_WRITE: access = platform::FileAccess::Write; break;
    case MODE_READ | MODE_WRITE: access = platform::FileAccess::ReadWrite; break;
    default: mLastError = EINVAL; return false;
    }
    int handle = platform::openFile(platform::resolvePath(path), access);
    if (handle < 0) {
        mLastError = platform::lastError();
        return false;
    }
    if (mode & MODE_ASYNC) {
        // The size is read once here; streaming reads never look past it, even if the file grows.
        s64 size = platform::fileSize(handle);
        auto* sector = static_cast<u8*>(rkCategoryAlloc(RkCategory::Temp, kSectorSize));
        if (size < 0 || !sector) {
            mLastError = size < 0 ? platform::lastError() : ENOMEM;
            if (sector)
                rkFreeAnywhere(sector);
            platform::closeFile(handle);
            return false;
        }
        mSize = u64(size);
        mpSectorBuffer = sector;
        // The AsyncRead object is created on the first streaming open and kept across reopens.
        if (!mpAsync)
            mpAsync = std::make_unique<platform::AsyncRead>();
    }
    mHandle = handle;
    mMode = mode;
    mPosition = 0;
    // The request count starts over with each successful open.
    mRequests = 0;
    // Fits because the length was checked above.
    std::strcpy(mPath, path);
    return true;
}

void RkFile::close()
{
    if (mHandle < 0)
        return;
    // A background read still running finishes before its handle is closed.
    wait();
    platform::closeFile(mHandle);
    mHandle = -1;
    mMode = 0;
    mSize = 0;
    mPosition = 0;
    mPath[0] = 0;
    if (mpSectorBuffer)
        rkFreeAnywhere(mpSectorBuffer);
    mpSectorBuffer = nullptr;
}

bool RkFile::exists(const char* path)
{
    platform::FileStatus status;
    return path && platform::statPath(platform::resolvePath(path), status);
}

size_t RkFile::clampToFile(size_t count) const
{
    // Example: mSize 5000, position 4000, count 2048 gives 1000; a position at or past the end
    // gives 0.
    if (mPosition >= mSize)
        return 0;
    u64 left = mSize - mPosition;
    return u64(count) > left ? size_t(left) : count;
}

size_t RkFile::readSector(u64 sectorStart)
{
    ++mRequests;
    // At the end of the file fewer than kSectorSize bytes come back; the caller uses that count as
    // the valid part.
    s64 got = platform::readFileAt(mHandle, mpSectorBuffer, kSectorSize, sectorStart);
    if (got < 0)
        fail(platform::lastError());
    return size_t(got);
}

void RkFile::copyFromSector(u8* destination, u64 sectorStart, size_t validBytes, u64 position, size_t count)
{
    // position lies within the sector, so offset is below kSectorSize.
    size_t offset = size_t(position - sectorStart);
    size_t available = offset < validBytes ? std::min(count, validBytes - offset) : 0;
    std::memcpy(destination, mpSectorBuffer + offset, available);
    // Bytes the file no longer has (it shrank after it was opened) read as zeros.
    std::memset(destination + available, 0, count - available);
}

void RkFile::readDirect(u8* destination, u64 position, size_t count)
{
    ++mRequests;
    s64 got = platform::readFileAt(mHandle, destination, count, position);
    if (got < 0)
        fail(platform::lastError());
    // A short read leaves zeros in the rest of the destination.
    std::memset(destination + got, 0, count - size_t(got));
}

void RkFile::readLeadingPartialSector(u8*& out, u64& position, size_t& left)
{
    // Example: position 3000 and left 5000 read sector 2048 and copy 1096 bytes, leaving position
    // 4096 and left 3904.
    u64 within = position % kSectorSize;
    if (within == 0)
        return;
    u64 sector = position - within;
    size_t valid = readSector(sector);
    size_t n = std::min<size_t>(left, kSectorSize - within);
    copyFromSector(out, sector, valid, position, n);
    out += n;
    position += n;
    left -= n;
}

size_t RkFile::read(void* buffer, size_t count)
{
    if (!isReadable() || !buffer)
        return 0;
    if (!isAsync()) {
        // Outside streaming mode the handle's own position is used and mPosition stays unused.
        s64 got = platform::readFile(mHandle, buffer, count);
        if (got < 0)
            fail(platform::lastError());
        return size_t(got);
    }
    // Only one background read may be in flight, and its zero-fill must be done before more data
    // lands.
    wait();
    count = clampToFile(count);
    if (count == 0)
        return 0;
    auto* out = static_cast<u8*>(buffer);
    u64 position = mPosition;
    size_t left = count;

    readLeadingPartialSector(out, position, left);
    // Continuing the example: left 3904 gives a direct read of 2048 bytes at 4096, then 1856 bytes
    // through the sector at 6144, three requests in all.
    if (size_t whole = left - left % kSectorSize) {
        readDirect(out, position, whole);
        out += whole;
        position += whole;
        left -= whole;
    }
    if (left > 0) {
        size_t valid = readSector(position);
        copyFromSector(out, position, valid, position, left);
        position += left;
    }
    mPosition = position;
    // The clamped count is always delivered in full, zero-filled where the file has shrunk.
    return count;
}

size_t RkFile::readAsync(void* buffer, size_t count)
{
    if (!isAsync())
        return read(buffer, count);
    if (!buffer)
        return 0;
    wait();
    count = clampToFile(count);
    if (count == 0)
        return 0;
    auto* out = static_cast<u8*>(buffer);
    u64 position = mPosition;
    size_t left = count;

    readLeadingPartialSector(out, position, left);
    size_t whole = left - left % kSectorSize;
    // The trailing sector is read synchronously before the background read starts, so only caller
    // memory is left pending.
    if (size_t tail = left - whole) {
        u64 sector = position + whole;
        size_t valid = readSector(sector);
        copyFromSector(out + whole, sector, valid, sector, tail);
    }
    if (whole > 0) {
        ++mRequests;
        // Only the whole-sector middle runs in the background, straight into the caller's buffer.
        mpAsync->start(mHandle, out, whole, position);
        mpPendingDestination = out;
        mPendingCount = whole;
    }
    // The position moves past the whole request at once, so tell() and the next read already treat
    // it as done.
    mPosition += count;
    return count;
}

void RkFile::wait()
{
    if (!mpPendingDestination)
        return;
    int error = 0;
    s64 got = mpAsync->wait(error);
    u8* destination = mpPendingDestination;
    size_t expected = mPendingCount;
    // Cleared before any failure report, so the request no longer counts as pending.
    mpPendingDestination = nullptr;
    mPendingCount = 0;
    if (got < 0)
        fail(error);
    // A short background read leaves zeros in the rest of its range.
    std::memset(destination + got, 0, expected - size_t(got));
}

size_t RkFile::write(const void* buffer, size_t count)
{
    if (!isWritable() || !buffer)
        return 0;
    s64 done = platform::writeFile(mHandle, buffer, count);
    if (done < 0)
        fail(platform::lastError());
    return size_t(done);
}

u64 RkFile::seek(s64 offset, int origin)
{
    if (!isOpen())
        return 0;
    if (isAsync()) {
        switch (origin) {
        // Not clamped to the size: a later read from past the end returns 0.
        case kFileStart: mPosition = offset < 0 ? 0 : u64(offset); break;
        case kFileCurrent: mPosition = std::min(rkOffsetBy(mPosition, offset), mSize); break;
        // Clamping the offset to -kMaxOffset keeps the negation from overflowing when offset is
        // the smallest s64.
        case kFileEnd: mPosition = std::min(rkOffsetBy(mSize, -std::max<s64>(offset, -kMaxOffset)), mSize); break;
        default: break;
        }
        return mPosition;
    }
    u64 target;
    switch (origin) {
    case kFileStart: target = rkOffsetBy(0, offset); break;
    case kFileCurrent: target = rkOffsetBy(tell(), offset); break;
    case kFileEnd: target = rkOffsetBy(getSize(), -std::max<s64>(offset, -kMaxOffset)); break;
    // An unknown origin leaves the position where it is.
    default: return tell();
    }
    s64 now = platform::seekFile(mHandle, target);
    // A failed system seek reports the unchanged position.
    return now < 0 ? tell() : u64(now);
}

u64 RkFile::tell() const
{
    if (!isOpen())
        return 0;
    if (isAsync())
        return mPosition;
    s64 now = platform::tellFile(mHandle);
    return now < 0 ? 0 : u64(now);
}

u64 RkFile::getSize() const
{
    if (!isOpen())
        return 0;
    if (isAsync())
        return mSize;
    s64 size = platform::fileSize(mHandle);
    return size < 0 ? 0 : u64(size);
}

// A streaming file is never writable, so this is false in that mode.
bool RkFile::setSize(u64 size) { return isWritable() && platform::resizeFile(mHandle, size); }

// ---- FileInfo --------------------------------------------------------------------------------

struct RkFile::FileInfo::Search {
    // Already resolved to a native path by findFirst.
    std::string directory; // native, "" for the current one
    std::string mask;
    // The whole listing, taken once by findFirst; entries added later are not seen.
    std::vector<std::string> names;
    // Index of the next name findNext will test.
    size_t next = 0;
};

namespace {

// Folds only ASCII letters.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// '*' and '?' wildcards, letter case ignored.
bool matches(const char* mask, const char* name)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (*mask == '?' || (*mask && lowered(*mask) == lowered(*name))) {
            ++mask;
            ++name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest of the name.
    while (*mask == '*')
        ++mask;
    return *mask == 0;
}

} // namespace

RkFile::FileInfo::~FileInfo() { closeSearch(); }

void RkFile::FileInfo::closeSearch()
{
    delete mpSearch;
    mpSearch = nullptr;
}

bool RkFile::FileInfo::findFirst(const char* pattern)
{
    closeSearch();
    if (!pattern || !*pattern || std::strlen(pattern) >= kRkMaxPath)
        return false;
    std::string native(pattern);
    // Backslashes are accepted as separators.
    std::replace(native.begin(), native.end(), '\\', '/');
    size_t slash = native.rfind('/');
    auto search = new Search;
    search->mask = slash == std::string::npos ? native : native.substr(slash + 1);
    // Turned into "*" so names without a dot match too.
    if (search->mask == "*.*")
        search->mask = "*";
    // A pattern like "/name" keeps "/" as its directory instead of an empty one.
    std::string directory = slash == std::string::npos ? "" : native.substr(0, slash == 0 ? 1 : slash);
    search->directory = directory.empty() ? "" : platform::resolvePath(directory.c_str());
    // A pattern ending in a separator (empty mask) or a directory that cannot be listed ends the
    // search.
    if (search->mask.empty() || !platform::listDirectory(search->directory.empty() ? "." : search->directory,
                                                         search->names)) {
        delete search;
        return false;
    }
    mpSearch = search;
    // The first match, if any, is filled in before returning.
    return findNext();
}

bool RkFile::FileInfo::findNext()
{
    if (!mpSearch)
        return false;
    while (mpSearch->next < mpSearch->names.size()) {
        const std::string& entry = mpSearch->names[mpSearch->next++];
        if (!matches(mpSearch->mask.c_str(), entry.c_str()))
            continue;
        // Joins the directory and the entry without doubling a trailing slash.
        std::string full = mpSearch->directory.empty() ? entry
                           : mpSearch->directory.back() == '/' ? mpSearch->directory + entry
                                                                : mpSearch->directory + "/" + entry;
        platform::FileStatus status;
        platform::statPath(full, status); // an entry gone since the listing keeps zeros
        mName = entry.c_str();
        mSize = status.size;
        mAttr = 0;
        if (status.kind & platform::kFileDirectory)
            mAttr |= ATTR_DIRECTORY;
        if (status.kind & platform::kFileHidden)
            mAttr |= ATTR_HIDDEN;
        if (status.kind & platform::kFileReadOnly)
            mAttr |= ATTR_READONLY;
        if (status.kind & platform::kFileSpecial)
            mAttr |= ATTR_SYSTEM;
        // ATTR_NORMAL only when no other attribute applies.
        if (mAttr == 0)
            mAttr = ATTR_NORMAL;
        mCreation = status.created;
        mLastAccess = status.accessed;
        mLastWrite = status.modified;
        return true;
    }
    return false;
}

const char* RkFile::FileInfo::type() const
{
    if (mAttr & ATTR_DIRECTORY)
        return "Folder";
    const char* name = mName.c_str();
    const char* dot = std::strchr(name, '.');
    // Example: "archive.tar.gz" gives "tar.gz"; ".profile" and "README" give "".
    return dot && dot != name ? dot + 1 : "";
}

void RkFile::FileInfo::addProperties(RkPropertyList& list)
{
    list.add("mName", RK_PT_STRING, &mName, this);
    list.add("mSize", RK_PT_U64, &mSize, this);
    list.add("mAttr", RK_PT_U32, &mAttr, this);
    // "Type" is computed through an accessor: read-only, not saved, and with no setter.
    list.addAccessor("Type", RK_PT_CSTRING, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { *static_cast<const char**>(out) = static_cast<FileInfo*>(o)->type(); },
                     nullptr);
    list.add("mCreation", RK_PT_TIME, &mCreation, this);
    list.add("mLastAccess", RK_PT_TIME, &mLastAccess, this);
    list.add("mLastWrite", RK_PT_TIME, &mLastWrite, this);
}
