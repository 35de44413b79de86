/*
 * Keeps an INI settings file in memory as a list of lines, so it can be read, edited and written
 * back with unknown lines left intact. load() splits the file's bytes into Line records and
 * records each line's CRLF ending and whether the last line had an end. getString and setString
 * both go through findKey, which scans those lines with the local parsers sectionOf and entryOf.
 * render() joins the lines back together, and save() compares that text with mOriginal before
 * replacing the file through a temporary one. ensureLoaded() makes the first use load the file,
 * and setPath() clears the state so the next use reads the new path.
 */
#include "foundation/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/ascii_text.h"
#include "platform/file_system.h"

// Makes the class findable by name, as the last test checks.
RK_REGISTER_CLASS(RkRegistry, RkObject)

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds only ASCII 'A'..'Z', so "DISPLAY" matches "[display]"; every other byte must match
// exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The section a header line names; false when the line is no header.
bool sectionOf(std::string_view line, std::string_view& name)
{
    line = trimmed(line);
    if (line.empty() || line.front() != '[')
        return false;
    // Text after the first ']' is ignored, so "[GAME] ; note" names GAME.
    size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = trimmed(line.substr(1, close - 1));
    return true;
}

// The key and value of a "key=value" line; false for any other line.
bool entryOf(std::string_view line, std::string_view& key, std::string_view& value)
{
    std::string_view start = trimmed(line);
    // Headers and comments are refused here too, so findKey never takes a header for an entry;
    // "=v" has an empty key and is no entry either.
    if (start.empty() || start.front() == ';' || start.front() == '#' || start.front() == '[')
        return false;
    size_t equals = start.find('=');
    if (equals == std::string_view::npos)
        return false;
    key = trimmed(start.substr(0, equals));
    if (key.empty())
        return false;
    value = trimmed(start.substr(equals + 1));
    // Quotes come off only when both ends carry the same sign: "\"a\"" gives a, while "\"a'" stays
    // as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

} // namespace

RkRegistry::RkRegistry()
{
    std::string here = platform::currentDirectory();
    std::snprintf(mPath, sizeof mPath, "%s/%s", here.c_str(), "config.ini");
    // The text written is the directory plus "/config.ini", which is 11 characters, plus a
    // terminator. When here.size() + 12 exceeds the buffer, snprintf has cut it. An empty path
    // makes load() read nothing and save() refuse.
    if (here.size() + 12 > sizeof mPath)
        mPath[0] = 0; // a cut-off path would name some other file
}

bool RkRegistry::setPath(const char* path)
{
    // A path of exactly sizeof mPath characters is refused because its terminator would not fit.
    if (!path || std::strlen(path) >= sizeof mPath)
        return false;
    std::strcpy(mPath, path);
    mLoaded = false;
    mLines.clear();
    mOriginal.clear();
    return true;
}

void RkRegistry::ensureLoaded()
{
    if (!mLoaded)
        load();
}

