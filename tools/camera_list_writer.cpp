/*
 * Turns camera-list text into the bytes of an encoded rCameraList. Parser::run reads the text one
 * line at a time and hands each statement to statementCut or statementKey, which fill a list of
 * SourceCut records; every key is added to the cut pushed last. buildCameraList then bakes each
 * non-empty SourceCut into an rCameraList::Cut at the same index, hands the cuts to the list and
 * encodes it into a memory stream. Parse errors start with "line N: "; bake errors name the cut
 * and the line of its cut statement; `out` is written only on success.
 */
#include "tools/camera_list_writer.h"

#include <sstream>

#include "foundation/memory_stream.h"
#include "render/camera_cut_bake.h"
#include "render/camera_list_format.h"
#include "tools/source_text.h"

namespace {

// One cut as parsed. `line` is the line of its cut or empty statement, used in bake errors;
// `fovType` is 1 for "horizontal" and 0 otherwise; `empty` cuts never hold keys.
struct SourceCut {
    std::string name;
    u32 line = 0;
    bool empty = false;
    u32 fovType = 0;
    std::vector<CameraCutKey> keys;
};

class Parser {
public:
    bool run(const std::string& text, std::vector<SourceCut>& cuts, std::string& error)
    {
        std::istringstream in(text);
        std::string line;
        // The counter goes up on every line read, blank and comment lines included, so reported
        // numbers match the text.
        for (u32 number = 1; std::getline(in, line); ++number) {
            const std::vector<std::string> w = sourceWords(line);
            // A line that yields no words is skipped without touching `mWhere`.
            if (w.empty())
                continue;
            // Set before dispatch so that every `fail` on this line carries its number.
            mWhere = "line " + std::to_string(number) + ": ";
            std::string why;
            if (w[0] == "cut" || w[0] == "empty") {
                if (!statementCut(w, number, cuts, why))
                    return fail(why, error);
            } else if (w[0] == "key") {
                // A key must follow a cut statement. A key after "empty" is refused the same way
                // as a key before any cut.
                if (cuts.empty() || cuts.back().empty)
                    return fail("a key belongs to a cut: put \"cut <name>\" before it", error);
                if (!statementKey(w, cuts.back(), why))
                    return fail(why, error);
            } else {
                return fail("\"" + w[0] + "\" is not a statement (cut, key, empty)", error);
            }
        }
        return true;
    }

private:
    // Prefixes the current line to the reason and returns false, so callers can write `return
    // fail(...)`.
    bool fail(const std::string& why, std::string& error)
    {
        error = mWhere + why;
        return false;
    }

    bool statementCut(const std::vector<std::string>& w, u32 number, std::vector<SourceCut>& cuts, std::string& why)
    {
        SourceCut cut;
        cut.line = number;
        if (w[0] == "empty") {
            if (w.size() != 1) {
                why = "\"empty\" takes nothing after it";
                return false;
            }
            cut.empty = true;
        } else {
            // Accepts "cut <name>", "cut <name> horizontal" and "cut <name> vertical"; two words,
            // or three with another third word, fail.
            if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "horizontal" && w[2] != "vertical")) {
                why = "write \"cut <name>\", optionally followed by \"horizontal\"";
                return false;
            }
            cut.name = w[1];
            cut.fovType = w.size() == 3 && w[2] == "horizontal" ? 1 : 0;
        }
        if (cuts.size() == lcm::kMaxCuts) {
            why = "more than " + std::to_string(lcm::kMaxCuts) + " cuts";
            return false;
        }
        cuts.push_back(std::move(cut));
        return true;
    }

    // Expects `w[i]` to be the value's name and reads the next `count` words into
    // `out[0..count-1]`, so `out` must point at `count` consecutive floats. On success `i` is left
    // on the last number read, and the caller's `++i` moves on to the next name. On failure `name`
    // still names the value in the message.
    bool reals(const std::vector<std::string>& w, size_t& i, f32* out, u32 count, std::string& why)
    {
        const std::string& name = w[i];
        for (u32 c = 0; c < count; ++c)
            if (++i >= w.size() || !sourceNumber(w[i], out[c])) {
                why = "\"" + name + "\" takes " + std::to_string(count) + (count == 1 ? " number" : " numbers");
                return false;
            }
        return true;
    }

    bool statementKey(const std::vector<std::string>& w, SourceCut& cut, std::string& why)
    {
        // Each key starts as a copy of the cut's previous key, so any value it leaves out carries
        // over. The first key starts from a default CameraCutKey.
        CameraCutKey key = cut.keys.empty() ? CameraCutKey{} : cut.keys.back();
        // The frame is always overwritten. Frames are not checked for order here; baking reports a
        // frame that does not come after the one before.
        if (w.size() < 2 || !sourceNumber(w[1], key.frame)) {
            why = "a key starts with its frame, a whole number";
            return false;
        }
        // These flags matter only for the first key of a cut.
        bool position = false, target = false;
        for (size_t i = 2; i < w.size(); ++i) {
            const std::string& name = w[i];
            bool ok = true;
            if (name == "position") {
                ok = reals(w, i, &key.position.x, 3, why);
                position = true;
            } else if (name == "target") {
                ok = reals(w, i, &key.target.x, 3, why);
                target = true;
            } else if (name == "roll") {
                ok = reals(w, i, &key.roll, 1, why);
            } else if (name == "fov") {
                ok = reals(w, i, &key.fov, 1, why);
            } else if (name == "ease") {
                // `++i` takes the ease name as the next word; a missing word fails the same way as
                // an unknown name.
                ok = ++i < w.size() && rkCameraEaseFromName(w[i].c_str(), key.ease);
                if (!ok)
                    why = "\"ease\" takes linear, in, out, inout or step";
            } else {
                why = "\"" + name + "\" is not a key value (position, target, roll, fov, ease)";
                ok = false;
            }
            if (!ok)
                return false;
        }
        // Checked only after every value on the line has been read, so a bad value is reported
        // before a missing point.
        if (cut.keys.empty() && !(position && target)) {
            why = "the first key of a cut needs a position and a target";
            return false;
        }
        cut.keys.push_back(key);
        return true;
    }

    std::string mWhere;
};

} // namespace

// Parses, then bakes, then encodes. The first failure returns false with its message and leaves
// `out` untouched.
bool buildCameraList(const std::string& text, std::vector<u8>& out, std::string& error)
{
    std::vector<SourceCut> sources;
    if (!Parser().run(text, sources, error))
        return false;
    // Sized to match `sources`, so cut c bakes into slot c. Empty cuts keep a default Cut with no
    // frames.
    std::vector<rCameraList::Cut> cuts(sources.size());
    for (size_t c = 0; c < sources.size(); ++c) {
        const SourceCut& source = sources[c];
        if (source.empty)
            continue;
        std::string why;
        if (!rkBakeCameraCut(source.keys, source.fovType, cuts[c], why)) {
            error = "cut " + source.name + " (line " + std::to_string(source.line) + "): " + why;
            return false;
        }
    }
    rCameraList list;
    if (!list.setCuts(std::move(cuts))) {
        error = list.lastError();
        return false;
    }
    RkMemoryStream stream;
    if (!list.encode(stream)) {
        error = "the camera list is too large for its offsets";
        return false;
    }
    // Copies the encoded bytes out of the stream.
    out.assign(stream.data(), stream.data() + stream.getSize());
    return true;
}
