/*
 * Turns engine path texts into taken-apart records and creates directories on disk. makeFullPath
 * puts a relative name under the base directory, folds its separators with normalizePath and hands
 * the result to splitPath. splitPath fills a local record and copies it out only on success.
 * createDirectories takes that record's directory part to the platform layer. Every copy into a
 * fixed field goes through copyField.
 */
#include "foundation/path.h"

#include <cstring>
#include <string>

#include "platform/file_system.h"

namespace {

// Empty means no base directory is set, so makeFullPath takes every name as it is.
char gBaseDirectory[kRkMaxPath] = "";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Copies `length` bytes of `text` into `field` when they fit with the terminator.
template <size_t N> bool copyField(char (&field)[N], const char* text, size_t length)
{
    // The field needs room for the terminator, so with N = 3 a length of 2 fits and 3 fails. The
    // field is untouched on failure.
    if (length >= N)
        return false;
    std::memcpy(field, text, length);
    field[length] = 0;
    return true;
}

} // namespace

bool setBaseDirectory(const char* directory)
{
    if (!directory)
        directory = "";
    size_t length = std::strlen(directory);
    return copyField(gBaseDirectory, directory, length);
}

const char* baseDirectory() { return gBaseDirectory; }

void normalizePath(char* text)
{
    if (!text)
        return;
    // Leading separators are stepped over and never rewritten.
    while (isSeparator(*text))
        ++text;
    char* out = text;
    for (const char* in = text; *in;) {
        char c = *in == '/' ? '\\' : *in;
        // Skipping moves in past both characters, so the kept backslash is never compared with the
        // one after it. Three backslashes therefore become two, not one.
        if (c == '\\' && in[1] == '\\') {
            // Drop this one; the backslash that takes its place is kept as it is.
            ++in;
            *out++ = *in++;
            continue;
        }
        *out++ = c;
        ++in;
    }
    *out = 0;
}

bool splitPath(const char* path, RkPathRecord& record)
{
    if (!path)
        return false;
    RkPathRecord result;
    size_t length = std::strlen(path);
    if (!copyField(result.fullPath, path, length))
        return false;

    size_t driveLength = 0;
    // The drive is two leading backslashes, or text up to a ':' at index 0 or 1. "C:\x" gives 2,
    // while "odd:name" has its first colon at 3 and gets no drive.
    if (path[0] == '\\' && path[1] == '\\') {
        driveLength = 2;
    } else if (const char* colon = std::strchr(path, ':'); colon && colon - path <= 1) {
        driveLength = size_t(colon - path) + 1;
    }
    copyField(result.drive, path, driveLength);

    size_t nameStart = driveLength; // after the last separator that follows the drive
    for (size_t i = driveLength; i < length; ++i)
        if (isSeparator(path[i]))
            nameStart = i + 1;
    // The directory stops before the last separator. For "C:\root\b.tex" the last separator is at
    // 7, so nameStart is 8 and the directory is the 7 characters "C:\root". For "/top" the length
    // is 0.
    size_t directoryLength = nameStart > driveLength ? nameStart - 1 : 0;
    if (!copyField(result.directory, path, directoryLength))
        return false;

    const char* fileName = path + nameStart;
    size_t fileNameLength = length - nameStart;
    if (!copyField(result.fileName, fileName, fileNameLength))
        return false;
    // The first dot in the file name splits it, so "a.b.c" gives name "a" and extension "b.c". A
    // dot in the directory part is never seen here.
    const char* dot = std::strchr(fileName, '.');
    size_t stemLength = dot ? size_t(dot - fileName) : fileNameLength;
    copyField(result.name, fileName, stemLength);
    if (!copyField(result.extension, dot ? dot + 1 : "", dot ? fileNameLength - stemLength - 1 : 0))
        return false;

    // The record is assigned only here, so every earlier return leaves the caller's record as it
    // was.
    record = result;
    return true;
}

bool makeFullPath(const char* name, RkPathRecord& record)
{
    if (!name)
        return false;
    char full[kRkMaxPath];
    size_t nameLength = std::strlen(name);
    bool asItIs = (name[0] == '\\' && name[1] == '\\') || name[0] == '/' || std::strchr(name, ':') ||
                  gBaseDirectory[0] == 0;
    if (asItIs) {
        if (!copyField(full, name, nameLength))
            return false;
    } else {
        size_t baseLength = std::strlen(gBaseDirectory);
        // The 1 is for the joining backslash, and >= keeps room for the terminator. With base
        // "/base", a 254-character name reaches 260 and fails, while 253 gives 259 and fits.
        if (baseLength + 1 + nameLength >= sizeof full)
            return false;
        std::memcpy(full, gBaseDirectory, baseLength);
        full[baseLength] = '\\';
        std::memcpy(full + baseLength + 1, name, nameLength + 1);
    }
    // Normalising after the join folds a name's leading backslash against the joining one:
    // "C:\root" plus "\data\x" becomes "C:\root\data\x".
    normalizePath(full);
    return splitPath(full, record);
}

bool createDirectories(const char* path)
{
    RkPathRecord record;
    if (!makeFullPath(path, record))
        return false;
    if (record.directory[0] == 0)
        return true; // a bare file name lives in the current directory
    // The loop below treats '/' as the separator of the resolved native path.
    std::string native = platform::resolvePath(record.directory);
    if (platform::isDirectory(native))
        return true;
    // One level after the other from the top; an existing level is no failure.
    for (size_t i = 1; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/')
            continue;
        std::string level = native.substr(0, i);
        if (!platform::isDirectory(level) && !platform::makeDirectory(level))
            return false;
    }
    // The final check is the result, so a level that reported success but left no directory still
    // fails.
    return platform::isDirectory(native);
}
