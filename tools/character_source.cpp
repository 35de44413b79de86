/*
 * Parses character source text into a CharacterDescription, checking each statement's words
 * against fixed vocabularies and ranges and writing values straight into the output. The handler
 * given to sourceStatements receives one statement's words and a reason string it fills when it
 * returns false. The output starts from defaults, a later statement with the same key overwrites
 * an earlier one, and pieces accumulate in order. The eight-piece limit is enforced only once all
 * statements are read.
 */
#include "tools/character_source.h"

#include <algorithm>

#include "tools/source_text.h"

namespace {

// Vocabularies for hair style, piece kind and piece material; matching is exact and
// case-sensitive.
const char* const kHairStyles[] = {"bald", "short", "bob", "long", "ponytail", "bun"};
const char* const kPieceKinds[] = {"shirt", "jacket", "trousers", "shorts", "skirt", "boots", "shoes"};
const char* const kMaterials[] = {"cotton", "denim", "knit", "leather", "silk", "wool", "canvas"};

template <size_t N> bool oneOf(const std::string& word, const char* const (&names)[N])
{
    return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

// Writes out only when the word parses and lies within [low, high] inclusive; the negated test
// also rejects NaN, since every comparison with NaN is false.
bool number(const std::string& word, f32 low, f32 high, f32& out)
{
    f32 v;
    if (!sourceNumber(word, v) || !(v >= low && v <= high))
        return false;
    out = v;
    return true;
}

// Reads three components from w[at] on, each from 0 to 1; if one fails, the earlier ones have
// already been written to out.
bool color(const std::vector<std::string>& w, size_t at, RkVec3& out)
{
    if (w.size() < at + 3)
        return false;
    for (int c = 0; c < 3; ++c)
        if (!number(w[at + size_t(c)], 0, 1, out[c]))
            return false;
    return true;
}

} // namespace

bool parseCharacterSource(const std::string& text, CharacterDescription& out, std::string& error)
{
    // Reset first, so fields no statement mentions keep their defaults and nothing carries over
    // from a previous call.
    out = CharacterDescription{};
    const bool read = sourceStatements(text, error, [&](const std::vector<std::string>& w, std::string& why) {
        // Stores the reason in the handler's why and yields the false the handler then returns.
        auto bad = [&](const std::string& reason) {
            why = reason;
            return false;
        };
        const std::string& key = w[0];
        struct Scale {
            const char* name;
            f32* value;
            f32 low, high;
        };
        // Each scale points into out with an inclusive range, so a match writes the value
        // directly.
        const Scale scales[] = {{"height", &out.height, 1.2f, 2.2f}, {"build", &out.build, 0.7f, 1.4f},
                                {"shoulders", &out.shoulders, 0.8f, 1.2f}, {"hips", &out.hips, 0.8f, 1.2f},
                                {"head", &out.head, 0.8f, 1.2f},       {"legs", &out.legs, 0.8f, 1.2f},
                                {"arms", &out.arms, 0.8f, 1.2f},       {"detail", &out.detail, 0.003f, 0.02f}};
        const Scale* scale = nullptr;
        for (const Scale& s : scales)
            if (key == s.name)
                scale = &s;
        if (scale) {
            if (w.size() != 2 || !number(w[1], scale->low, scale->high, *scale->value))
                return bad(key + " takes one number from " + std::to_string(scale->low) + " to " +
                           std::to_string(scale->high));
        } else if (key == "figure") {
            if (w.size() != 2 || (w[1] != "female" && w[1] != "male"))
                return bad("figure is female or male");
            out.female = w[1] == "female";
        } else if (key == "skin" || key == "eyes" || key == "lips") {
            RkVec3& c = key == "skin" ? out.skin : key == "eyes" ? out.eyes : out.lips;
            if (w.size() != 4 || !color(w, 1, c))
                return bad(key + " takes a colour: three numbers from 0 to 1");
        } else if (key == "hair") {
            // Exactly five words: the key, a style and three colour numbers.
            if (w.size() != 5 || !oneOf(w[1], kHairStyles) || !color(w, 2, out.hairColor))
                return bad("hair takes a style (bald, short, bob, long, ponytail, bun) and a colour");
            out.hairStyle = w[1];
        } else if (key == "piece") {
            CharacterPiece p;
            // At least six words: key, kind, material and three colour numbers; any further words
            // are settings.
            if (w.size() < 6 || !oneOf(w[1], kPieceKinds) || !oneOf(w[2], kMaterials) || !color(w, 3, p.color))
                return bad("piece takes a kind (shirt, jacket, trousers, shorts, skirt, boots, shoes), a material "
                           "(cotton, denim, knit, leather, silk, wool, canvas) and a colour");
            p.kind = w[1];
            p.material = w[2];
            // Kind defaults are set before the settings are read, so an explicit setting overrides
            // them.
            if (p.kind == "shorts")
                p.length = 0.35f;
            if (p.kind == "skirt")
                p.length = 0.45f;
            if (p.kind == "boots")
                p.length = 0.35f;
            if (p.kind == "jacket") {
                p.sleeves = 0.97f;
                p.hem = 0.3f;
            }
            // w.size() is at least 6 here, so the subtraction cannot wrap; an odd count leaves a
            // name without its number.
            if ((w.size() - 6) % 2)
                return bad("piece settings come as pairs of a name and a number");
            for (size_t i = 6; i + 1 < w.size(); i += 2) {
                struct Setting {
                    const char* name;
                    f32* value;
                    f32 low, high;
                };
                const Setting settings[] = {{"sleeves", &p.sleeves, 0, 1}, {"hem", &p.hem, 0, 1},
                                            {"neck", &p.neck, 0.6f, 1}, {"waist", &p.waist, 0.3f, 0.8f},
                                            {"length", &p.length, 0.05f, 1}, {"flare", &p.flare, 1, 3}};
                const Setting* s = nullptr;
                for (const Setting& candidate : settings)
                    if (w[i] == candidate.name)
                        s = &candidate;
                // The first bad setting rejects the whole statement and the piece is not added; a
                // repeated setting keeps its last value.
                if (!s || !number(w[i + 1], s->low, s->high, *s->value))
                    return bad("unknown piece setting or value out of range: " + w[i] + " " + w[i + 1]);
            }
            out.pieces.push_back(p);
        } else {
            return bad("unknown statement " + key);
        }
        return true;
    });
    if (!read)
        return false;
    // On this failure out still holds everything parsed, including all the pieces.
    if (out.pieces.size() > 8) {
        error = "more than 8 pieces of clothing";
        return false;
    }
    return true;
}
