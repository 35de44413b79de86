#pragma once
// Path helpers. Engine paths separate components with '\' (resource paths feed the path hashes
// in that form); the file layer turns them into native paths. A path that starts with '/' is a
// native absolute path: it is never put under the base directory.
//
// Paths are UTF-8: no byte of a multi-byte character can be taken for a separator.
#include "foundation/types.h"

constexpr size_t kRkMaxPath = 260; // a path and its terminating zero

// A path taken apart. Every field is a zero-terminated text.
struct RkPathRecord {
    char fullPath[kRkMaxPath];
    char directory[256]; // everything before the last separator
    char drive[3];       // "\\" of a network path or "X:"; empty otherwise
    char fileName[257];  // with extension
    char name[257];      // without extension
    char extension[256]; // after the first '.' of the file name, without the dot
};

// The directory relative names are put under (set once at start-up). False, and the old value
// kept, when it does not fit a path.
bool setBaseDirectory(const char* directory);
const char* baseDirectory();

// Fills `record` for `name`. A name that begins with two backslashes, begins with '/' or
// contains a ':' is taken as it is; any other name goes under the base directory with one
// backslash between (as it is when no base directory is set). False, with the record left as
// it was, for a null name or a result that does not fit the record.
bool makeFullPath(const char* name, RkPathRecord& record);

// In place: separators at the start are kept as they are; after them every '/' becomes '\' and
// a separator followed by a backslash is dropped, so "a/\b" and "a\\b" become "a\b" while
// "a//b" becomes "a\\b".
void normalizePath(char* text);

// The fields of `record` for `path`, which it copies to `fullPath`. False, with the record left
// as it was, for a null path or a field that would not fit.
bool splitPath(const char* path, RkPathRecord& record);

// Makes every missing directory on the directory part of makeFullPath(path). True when that
// directory exists afterwards.
bool createDirectories(const char* path);
