/*
 * Opens the link held in an internet shortcut. openDataLinkFile takes the data folder from the
 * resource system, openLinkFile reads the file there, and linkFromShortcut picks out and checks
 * the link before platform::openLink gets it.
 */
#include "app/link_file.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/open_link.h"
#include "resource/resource_system.h"

namespace {

// Only the text is lowered, so the prefix must be given in lower case; text shorter than the
// prefix fails.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

std::string linkFromShortcut(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t begin = line.find_first_not_of(" \t");
        // The first URL= line decides, so a rejected link there gives empty even when a later line
        // holds a good one.
        if (begin == std::string::npos || !startsWithNoCase(line.substr(begin), "url="))
            continue;
        std::string url = line.substr(begin + 4);
        // Drops the CR of a CRLF line end, so "URL=x\r\n" gives "x".
        while (!url.empty() && (url.back() == '\r' || url.back() == ' ' || url.back() == '\t'))
            url.pop_back();
        url.erase(0, url.find_first_not_of(" \t"));
        if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://"))
            return {};
        // Any space, control byte or DEL rejects the link; bytes above 0x7F pass.
        for (unsigned char c : url)
            if (c <= ' ' || c == 0x7F)
                return {};
        return url;
    }
    return {};
}

bool openLinkFile(const char* dataFolder)
{
    std::ifstream file(std::string(dataFolder ? dataFolder : ".") + "/qvt.url", std::ios::binary);
    if (!file)
        return false;
    // At most 64 KiB is read, and the string is cut to what actually arrived.
    std::string text(64 * 1024, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(file.gcount()));
    const std::string url = linkFromShortcut(text);
    return !url.empty() && platform::openLink(url);
}

void openDataLinkFile()
{
    if (sResource* resources = sResource::sInstance)
        openLinkFile(resources->mRootDirectory.c_str());
}
