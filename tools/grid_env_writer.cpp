/*
 * Parses the grid text into an rGridEnvLight::Grid, passes it to setGrid for its own checks, and
 * encodes it into the byte vector. Parser keeps the current statement's words in mWords. statement
 * dispatches on the first word, and lightOf, reals and end walk a shared index i forward through
 * the words, each reading from word i + 1. "size" must come before "fill" and "sample" and may
 * appear only once, because it allocates the samples they write; "origin" and "spacing" may appear
 * anywhere.
 */
#include "tools/grid_env_writer.h"


#include "foundation/memory_stream.h"
#include "model/grid_env_format.h"
#include "model/grid_env_light_data.h"
#include "model/light_falloff.h"
#include "tools/source_text.h"

namespace {

class Parser {
public:
    explicit Parser(rGridEnvLight::Grid& grid) : mGrid(grid) {}

    bool run(const std::string& text, std::string& error)
    {
        // The callback copies each statement's words into mWords so the helpers can index them; a
        // false return carries why back as the error.
        const bool read = sourceStatements(text, error, [&](const std::vector<std::string>& words, std::string& why) {
            mWords = words;
            return statement(why);
        });
        if (!read)
            return false;
        // An empty samples vector means no "size" was given, which also covers empty text.
        if (mGrid.samples.empty()) {
            error = "no \"size\": the grid has no samples";
            return false;
        }
        return true;
    }

private:
    bool statement(std::string& why)
    {
        const std::string& name = mWords[0];
        size_t i = 0;
        if (name == "size") {
            // A second "size" is refused rather than reallocating, which would also wipe samples
            // already written.
            if (!mGrid.samples.empty()) {
                why = "the grid already has its size";
                return false;
            }
            // The product is held in 64 bits and checked only after all three axes. For example,
            // "size 256 256 2" passes each axis but gives 131072.
            u64 count = 1;
            for (u32 axis = 0; axis < 3; ++axis) {
                if (++i >= mWords.size() || !sourceNumber(mWords[i], mGrid.size[axis]) || mGrid.size[axis] < 1 ||
                    mGrid.size[axis] > gel::kMaxAxis) {
                    why = "\"size\" takes three whole numbers from 1 to " + std::to_string(gel::kMaxAxis);
                    return false;
                }
                count *= mGrid.size[axis];
            }
            if (count > gel::kMaxSamples) {
                why = std::to_string(count) + " samples, more than " + std::to_string(gel::kMaxSamples);
                return false;
            }
            // Every sample starts as a default LightHarmonics, which is why samples given nothing
            // are dark.
            mGrid.samples.assign(count, LightHarmonics{});
            return end(i, why);
        }
        if (name == "origin")
            return reals(i, &mGrid.origin.x, 3, why) && end(i, why);
        if (name == "spacing") {
            if (!reals(i, &mGrid.spacing.x, 3, why) || !end(i, why))
                return false;
            // Runs after reals, which has already refused non-finite values, so only zero or
            // negative axes fail here.
            if (!(mGrid.spacing.x > 0 && mGrid.spacing.y > 0 && mGrid.spacing.z > 0)) {
                why = "the spacing must be above 0 along every axis";
                return false;
            }
            return true;
        }
        if (name != "fill" && name != "sample") {
            why = "\"" + name + "\" is not a statement (size, origin, spacing, fill, sample)";
            return false;
        }
        if (mGrid.samples.empty()) {
            why = "give the grid's \"size\" before its samples";
            return false;
        }
        LightHarmonics light;
        if (name == "fill") {
            if (!lightOf(i, light, why))
                return false;
            // Overwrites every sample, including ones set by earlier "sample" statements, so the
            // later statement wins.
            for (LightHarmonics& s : mGrid.samples)
                s = light;
            return true;
        }
        u32 at[3];
        for (u32 axis = 0; axis < 3; ++axis)
            if (++i >= mWords.size() || !sourceNumber(mWords[i], at[axis]) || at[axis] >= mGrid.size[axis]) {
                why = "\"sample\" starts with its grid position, three whole numbers inside the size";
                return false;
            }
        if (!lightOf(i, light, why))
            return false;
        // x varies fastest, then y, then z. For size 2 1 3, "sample 1 0 2" lands at (2*1+0)*2+1 =
        // 5.
        mGrid.samples[(size_t(at[2]) * mGrid.size[1] + at[1]) * mGrid.size[0] + at[0]] = light;
        return true;
    }

