#pragma once
// The settings file: an INI text of "[SECTION]" lines followed by "key=value" lines. Sections
// and keys match without regard to letter case, blanks around keys and values do not count,
// and a value in matching quotes loses them. Lines starting with ';' or '#' are comments.
//
// The file is read once, on first use or by load(); setString() changes the copy in memory and
// save() writes the whole text once, to a temporary file that then replaces the old one, so a
// crash leaves either the old file or the new one. Lines and keys the program does not know
// are written back as they were.
#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/path.h"
#include "foundation/string.h"

class RkRegistry : public RkObject {
    RK_CLASS(RkRegistry)

public:
    static constexpr size_t kMaxValue = 255;             // longer values read back cut short
    static constexpr size_t kMaxFileSize = 1024 * 1024; // larger files are not settings files

    // "config.ini" in the current directory.
    RkRegistry();

    // Points at another file and forgets what was read. False, and nothing changed, for a null
    // path or one that does not fit.
    bool setPath(const char* path);
    const char* path() const { return mPath; }
    // Set by the application once it has pointed the registry at the user's settings file.
    void setHasFile(bool hasFile) { mHasFile = hasFile; }
    bool hasFile() const { return mHasFile; }

    // Reads the file. A missing file reads as empty. False when the file exists but cannot be
    // read or is too large: the registry then reads as empty and refuses to save over it.
    bool load();
    // Writes the settings out if they differ from the file. False when the file could not be
    // written; the old file is then untouched.
    bool save();

    // The value when the key is present and not empty, else `fallback` (null reads as "").
    RkString getString(const char* key, const char* section, const char* fallback);
    // "RefreshRate" of section "DISPLAY"; 0 when absent, empty or not a number.
    s32 getRefreshRate();
    // A key of section "DISPLAY": "on"/"true" and "off"/"false" in any letter case, else true
    // when the leading decimal integer is not 0; `fallback` when absent or empty.
    bool getBool(const char* key, bool fallback);
    // Sets a key in memory, adding the key or the section when missing. False for a null or
    // empty section or key, or any text that would break the line structure.
    bool setString(const char* key, const char* section, const char* value);

private:
    struct Line {
        std::string text;    // without its line end
        bool crlf = false;   // ended with "\r\n"
    };

    void ensureLoaded();
    // Index of the key's line in `section`, or -1; `sectionLine` gets the section header's
    // index, or -1.
    long findKey(const char* key, const char* section, long* sectionLine) const;
    std::string render() const;

    char mPath[kRkMaxPath] = {};
    bool mHasFile = false;
    bool mLoaded = false;
    bool mUnreadable = false; // the file is there but could not be taken in: never overwrite it
    bool mFileExisted = false;
    std::string mOriginal; // the file's bytes as read
    std::vector<Line> mLines;
    bool mTrailingNewline = true;
};