bool RkRegistry::load()
{
    // This is set first, so a failed read still counts as loaded: ensureLoaded() will not retry,
    // and the registry reads as empty.
    mLoaded = true;
    mUnreadable = false;
    mFileExisted = false;
    mTrailingNewline = true;
    mLines.clear();
    mOriginal.clear();
    if (!mPath[0])
        return true;

    std::string native = platform::resolvePath(mPath);
    int fd = platform::openFile(native, platform::FileAccess::Read);
    if (fd < 0) {
        int error = platform::lastError();
        // A missing file, or a missing folder on its path, is a new file: load succeeds with no
        // lines and mFileExisted false.
        if (error == ENOENT || error == ENOTDIR)
            return true;
        std::fprintf(stderr, "Cannot read the settings file %s (error %d); the defaults are used.\n", mPath, error);
        mUnreadable = true;
        return false;
    }
    s64 size = platform::fileSize(fd);
    if (size < 0 || u64(size) > kMaxFileSize) {
        platform::closeFile(fd);
        std::fprintf(stderr,
                     "The settings file %s is larger than %zu bytes and cannot be one; it is left as it is "
                     "and the defaults are used.\n",
                     mPath, kMaxFileSize);
        mUnreadable = true;
        return false;
    }
    // One byte more than the size tells a file that grew since it was measured.
    std::string bytes(size_t(size) + 1, '\0');
    s64 got = platform::readFile(fd, bytes.data(), bytes.size());
    int error = platform::lastError();
    platform::closeFile(fd);
    // Up to size + 1 bytes are read, so a result past kMaxFileSize means the file grew beyond the
    // limit while being read; it is reported as EFBIG.
    if (got < 0 || u64(got) > kMaxFileSize) {
        std::fprintf(stderr, "Cannot read the settings file %s (error %d); the defaults are used.\n", mPath,
                     got < 0 ? error : EFBIG);
        mUnreadable = true;
        return false;
    }
    // This drops the spare byte, or the tail when the file shrank.
    bytes.resize(size_t(got));
    mFileExisted = true;
    mOriginal = bytes;

    size_t start = 0;
    // "a\r\nb" gives "a" (crlf) and "b" with mTrailingNewline false. "a\n" gives only "a", since a
    // final line end starts no new line. An empty file gives no lines.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        Line line;
        if (end == std::string::npos) {
            line.text = bytes.substr(start);
            mTrailingNewline = false;
            start = bytes.size();
        } else {
            line.text = bytes.substr(start, end - start);
            start = end + 1;
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.crlf = true;
            }
        }
        mLines.push_back(std::move(line));
    }
    return true;
}

long RkRegistry::findKey(const char* key, const char* section, long* sectionLine) const
{
    if (sectionLine)
        *sectionLine = -1;
    // Each header switches inSection. If a section name appears twice, keys in both count and the
    // first match wins, while sectionLine keeps the first header.
    bool inSection = false;
    for (size_t i = 0; i < mLines.size(); ++i) {
        std::string_view name, lineKey, value;
        if (sectionOf(mLines[i].text, name)) {
            inSection = sameIgnoringCase(name, section);
            if (inSection && sectionLine && *sectionLine < 0)
                *sectionLine = long(i);
        } else if (inSection && entryOf(mLines[i].text, lineKey, value) && sameIgnoringCase(lineKey, key)) {
            return long(i);
        }
    }
    return -1;
}

RkString RkRegistry::getString(const char* key, const char* section, const char* fallback)
{
    ensureLoaded();
    if (key && section) {
        long index = findKey(key, section, nullptr);
        std::string_view lineKey, value;
        // An empty value counts as absent, and a longer one is cut to kMaxValue (255) characters.
        if (index >= 0 && entryOf(mLines[size_t(index)].text, lineKey, value) && !value.empty())
            return RkString(value.data(), std::min(value.size(), kMaxValue));
    }
    return RkString(fallback);
}

s32 RkRegistry::getRefreshRate() { return rkLeadingInteger(getString("RefreshRate", "DISPLAY", nullptr).view()); }

bool RkRegistry::getBool(const char* key, bool fallback)
{
    RkString text = getString(key, "DISPLAY", nullptr);
    if (text.empty())
        return fallback;
    std::string_view value = text.view();
    if (sameIgnoringCase(value, "on") || sameIgnoringCase(value, "true"))
        return true;
    if (sameIgnoringCase(value, "off") || sameIgnoringCase(value, "false"))
        return false;
    // Any other text goes by its leading integer, so the tests expect "yes" to give false and
    // "12abc" and "-1" to give true.
    return rkLeadingInteger(value) != 0;
}

