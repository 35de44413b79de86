#pragma once
// The score screen's link: "qvt.url" in the data folder, an internet shortcut whose "URL=" line
// names the page. Only an http or https link is ever opened.
#include <string>

// The link of the first "URL=" line, trimmed; empty when there is none or it is not a plain
// http(s) link (no spaces or control characters).
std::string linkFromShortcut(const std::string& text);

// Reads "<dataFolder>/qvt.url" and opens its link; false when there is nothing to open.
bool openLinkFile(const char* dataFolder);
// The data folder's link file, opened; for the screens' link areas.
void openDataLinkFile();
