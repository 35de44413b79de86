/*
 * Builds XML text in a buffer and hands it to the stream in chunks. A stack of open elements
 * tracks, for each one, whether its start tag still lacks its '>' and whether it has children. The
 * parent's tag is closed only when a child begins, so an element with no children can end as "/>".
 * finish closes what is open, writes the remainder and flushes; the destructor calls it too.
 */
#include "foundation/xml_writer.h"

#include "foundation/stream.h"

namespace {
constexpr size_t kFlushThreshold = 3500; // of a 4096-byte buffer
}

void RkXmlWriter::escape(std::string_view text, std::string& out)
{
    static const char kHex[] = "0123456789abcdef";
    for (char ch : text) {
        // Taken as unsigned so UTF-8 bytes of 0x80 and above pass through unchanged instead of
        // being treated as negative controls.
        u8 c = u8(ch);
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\t':
        case '\n':
        case '\r': out += char(c); break;
        default:
            // Other control bytes become hex references, e.g. 0x1B gives "&#x01b;" and 0x07 gives
            // "&#x07;".
            if (c < 0x20) {
                out += "&#x0";
                if (c >= 0x10)
                    out += '1';
                out += kHex[c & 0xF];
                out += ';';
            } else {
                out += char(c);
            }
        }
    }
}

void RkXmlWriter::put(std::string_view text)
{
    mBuffer.append(text);
    flushIfFull();
}

void RkXmlWriter::lineEnd() { put("\r\n"); }

void RkXmlWriter::flushIfFull()
{
    if (mBuffer.size() < kFlushThreshold)
        return;
    // A short write is only remembered; the buffer is cleared anyway and finish reports the
    // failure.
    if (mOut.write(mBuffer.data(), mBuffer.size()) != mBuffer.size())
        mFailed = true;
    mBuffer.clear();
}

void RkXmlWriter::declaration()
{
    put("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    lineEnd();
}

void RkXmlWriter::beginElement(std::string_view name)
{
    if (!mOpen.empty()) {
        Open& parent = mOpen.back();
        // Attributes must come before any child, since the '>' is written here.
        if (parent.tagOpen) {
            put(">");
            lineEnd();
            parent.tagOpen = false;
        }
        parent.hasChildren = true;
    }
    // Indent is one tab per open ancestor.
    std::string text(mOpen.size(), '\t');
    text += '<';
    escape(name, text);
    put(text);
    mOpen.push_back({std::string(name)});
}

void RkXmlWriter::attribute(std::string_view name, std::string_view value)
{
    std::string text = " ";
    escape(name, text);
    text += "=\"";
    escape(value, text);
    text += '"';
    put(text);
}

void RkXmlWriter::endElement()
{
    if (mOpen.empty())
        return;
    Open element = std::move(mOpen.back());
    mOpen.pop_back();
    // E.g. a holding b gives "<a>", "\t<b/>", "</a>", each on its own CR LF line.
    if (element.hasChildren) {
        std::string text(mOpen.size(), '\t');
        text += "</";
        escape(element.name, text);
        text += '>';
        put(text);
    } else if (element.tagOpen) {
        put("/>");
    }
    lineEnd();
}

// A second call finds nothing open and nothing buffered, but still flushes the stream.
bool RkXmlWriter::finish()
{
    while (!mOpen.empty())
        endElement();
    if (!mBuffer.empty()) {
        if (mOut.write(mBuffer.data(), mBuffer.size()) != mBuffer.size())
            mFailed = true;
        mBuffer.clear();
    }
    mOut.flush();
    return !mFailed;
}