    // The light description from word i + 1 to the end of the line.
    bool lightOf(size_t& i, LightHarmonics& out, std::string& why)
    {
        // On entry, i is on the word before the light's kind.
        if (++i >= mWords.size()) {
            why = "a sample's light is \"sky ... ground ...\", \"ambient r g b\" or \"coefficients\" and 27 numbers";
            return false;
        }
        const std::string kind = mWords[i];
        if (kind == "coefficients") {
            f32 values[gel::kSampleFloats];
            // Reads exactly gel::kSampleFloats numbers, and end refuses any extras.
            if (!reals(i, values, gel::kSampleFloats, why) || !end(i, why))
                return false;
            out.addCoefficients(values, {1, 1, 1});
            return true;
        }
        // up defaults to +y when "up" is not given.
        RkVec3 sky, ground, up{0, 1, 0};
        if (kind == "ambient") {
            if (!reals(i, &sky.x, 3, why) || !end(i, why))
                return false;
            // The same colour above and below gives the same light from every side.
            ground = sky;
        } else if (kind == "sky") {
            if (!reals(i, &sky.x, 3, why))
                return false;
            if (++i >= mWords.size() || mWords[i] != "ground") {
                why = "\"sky r g b\" is followed by \"ground r g b\"";
                return false;
            }
            if (!reals(i, &ground.x, 3, why))
                return false;
            // "up" is consumed only when the next word is literally "up"; any other word is
            // reported by end as left over.
            if (i + 1 < mWords.size() && mWords[i + 1] == "up") {
                ++i;
                if (!reals(i, &up.x, 3, why))
                    return false;
                // A zero vector is refused before rkLightDirection turns it into a direction.
                if (!(rkLength(up) > 0.0f)) {
                    why = "\"up\" needs a direction, not 0 0 0";
                    return false;
                }
            }
            if (!end(i, why))
                return false;
        } else {
            why = "\"" + kind + "\" is not a sample's light (sky, ambient, coefficients)";
            return false;
        }
        out.addSkyAndGround(rkLightDirection(up), sky, ground);
        return true;
    }

    bool reals(size_t& i, f32* out, u32 count, std::string& why)
    {
        // The keyword at i is captured before i moves, so the message names it, as in "ambient"
        // takes 3 numbers.
        const std::string& name = mWords[i];
        for (u32 c = 0; c < count; ++c)
            if (++i >= mWords.size() || !sourceNumber(mWords[i], out[c]) || !std::isfinite(out[c])) {
                why = "\"" + name + "\" takes " + std::to_string(count) + " numbers";
                return false;
            }
        return true;
    }

    // i is the last word consumed, and the statement must end exactly there.
    bool end(size_t i, std::string& why)
    {
        if (i + 1 == mWords.size())
            return true;
        why = "\"" + mWords[i + 1] + "\" is left over at the end of the line";
        return false;
    }

    rGridEnvLight::Grid& mGrid;
    std::vector<std::string> mWords;
};

} // namespace

// out is assigned only after parsing, setGrid and encoding have all succeeded; on any failure it
// is left unchanged.
bool buildGridEnvLight(const std::string& text, std::vector<u8>& out, std::string& error)
{
    rGridEnvLight::Grid grid;
    if (!Parser(grid).run(text, error))
        return false;
    rGridEnvLight data;
    if (!data.setGrid(std::move(grid))) {
        error = data.lastError();
        return false;
    }
    RkMemoryStream stream;
    if (!data.encode(stream)) {
        error = "the grid could not be written";
        return false;
    }
    out.assign(stream.data(), stream.data() + stream.getSize());
    return true;
}
