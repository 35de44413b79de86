/*
 * Prepares GLSL text for the device. The loader reads a main source and its includes from the
 * content root, blanks comments, drops #version and splices each include once. #line directives
 * number the files in their order in GlslSource::files, so compiler messages point back to a file
 * and line. Scanners then read the flattened text: plain uniform declarations with their spans,
 * `layout(location = n) in` inputs, all identifiers, and a rewrite of array indexing into calls.
 * Identifiers always match whole, never as part of a longer word.
 */
#include "tools/glsl_source.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Includes nested more than 16 levels below the main source fail.
constexpr u32 kMaxIncludeDepth = 16;

bool identStart(char c) { return std::isalpha(u8(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(u8(c)) || c == '_'; }

// Comments become spaces; line breaks stay so that line numbers hold.
std::string blankComments(const std::string& in)
{
    std::string out = in;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '/' && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i)
                out[i] = ' ';
        } else if (out[i] == '/' && out[i + 1] == '*') {
            // A block comment without an end is blanked to the end of the text. Line breaks inside
            // a block are kept so that later lines keep their numbers.
            size_t j = i;
            for (; j < out.size() && !(out[j] == '*' && j + 1 < out.size() && out[j + 1] == '/'); ++j)
                if (out[j] != '\n')
                    out[j] = ' ';
            for (size_t k = j; k < j + 2 && k < out.size(); ++k)
                out[k] = ' ';
            // i lands on the closing '/', and the loop's ++i resumes after it.
            i = j + 1;
        }
    }
    return out;
}

// The directive of a line ("include", "version", ...) and what follows it, or false.
bool directive(const std::string& line, std::string& name, std::string& rest)
{
    // Blanks are allowed before '#' and between '#' and the name, so "  #  include" gives
    // "include". `rest` keeps everything after the name, leading spaces included.
    size_t i = line.find_first_not_of(" \t\r");
    if (i == std::string::npos || line[i] != '#')
        return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos)
        return false;
    size_t end = i;
    while (end < line.size() && identChar(line[end]))
        ++end;
    name = line.substr(i, end - i);
    rest = line.substr(end);
    return true;
}

// Output and error are held by reference. mIncluded is shared by the whole recursion, so each
// normalised include path is spliced at most once.
class Loader {
public:
    Loader(const std::string& root, GlslSource& out, std::string& error) : mRoot(root), mOut(out), mError(error) {}