bool RkRegistry::setString(const char* key, const char* section, const char* value)
{
    if (!key || !section || !*key || !*section)
        return false;
    if (!value)
        value = "";
    std::string_view keyText(key), sectionText(section);
    // These refusals keep every written line parsing back to the same key and section. A '=' would
    // split the key elsewhere, a leading '[', ';' or '#' would make the line a header or comment,
    // and padding would be trimmed on reading.
    if (keyText.find_first_of("\r\n=") != std::string_view::npos || trimmed(keyText) != keyText ||
        keyText.front() == '[' || keyText.front() == ';' || keyText.front() == '#' ||
        sectionText.find_first_of("\r\n]") != std::string_view::npos || trimmed(sectionText) != sectionText ||
        std::strpbrk(value, "\r\n"))
        return false;
    ensureLoaded();

    // New lines take the first line's ending, so a CRLF file stays CRLF.
    bool crlf = !mLines.empty() && mLines.front().crlf;
    long sectionLine;
    long index = findKey(key, section, &sectionLine);
    if (index >= 0) {
        Line& line = mLines[size_t(index)];
        std::string_view oldKey, oldValue;
        entryOf(line.text, oldKey, oldValue);
        // Blanks around '=' and quotes around the old value are dropped, so "  Resolution =
        // 1920x1080  " becomes "Resolution=1280x720".
        line.text = std::string(oldKey) + "=" + value; // the key keeps the file's spelling
        return true;
    }
    Line entry{std::string(key) + "=" + value, crlf};
    if (sectionLine >= 0) {
        // After the section's last line that is not blank.
        size_t end = size_t(sectionLine) + 1;
        std::string_view name;
        while (end < mLines.size() && !sectionOf(mLines[end].text, name))
            ++end;
        // Backing over blank lines keeps the entry inside its section instead of after the blank
        // line that sets off the next header.
        while (end > size_t(sectionLine) + 1 && trimmed(mLines[end - 1].text).empty())
            --end;
        mLines.insert(mLines.begin() + long(end), std::move(entry));
        // An entry that becomes the last line gets a line end, while the old last line gains one
        // from render() because it is no longer last. An entry inserted elsewhere leaves a missing
        // final end as it was.
        if (end == mLines.size() - 1)
            mTrailingNewline = true;
        return true;
    }
    // With no such section, a header and the entry go at the end. "[GAME]\nA=1" plus C in ETC thus
    // ends "A=1\nB=2\n[ETC]\nC=3\n" in the test.
    mLines.push_back(Line{"[" + std::string(section) + "]", crlf});
    mLines.push_back(std::move(entry));
    mTrailingNewline = true;
    return true;
}

std::string RkRegistry::render() const
{
    std::string text;
    for (size_t i = 0; i < mLines.size(); ++i) {
        text += mLines[i].text;
        // Only the last line may go without its end.
        if (i + 1 < mLines.size() || mTrailingNewline)
            text += mLines[i].crlf ? "\r\n" : "\n";
    }
    return text;
}

bool RkRegistry::save()
{
    ensureLoaded();
    // It never writes over a file that could not be read, and never to the empty path.
    if (mUnreadable || !mPath[0])
        return false;
    std::string text = render();
    // Unchanged text is not rewritten, so the file's time stamp stays. A file that did not exist
    // is written even when empty.
    if (mFileExisted && text == mOriginal)
        return true;

    std::string native = platform::resolvePath(mPath);
    std::string temporary = native + ".tmp";
    int fd = platform::openFile(temporary, platform::FileAccess::Write);
    if (fd < 0)
        return false;
    // The data is synced before the rename, so the file that replaces the old one is complete on
    // disk.
    bool ok = platform::writeFile(fd, text.data(), text.size()) == s64(text.size()) && platform::syncFile(fd);
    platform::closeFile(fd);
    // On any failure the temporary file is removed and the old file stays as it was.
    if (!ok || !platform::renamePath(temporary, native)) {
        platform::removeFile(temporary);
        return false;
    }
    size_t slash = native.rfind('/');
    // Syncing the folder that holds the file keeps the rename itself; "/a.ini" gives "/", and a
    // bare name gives ".".
    platform::syncDirectory(slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash));
    // mOriginal now matches the file, so a later save without changes writes nothing.
    mOriginal = std::move(text);
    mFileExisted = true;
    return true;
}
