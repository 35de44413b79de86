// The link file: only a plain http or https link of its "URL=" line is taken.
#include "app/link_file.h"

#include <gtest/gtest.h>

namespace {

// Each case is a shortcut text and the link expected from it, empty when none is taken. The third
// case shows that the first URL= line wins and that case is ignored in the prefix.
TEST(LinkFile, OnlyAPlainWebLinkIsTaken)
{
    struct Case {
        const char* text;
        const char* link;
    } cases[] = {
        {"[InternetShortcut]\r\nURL=https://example.org/page\r\n", "https://example.org/page"},
        {"[InternetShortcut]\nurl=  http://example.org/a?b=c  \n", "http://example.org/a?b=c"},
        {"IconIndex=0\nURL=HTTPS://EXAMPLE.ORG\nURL=http://second.org\n", "HTTPS://EXAMPLE.ORG"},
        {"[InternetShortcut]\r\n", ""},
        {"URL=file:///etc/passwd\n", ""},
        {"URL=javascript:alert(1)\n", ""},
        {"URL=-oProxyCommand=touch\n", ""},
        {"URL=https://example.org/a b\n", ""},
        {"URL=https://example.org/\x01x\n", ""},
        {"URL=\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linkFromShortcut(c.text), c.link) << c.text;
}

// A folder that does not exist leaves nothing to read, so the call returns false.
TEST(LinkFile, AMissingFileOpensNothing) { EXPECT_FALSE(openLinkFile("/nonexistent/folder")); }

} // namespace