    // Appends file `path`, relative to the root, to `text` after a #line naming its file number.
    // Returns false with mError set at the first problem.
    bool load(const std::string& path, u32 depth, std::string& text)
    {
        if (depth > kMaxIncludeDepth)
            return fail("includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " at " + path);
        std::ifstream in(fs::path(mRoot) / path, std::ios::binary);
        if (!in)
            return fail("cannot read " + path);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        mOut.files.push_back(path);
        // File numbers count from 1 in order of first reading: the main file is 1 and its first
        // include 2.
        const u32 number = u32(mOut.files.size());
        const std::string body = blankComments(raw);
        text += "#line 1 " + std::to_string(number) + "\n";
        u32 line = 0;
        bool first = true;
        // `at <= size` also handles a last line without a line break. Each ordinary line yields
        // one output line, so numbering stays aligned.
        for (size_t at = 0; at <= body.size();) {
            size_t end = body.find('\n', at);
            if (end == std::string::npos)
                end = body.size();
            const std::string current = body.substr(at, end - at);
            at = end + 1;
            ++line;
            std::string name, rest;
            const bool isDirective = directive(current, name, rest);
            const bool blank = current.find_first_not_of(" \t\r") == std::string::npos;
            // #version is accepted only before any non-blank line of the main file and must
            // mention 450. It becomes an empty line.
            if (isDirective && name == "version") {
                if (!first || depth > 0)
                    return fail(path + ":" + std::to_string(line) + ": #version only begins the main source");
                if (rest.find("450") == std::string::npos)
                    return fail(path + ":" + std::to_string(line) + ": sources are GLSL 4.50");
                text += "\n";
                first = false;
                continue;
            }
            // Blank lines, including lines that held only comments, do not count, so #version may
            // follow them.
            if (!blank)
                first = false;
            if (isDirective && name == "include") {
                // The path lies between the first and last quote, so `"a.glsl"` gives a.glsl. With
                // only one quote, open equals close and the line is refused.
                const size_t open = rest.find('"'), close = rest.rfind('"');
                if (open == std::string::npos || close == open)
                    return fail(path + ":" + std::to_string(line) + ": expected #include \"path\"");
                const std::string included = rest.substr(open + 1, close - open - 1);
                // Normalising makes "dir/../a.glsl" and "a.glsl" one key. A repeated include
                // becomes an empty line.
                if (mIncluded.insert(fs::path(included).lexically_normal().generic_string()).second) {
                    if (!load(included, depth + 1, text))
                        return false;
                    // After the include, numbering returns to this file at the line after the
                    // directive.
                    text += "#line " + std::to_string(line + 1) + " " + std::to_string(number) + "\n";
                } else {
                    text += "\n";
                }
                continue;
            }
            // Trailing blanks and carriage returns are trimmed from every kept line.
            text += current.substr(0, current.find_last_not_of(" \t\r") + 1);
            text += "\n";
        }
        return true;
    }

private:
    bool fail(const std::string& why)
    {
        mError = why;
        return false;
    }

    std::string mRoot;
    GlslSource& mOut;
    std::string& mError;
    std::set<std::string> mIncluded;
};

// The identifier starting at `at`, or empty.
std::string identifierAt(const std::string& text, size_t at)
{
    // Also empty when `at` is inside a longer identifier, so "myuniform" never matches at its
    // "uniform" part.
    if (at >= text.size() || !identStart(text[at]) || (at > 0 && identChar(text[at - 1])))
        return "";
    size_t end = at;
    while (end < text.size() && identChar(text[end]))
        ++end;
    return text.substr(at, end - at);
}

size_t skipSpace(const std::string& text, size_t at)
{
    while (at < text.size() && std::isspace(u8(text[at])))
        ++at;
    return at;
}

} // namespace

bool glslLoadSource(const std::string& contentRoot, const std::string& path, GlslSource& out, std::string& error)
{
    out = GlslSource();
    Loader loader(contentRoot, out, error);
    return loader.load(path, 0, out.text);
}

bool glslFindUniforms(const std::string& text, std::vector<GlslUniform>& out, std::string& error)
{
    out.clear();
    for (size_t at = 0; at < text.size(); ++at) {
        if (identifierAt(text, at) != "uniform")
            continue;
        // What stands before it on the statement: only a layout would, and the compiler owns those.
        size_t back = at;
        // Walking back to the previous ';', brace or line break finds whatever precedes `uniform`
        // in the statement. Only blanks may stand there.
        while (back > 0 && text[back - 1] != ';' && text[back - 1] != '}' && text[back - 1] != '{' &&
               text[back - 1] != '\n')
            --back;
        if (text.substr(back, at - back).find_first_not_of(" \t\r") != std::string::npos) {
            error = "write parameters as `uniform <type> <name>;` without qualifiers: the compiler places them";
            return false;
        }
        GlslUniform u;
        // begin is that statement start and end lies just past the ';', giving the whole
        // declaration's span.
        u.begin = back;
        // 7 is the length of "uniform".
        size_t p = skipSpace(text, at + 7);
        u.type = identifierAt(text, p);
        p = skipSpace(text, p + u.type.size());
        u.name = identifierAt(text, p);
        // A block such as `uniform Name {` has no identifier after its type, so it is refused
        // here.
        if (u.type.empty() || u.name.empty()) {
            error = "uniform blocks belong to the device; declare parameters as `uniform <type> <name>;`";
            return false;
        }
        p = skipSpace(text, p + u.name.size());
        if (p < text.size() && text[p] == '[') {
            size_t close = text.find(']', p);
            std::string count = close == std::string::npos ? "" : text.substr(p + 1, close - p - 1);
            count.erase(0, count.find_first_not_of(" \t"));
            count.erase(count.find_last_not_of(" \t") + 1);
            // The size must be a literal of one to three digits and not zero. [4] gives 4, while
            // [N], [0] or a missing ']' are refused.
            if (count.empty() || count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(count) == 0) {
                error = "parameter " + u.name + " needs a constant array size";
                return false;
            }
            u.arraySize = u32(std::stoul(count));
            p = skipSpace(text, close + 1);
        }
        if (p >= text.size() || text[p] != ';') {
            error = "declare one parameter per statement: uniform " + u.type + " " + u.name + ";";
            return false;
        }
        u.end = p + 1;
        out.push_back(u);
        // Scanning resumes at the ';', and the loop's ++at moves past it.
        at = p;
    }
    return true;
}

