#pragma once
// Writes the engine's XML text byte for byte the same on every machine: tab indentation, CR LF
// line ends, self-closing empty elements, and the engine's escaping.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/types.h"

class RkStream;

class RkXmlWriter {
public:
    explicit RkXmlWriter(RkStream& out) : mOut(out) {}
    ~RkXmlWriter() { finish(); }

    void declaration();
    void beginElement(std::string_view name);
    void attribute(std::string_view name, std::string_view value);
    void endElement();
    // Closes what is open and hands the rest to the stream. False when the stream took less
    // than it was given at any point.
    bool finish();

    // The escaped form of a name or value.
    static void escape(std::string_view text, std::string& out);

private:
    struct Open {
        std::string name;
        bool hasChildren = false;
        bool tagOpen = true;
    };

    void put(std::string_view text);
    void lineEnd();
    void flushIfFull();

    RkStream& mOut;
    std::string mBuffer;
    std::vector<Open> mOpen;
    bool mFailed = false;
};
