/*
 * Parses a technique description line by line into TechniqueSource records, with out.back() always
 * being the technique that statements apply to. Technique names, switch names and value names are
 * compared case-insensitively through `lower`. finish checks that the previous technique got a
 * pass, both when a new technique starts and at the end. The first error stops parsing with a
 * message that carries a line number.
 */
#include "tools/technique_source.h"

#include <set>
#include <sstream>

#include "foundation/ascii_text.h"
#include "render/shaders/bfx_format.h"
#include "render/shaders/shader_types.h"
#include "tools/source_text.h"

namespace {

// Enough for every combination the content needs; each one may cost a compile.
constexpr u32 kMaxVariations = 4096;

// Lower-cases ASCII so that Foo and foo count as the same name.
std::string lower(std::string text)
{
    for (char& c : text)
        c = rkAsciiLower(c);
    return text;
}

} // namespace

u32 TechniqueSource::variationCount() const
{
    // Product of the value counts, 1 with no switches: switches of 2 and 3 values give 6.
    u32 count = 1;
    for (const TechniqueSourceSwitch& s : switches)
        count *= u32(s.values.size());
    return count;
}

bool isGlslIdentifier(const std::string& text)
{
    // Bounded by bfx::kMaxName; a leading digit is rejected, and only ASCII letters, digits and
    // underscores pass.
    if (text.empty() || text.size() > bfx::kMaxName || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool parseTechniqueSource(const std::string& text, std::vector<TechniqueSource>& out, std::string& error)
{
    out.clear();
    std::istringstream in(text);
    std::string line;
    u32 number = 0;
    std::set<std::string> techniqueNames;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    // Reports the technique's own line rather than the current one.
    auto finish = [&]() {
        if (out.empty())
            return true;
        TechniqueSource& t = out.back();
        if (t.passes.empty()) {
            error = "line " + std::to_string(t.line) + ": technique " + t.name + " has no pass";
            return false;
        }
        return true;
    };
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> w = sourceWords(line);
        // Lines without words are skipped but still counted, so errors name the right line.
        if (w.empty())
            continue;
        const std::string& keyword = w[0];
        if (keyword == "technique") {
            if (!finish())
                return false;
            if (w.size() != 2 || !isGlslIdentifier(w[1]))
                return fail("expected technique <name>");
            // Duplicates are caught case-insensitively: Foo after foo fails.
            if (!techniqueNames.insert(lower(w[1])).second)
                return fail("technique " + w[1] + " is described twice");
            out.push_back({w[1], number, {}, {}});
            continue;
        }
        if (out.empty())
            return fail("expected technique <name> before " + keyword);
        TechniqueSource& t = out.back();
        if (keyword == "switch") {
            if (!t.passes.empty())
                return fail("switches come before the passes");
            if (w.size() < 3)
                return fail("expected switch <name> <value> ...");
            if (t.switches.size() == bfx::kMaxSwitches)
                return fail("a technique has at most " + std::to_string(bfx::kMaxSwitches) + " switches");
            // w holds the keyword and the switch name before the values, hence the minus 2.
            if (w.size() - 2 > 255)
                return fail("a switch has at most 255 values");
            TechniqueSourceSwitch s{w[1], {w.begin() + 2, w.end()}};
            // Every word but the keyword is checked, the switch name and its values alike.
            for (const std::string& name : w)
                if (&name != &w[0] && !isGlslIdentifier(name))
                    return fail(name + " is not a name");
            for (const TechniqueSourceSwitch& other : t.switches)
                if (lower(other.name) == lower(s.name))
                    return fail("switch " + s.name + " appears twice");
            // Gathers every earlier value of the technique, so a value repeated within this switch
            // or across switches fails.
            std::set<std::string> seen;
            for (const TechniqueSourceSwitch& other : t.switches)
                for (const std::string& v : other.values)
                    seen.insert(lower(v));
            for (const std::string& v : s.values)
                if (!seen.insert(lower(v)).second)
                    return fail("the value name " + v + " is used twice in technique " + t.name);
            t.switches.push_back(std::move(s));
            // Checked after each switch; a product at most 4096 times at most 255 values still
            // fits in u32.
            if (t.variationCount() > kMaxVariations)
                return fail("more than " + std::to_string(kMaxVariations) + " variations");
            continue;
        }
        if (keyword == "pass") {
            if (w.size() != 1)
                return fail("expected pass alone on its line");
            if (t.passes.size() == bfx::kMaxPasses)
                return fail("a technique has at most " + std::to_string(bfx::kMaxPasses) + " passes");
            // Both stages start empty; vertex and pixel lines fill them.
            t.passes.push_back({"", "", number});
            continue;
        }
        if (keyword == "vertex" || keyword == "pixel") {
            if (t.passes.empty())
                return fail(keyword + " outside a pass");
            if (w.size() != 2)
                return fail("expected " + keyword + " <source path>");
            std::string& slot = keyword == "vertex" ? t.passes.back().vertex : t.passes.back().pixel;
            // Each stage may be set once per pass.
            if (!slot.empty())
                return fail("the pass already has a " + keyword + " shader");
            slot = w[1];
            continue;
        }
        return fail("unknown statement " + keyword);
    }
    if (!finish())
        return false;
    // Text without any technique is an error, even if it has no statements at all.
    if (out.empty()) {
        error = "no technique described";
        return false;
    }
    return true;
}