std::vector<GlslInput> glslFindInputs(const std::string& text)
{
    std::vector<GlslInput> out;
    for (size_t at = 0; at < text.size(); ++at) {
        if (identifierAt(text, at) != "layout")
            continue;
        size_t p = skipSpace(text, at + 6);
        if (p >= text.size() || text[p] != '(')
            continue;
        const size_t close = text.find(')', p);
        if (close == std::string::npos)
            break;
        const std::string inside = text.substr(p + 1, close - p - 1);
        const size_t key = inside.find("location");
        const size_t equals = inside.find('=', key == std::string::npos ? 0 : key);
        p = skipSpace(text, close + 1);
        // Layouts without location and '=', or not followed by `in`, are skipped silently. An
        // unclosed '(' ends the whole scan.
        if (key == std::string::npos || equals == std::string::npos || identifierAt(text, p) != "in")
            continue;
        p = skipSpace(text, p + 2);
        const std::string type = identifierAt(text, p);
        p = skipSpace(text, p + type.size());
        const std::string name = identifierAt(text, p);
        const std::string digits = inside.substr(equals + 1);
        const size_t first = digits.find_first_of("0123456789");
        if (type.empty() || name.empty() || first == std::string::npos)
            continue;
        // Up to two digits are read from the first digit after '=', so "location = 12" gives 12.
        out.push_back({u32(std::stoul(digits.substr(first, 2))), name});
    }
    return out;
}

std::set<std::string> glslIdentifiers(const std::string& text)
{
    std::set<std::string> out;
    // Each maximal identifier is collected once, keywords and type names included. The 'e' of 1e5
    // is not one, because it follows an identifier character.
    for (size_t at = 0; at < text.size();) {
        std::string id = identifierAt(text, at);
        if (id.empty()) {
            ++at;
            continue;
        }
        at += id.size();
        out.insert(std::move(id));
    }
    return out;
}

bool glslRewriteIndexing(std::string& text, const std::string& name, const std::string& function, std::string& error)
{
    // Turns every `name[expr]` into `function(expr)`, pairing nested brackets. With function f,
    // `w[i[0]]` becomes `f(i[0])`. Any use of the name without an index fails.
    for (size_t at = 0; at < text.size(); ++at) {
        if (identifierAt(text, at) != name)
            continue;
        size_t open = skipSpace(text, at + name.size());
        if (open >= text.size() || text[open] != '[') {
            error = "the array parameter " + name + " is used without an index";
            return false;
        }
        int depth = 0;
        size_t close = open;
        for (; close < text.size(); ++close) {
            if (text[close] == '[')
                ++depth;
            else if (text[close] == ']' && --depth == 0)
                break;
        }
        if (close >= text.size()) {
            error = "an index of " + name + " does not close";
            return false;
        }
        // The closing bracket is replaced first, so its position is not shifted by the replacement
        // at the front.
        text[close] = ')';
        text.replace(at, open + 1 - at, function + "(");
        // Scanning continues inside the index, so uses of the name there are rewritten too.
        at += function.size();
    }
    return true;
}
