/*
 * Turns a sprite animation source into an animation file plus a texture. parseSpriteAnimSource
 * hands each statement, through sourceStatements, to a lambda that fills a local SpriteAnimSource,
 * and it requires a texture path. buildSpriteAnim takes the parsed source and the folder of its
 * pictures. It decodes each named picture once and collects each distinct cut, keyed by picture
 * name and crop rectangle. It packs the cuts into one padded atlas and writes every piece with its
 * atlas position, size, place and scale. It then encodes a mip chain of the atlas into the
 * texture.
 */
#include "tools/sprite_anim_writer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "resource/resource_system.h"
#include "tools/source_text.h"
#include "tools/sprite_atlas.h"
#include "tools/texture_encode.h"
#include "tools/texture_writer.h"

namespace {

constexpr u32 kPadding = 8; // texels around each piece: one still at the fourth mip level
// The atlas side limit is one more than the largest coordinate a piece may take.
constexpr u32 kMaxSide = anm::kMaxCoordinate + 1;

// A scale is stored in 1/256 units, rounded to the nearest unit. For example, 2.5 becomes 640, -1
// becomes -256 and 0.5 becomes 128.
bool scaleOf(const std::string& text, s16& out)
{
    f64 value = 0;
    if (!sourceNumber(text, value) || !std::isfinite(value) || value < -128.0 || value >= 128.0)
        return false;
    out = s16(std::lround(value * 256.0));
    return true;
}

bool parsePiece(const std::vector<std::string>& w, SpriteAnimSource::Piece& piece, std::string& error)
{
    if (w.size() < 2) {
        error = "a piece names its picture";
        return false;
    }
    piece.picture = w[1];
    // Each setting is a keyword followed by a fixed count of numbers, and i steps past both.
    for (size_t i = 2; i < w.size();) {
        const std::string& key = w[i];
        // crop takes four numbers, at and scale take two, and any other word gets 0, which marks
        // it as unknown.
        const size_t needs = key == "crop" ? 4 : key == "at" || key == "scale" ? 2 : 0;
        if (needs == 0) {
            error = "unknown piece setting \"" + key + "\"";
            return false;
        }
        // The last value must be a valid index. For "piece a at 1", i is 2 and the size is 4, so 2
        // + 2 >= 4 and the setting is refused.
        if (i + needs >= w.size()) {
            error = "\"" + key + "\" takes " + std::to_string(needs) + " numbers";
            return false;
        }
        if (key == "crop") {
            for (int k = 0; k < 4; ++k)
                if (!sourceNumber(w[i + 1 + k], piece.crop[k])) {
                    error = "crop takes four whole numbers";
                    return false;
                }
            // Only zero sizes are caught here. Bounds against the picture wait for
            // buildSpriteAnim, where the picture's size is known.
            if (piece.crop[2] == 0 || piece.crop[3] == 0) {
                error = "a crop has a width and a height";
                return false;
            }
            piece.cropped = true;
        } else if (key == "at") {
            // The coordinates are unsigned, so only the upper bound needs checking.
            if (!sourceNumber(w[i + 1], piece.x) || !sourceNumber(w[i + 2], piece.y) || piece.x > anm::kMaxCoordinate ||
                piece.y > anm::kMaxCoordinate) {
                error = "a piece lies at 0 to 1023";
                return false;
            }
        } else if (!scaleOf(w[i + 1], piece.scaleX) || !scaleOf(w[i + 2], piece.scaleY)) {
            error = "a scale runs from -128 to 127.99";
            return false;
        }
        i += 1 + needs;
    }
    return true;
}

bool readPicture(const std::string& path, Rgba8Image& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + " cannot be read";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (!decodePicture(bytes, out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

} // namespace

bool parseSpriteAnimSource(const std::string& text, SpriteAnimSource& out, std::string& error)
{
    // The source is filled locally, so `out` stays untouched when parsing fails.
    SpriteAnimSource source;
    // Shared across statements, this holds the number read by the latest sprite statement.
    u32 number = 0;
    const bool read = sourceStatements(text, error, [&](const std::vector<std::string>& w, std::string& problem) {
        auto fail = [&](const std::string& reason) {
            problem = reason;
            return false;
        };
        // w is never empty, because sourceStatements skips lines without words.
        const std::string& key = w[0];
        if (key == "texture") {
            const char* why = nullptr;
            if (w.size() != 2)
                return fail("texture takes one resource path");
            if (!sResource::isAcceptablePath(w[1].c_str(), &why))
                return fail("the texture path " + w[1] + " is refused: " + (why ? why : "not a resource path"));
            source.texturePath = w[1];
        } else if (key == "pivot") {
            if (w.size() != 3 || !sourceNumber(w[1], source.pivotX) || !sourceNumber(w[2], source.pivotY))
                return fail("pivot takes two whole numbers");
        } else if (key == "mips") {
            if (w.size() != 2 || !sourceNumber(w[1], source.mips) || source.mips < 1 || source.mips > 8)
                return fail("mips takes a level count from 1 to 8");
        } else if (key == "sprite") {
            // A sprite's number must equal the count so far, so the numbers run 0, 1, 2 in order.
            if (w.size() != 2 || !sourceNumber(w[1], number) || number != source.sprites.size())
                return fail("sprites are numbered from 0 in order; this one would be " +
                            std::to_string(source.sprites.size()));
            source.sprites.emplace_back();
        } else if (key == "piece") {
            if (source.sprites.empty())
                return fail("a piece belongs to a sprite: \"sprite 0\" comes first");
            SpriteAnimSource::Piece piece;
            std::string why;
            if (!parsePiece(w, piece, why))
                return fail(why);
            // A piece always joins the most recently opened sprite.
            source.sprites.back().push_back(piece);
        } else if (key == "cell") {
            SprAnmCell cell;
            u32 value = 0;
            if (w.size() != 1 + anm::kCellSize)
                return fail("a cell is 8 bytes");
            for (u32 b = 0; b < anm::kCellSize; ++b) {
                // Each value is read as a u32 and then limited to 255, so it fits in a byte.
                if (!sourceNumber(w[1 + b], value) || value > 255)
                    return fail("a cell's bytes are 0 to 255");
                cell.bytes[b] = u8(value);
            }
            source.cells.push_back(cell);
        } else {
            return fail("unknown statement \"" + key + "\"");
        }
        return true;
    });
    if (!read)
        return false;
    // The texture check runs after every line has been read. A source with no texture fails
    // without a line number.
    if (source.texturePath.empty()) {
        error = "the source names no texture";
        return false;
    }
    out = std::move(source);
    return true;
}

bool buildSpriteAnim(const SpriteAnimSource& source, const std::string& folder, BuiltSpriteAnim& out,
                     std::string& error)
{
    // Every distinct cut of every picture, once.
    std::map<std::string, Rgba8Image> files;
    // cutIndex maps "picture@left,top,width,height" to an index into cuts. pieceCut[s][p] holds
    // that index for each piece.
    std::map<std::string, u32> cutIndex;
    std::vector<Rgba8Image> cuts;
    std::vector<std::vector<u32>> pieceCut(source.sprites.size());
    for (size_t s = 0; s < source.sprites.size(); ++s)
        for (const SpriteAnimSource::Piece& piece : source.sprites[s]) {
            auto file = files.find(piece.picture);
            if (file == files.end()) {
                Rgba8Image picture;
                if (!readPicture((std::filesystem::path(folder) / piece.picture).string(), picture, error))
                    return false;
                file = files.emplace(piece.picture, std::move(picture)).first;
            }
            const Rgba8Image& picture = file->second;
            // An uncropped piece uses (0, 0, width, height), so it shares its key, and its cut,
            // with a crop that covers the whole picture.
            const u32 crop[4] = {piece.cropped ? piece.crop[0] : 0, piece.cropped ? piece.crop[1] : 0,
                                 piece.cropped ? piece.crop[2] : picture.width,
                                 piece.cropped ? piece.crop[3] : picture.height};
            // The sums are taken in u64 so huge crops cannot wrap. For example, crop 8 0 4 4 on a
            // picture 10 wide gives 12 > 10 and is refused.
            if (u64(crop[0]) + crop[2] > picture.width || u64(crop[1]) + crop[3] > picture.height) {
                error = piece.picture + ": the crop reaches past the " + std::to_string(picture.width) + " x " +
                        std::to_string(picture.height) + " picture";
                return false;
            }
            const std::string key = piece.picture + "@" + std::to_string(crop[0]) + "," + std::to_string(crop[1]) +
                                    "," + std::to_string(crop[2]) + "," + std::to_string(crop[3]);
            // try_emplace adds a new index only for an unseen key. A repeated key reuses the
            // existing cut.
            auto [it, added] = cutIndex.try_emplace(key, u32(cuts.size()));
            if (added)
                cuts.push_back(piece.cropped ? cropImage(picture, crop[0], crop[1], crop[2], crop[3]) : picture);
            pieceCut[s].push_back(it->second);
        }

    Atlas atlas;
    // placements line up with cuts, so a piece's cut index finds its atlas position.
    if (!packAtlas(cuts, kPadding, kMaxSide, atlas, error))
        return false;

    SprAnmData data;
    data.pivotX = source.pivotX;
    data.pivotY = source.pivotY;
    data.cells = source.cells;
    data.sprites.resize(source.sprites.size());
    for (size_t s = 0; s < source.sprites.size(); ++s)
        for (size_t p = 0; p < source.sprites[s].size(); ++p) {
            const SpriteAnimSource::Piece& piece = source.sprites[s][p];
            const u32 cut = pieceCut[s][p];
            SprAnmPiece out;
            // u and v are the cut's top-left corner in the atlas. width and height come from the
            // cut, so uncropped pieces get the picture's full size.
            out.u = u16(atlas.placements[cut].x);
            out.v = u16(atlas.placements[cut].y);
            out.x = u16(piece.x);
            out.y = u16(piece.y);
            out.width = u16(cuts[cut].width);
            out.height = u16(cuts[cut].height);
            out.scaleX = piece.scaleX;
            out.scaleY = piece.scaleY;
            data.sprites[s].push_back(out);
        }
    if (!sprAnmWrite(data, out.animation, error))
        return false;

    TextureImage texture;
    texture.width = atlas.image.width;
    texture.height = atlas.image.height;
    // The level count is capped at the full mip count of the atlas size, so halving never runs out
    // of texels.
    texture.levels = std::min(source.mips, rdFullMipCount(texture.width, texture.height, 1));
    Rgba8Image level = atlas.image;
    for (u32 l = 0; l < texture.levels; ++l) {
        // Level 0 is the atlas itself, and each later level halves the one before it.
        if (l)
            level = halveImage(level);
        texture.data.push_back(encodeLevel(level, texture.format));
    }
    return writeTexture(texture, out.texture, error);
}
