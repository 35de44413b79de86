#include "tools/texture_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "foundation/math_hermite_curve.h"
#include "foundation/memory_stream.h"
#include "render/textures/render_target_texture.h"
#include "render/textures/runtime_texture.h"
#include "tools/cube_map_lighting.h"
#include "tools/texture_encode.h"
#include "tools/texture_settings.h"
#include "tools/texture_writer.h"

namespace {

bool parseColor(const std::string& text, u32& out)
{
    char* end = nullptr;
    if (text.size() != 8 || !std::isxdigit(u8(text[0])))
        return false;
    out = u32(std::strtoul(text.c_str(), &end, 16));
    return *end == 0;
}

// "x:y" pairs of a curve.
bool curvePoints(const TextureSettings& s, std::vector<RkCurvePoint>& out, std::string& error)
{
    for (const std::string& word : s.words("curve")) {
        const size_t colon = word.find(':');
        RkCurvePoint p{};
        auto number = [](const std::string& text, f32& out) {
            char* end = nullptr;
            out = std::strtof(text.c_str(), &end);
            return !text.empty() && *end == 0 && std::isfinite(out);
        };
        const bool ok = colon != std::string::npos && number(word.substr(0, colon), p.x) &&
                        number(word.substr(colon + 1), p.y);
        if (!ok) {
            error = "curve point \"" + word + "\" is not x:y";
            return false;
        }
        if (!out.empty() && !(p.x > out.back().x)) {
            error = "curve points go from left to right";
            return false;
        }
        out.push_back(p);
    }
    if (out.size() < 2) {
        error = "a curve takes at least two points";
        return false;
    }
    return true;
}

// The curve's value at every texel: along the width (shape "ramp", the first column at 0, the
// last at 1) or by the distance from the centre (shape "radial", 1 at the middle of the nearer
// edge and beyond).
bool curvePicture(const TextureSettings& s, u32& width, u32& height, std::vector<f32>& values, std::string& error)
{
    std::vector<RkCurvePoint> points;
    if (!s.size(width, height, error) || !curvePoints(s, points, error))
        return false;
    if (!width) {
        error = "a curve needs a size";
        return false;
    }
    const std::string shape = s.has("shape") ? s.text("shape") : "ramp";
    if (shape != "ramp" && shape != "radial") {
        error = "shape is ramp or radial, not \"" + shape + "\"";
        return false;
    }
    values.resize(size_t(width) * height);
    const f32 half = 0.5f * f32(std::min(width, height));
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            f32 at;
            if (shape == "ramp") {
                at = width > 1 ? f32(x) / f32(width - 1) : 0.0f;
            } else {
                const f32 dx = f32(x) + 0.5f - 0.5f * f32(width), dy = f32(y) + 0.5f - 0.5f * f32(height);
                at = std::min(std::sqrt(dx * dx + dy * dy) / half, 1.0f);
            }
            values[size_t(y) * width + x] = rkMonotoneCurve(points.data(), u32(points.size()), at);
        }
    return true;
}

// A float level's bytes (R32F) and the next smaller level, each texel the mean of the 2 x 2 it covers.
std::vector<u8> floatLevel(const std::vector<f32>& values)
{
    std::vector<u8> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::vector<f32> halveFloats(const std::vector<f32>& values, u32& width, u32& height)
{
    const u32 w = std::max(width / 2, 1u), h = std::max(height / 2, 1u);
    std::vector<f32> out(size_t(w) * h);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            f32 sum = 0;
            u32 n = 0;
            for (u32 dy = 0; dy < 2; ++dy)
                for (u32 dx = 0; dx < 2; ++dx) {
                    const u32 sx = x * 2 + dx, sy = y * 2 + dy;
                    if (sx < width && sy < height) {
                        sum += values[size_t(sy) * width + sx];
                        ++n;
                    }
                }
            out[size_t(y) * w + x] = sum / f32(n);
        }
    width = w;
    height = h;
    return out;
}

// A picture of `faces` faces (or one volume) made from the settings' colour or noise.
bool generatePictures(const TextureSettings& s, u8 kind, u32 depth, std::vector<Rgba8Image>& faces,
                      std::string& error)
{
    u32 width = 0, height = 0;
    if (!s.size(width, height, error))
        return false;
    if (!width) {
        error = "without a picture the settings need a size";
        return false;
    }
    if (s.has("color") == s.has("noise")) {
        error = "without a picture the settings need either a color or a noise seed";
        return false;
    }
    const u32 faceCount = tex::faceCount(kind);
    std::vector<u32> colors;
    for (const std::string& word : s.words("color")) {
        u32 color;
        if (!parseColor(word, color)) {
            error = "color \"" + word + "\" is not AARRGGBB in hexadecimal";
            return false;
        }
        colors.push_back(color);
    }
    if (s.has("color") && colors.size() != 1 && colors.size() != faceCount) {
        error = "color takes one value or one per face (" + std::to_string(faceCount) + ")";
        return false;
    }
    u32 seed = 0;
    if (!s.unsignedValue("noise", 0, 0xFFFFFFFFu, seed, error))
        return false;
    std::mt19937 random(seed);
    for (u32 face = 0; face < faceCount; ++face) {
        Rgba8Image image;
        image.width = width;
        image.height = height;
        image.depth = depth;
        image.rgba.resize(size_t(width) * height * depth * 4);
        const u32 color = colors.empty() ? 0 : colors[std::min<size_t>(face, colors.size() - 1)];
        const u8 rgba[4] = {u8(color >> 16), u8(color >> 8), u8(color), u8(color >> 24)};
        for (size_t i = 0; i < image.rgba.size(); ++i)
            image.rgba[i] = colors.empty() ? u8(random() >> 24) : rgba[i % 4];
        faces.push_back(std::move(image));
    }
    return true;
}

// The picture cut into the kind's faces (a cube's six) or read as a volume's slices.
bool arrangePicture(const Rgba8Image& picture, u8 kind, u32 depth, std::vector<Rgba8Image>& faces, std::string& error)
{
    const std::string size = std::to_string(picture.width) + " x " + std::to_string(picture.height);
    switch (kind) {
    case tex::KIND_CUBE:
        if (picture.width != picture.height * 6) {
            error = "a cube map's picture holds six square faces side by side, not " + size;
            return false;
        }
        for (u32 face = 0; face < 6; ++face)
            faces.push_back(cropImage(picture, face * picture.height, 0, picture.height, picture.height));
        return true;
    case tex::KIND_VOLUME: {
        if (picture.height % depth != 0) {
            error = "a picture of " + size + " cannot hold " + std::to_string(depth) + " slices of equal height";
            return false;
        }
        Rgba8Image volume = picture;
        volume.height = picture.height / depth;
        volume.depth = depth;
        faces.push_back(std::move(volume));
        return true;
    }
    default:
        faces.push_back(picture);
        return true;
    }
}

} // namespace

bool buildTextureSource(const std::string& settings, const std::string& picture, std::vector<u8>& out,
                        std::string& error)
{
    TextureSettings s;
    if (!s.parse(settings,
                 {"format", "mips", "kind", "depth", "encode", "range", "lighting", "size", "color", "noise", "curve",
                  "shape"},
                 error))
        return false;
    TextureImage image;
    u32 levels = 0, depth = 1, encode = 0;
    const bool autoLighting = s.words("lighting") == std::vector<std::string>{"auto"};
    if (!s.kind(image.kind, true, error) || !s.format(image.format, error) || !s.mips(levels, error) ||
        !s.unsignedValue("depth", 1, 0xFFFF, depth, error) || !s.unsignedValue("encode", 0, 7, encode, error) ||
        !s.reals("range", 4, image.range, error) ||
        (!autoLighting && !s.reals("lighting", tex::kLightingFloats, image.lighting, error)))
        return false;
    if (s.has("depth") != (image.kind == tex::KIND_VOLUME)) {
        error = "depth is given for volume textures and only for them";
        return false;
    }
    if (s.has("lighting") && image.kind != tex::KIND_CUBE) {
        error = "lighting coefficients belong to cube maps";
        return false;
    }
    if (s.has("shape") && !s.has("curve")) {
        error = "shape belongs to a curve";
        return false;
    }
    const bool curve = s.has("curve");
    if (curve && (!picture.empty() || s.has("color") || s.has("noise") ||
                  (image.kind != tex::KIND_1D && image.kind != tex::KIND_2D))) {
        error = "a curve makes the whole picture of a 1d or 2d texture";
        return false;
    }
    if (image.format == RdFormat::R32F && !curve) {
        error = "R32F textures are made from a curve";
        return false;
    }
    if (image.format != RdFormat::R32F && !canEncodeFormat(image.format)) {
        error = "the builder does not write " + tex::formatName(u32(image.format)) + " textures";
        return false;
    }
    image.encode = u8(encode);

    if (curve) {
        std::vector<f32> values;
        if (!curvePicture(s, image.width, image.height, values, error))
            return false;
        const u32 full = rdFullMipCount(image.width, image.height, 1);
        image.levels = levels ? levels : full;
        if (image.levels > full) {
            error = std::to_string(image.levels) + " levels are more than the " + std::to_string(full) +
                    " of a full chain";
            return false;
        }
        if (image.format == RdFormat::R32F) {
            u32 w = image.width, h = image.height;
            for (u32 i = 0; i < image.levels; ++i) {
                image.data.push_back(floatLevel(values));
                if (i + 1 < image.levels)
                    values = halveFloats(values, w, h);
            }
            return writeTexture(image, out, error);
        }
        Rgba8Image grey;
        grey.width = image.width;
        grey.height = image.height;
        grey.rgba.resize(values.size() * 4);
        for (size_t i = 0; i < values.size(); ++i) {
            const u8 v = u8(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
            grey.rgba[i * 4 + 0] = grey.rgba[i * 4 + 1] = grey.rgba[i * 4 + 2] = v;
            grey.rgba[i * 4 + 3] = 255;
        }
        for (u32 i = 0; i < image.levels; ++i) {
            image.data.push_back(encodeLevel(grey, image.format));
            if (i + 1 < image.levels)
                grey = halveImage(grey);
        }
        return writeTexture(image, out, error);
    }

    std::vector<Rgba8Image> faces;
    if (!picture.empty()) {
        if (s.has("size") || s.has("color") || s.has("noise")) {
            error = "size, color and noise make a picture, and this source has one";
            return false;
        }
        Rgba8Image decoded;
        if (!decodePicture(picture, decoded, error) || !arrangePicture(decoded, image.kind, depth, faces, error))
            return false;
    } else if (!generatePictures(s, image.kind, depth, faces, error)) {
        return false;
    }

    if (autoLighting)
        cubeMapLighting(faces, image.lighting);
    image.width = faces[0].width;
    image.height = faces[0].height;
    image.depth = faces[0].depth;
    const u32 full = rdFullMipCount(image.width, image.height, image.kind == tex::KIND_VOLUME ? image.depth : 1);
    image.levels = levels ? levels : full;
    if (image.levels > full) {
        error = std::to_string(image.levels) + " levels are more than the " + std::to_string(full) + " of a full chain";
        return false;
    }
    for (const Rgba8Image& face : faces) {
        Rgba8Image level = face;
        for (u32 i = 0; i < image.levels; ++i) {
            image.data.push_back(encodeLevel(level, image.format));
            if (i + 1 < image.levels)
                level = halveImage(level);
        }
    }
    return writeTexture(image, out, error);
}

bool buildRenderTargetSource(const std::string& settings, std::vector<u8>& out, std::string& error)
{
    TextureSettings s;
    if (!s.parse(settings, {"kind", "format", "mips", "encode", "range", "size", "ratio"}, error))
        return false;
    rRenderTargetTexture::Desc d;
    u32 encode = 0;
    if (!s.kind(d.kind, false, error) || !s.format(d.format, error) ||
        !s.unsignedValue("mips", 1, tex::kMaxLevels, d.levels, error) || !s.unsignedValue("encode", 0, 7, encode, error) ||
        !s.reals("range", 4, d.range, error) || !s.size(d.width, d.height, error))
        return false;
    d.encode = u8(encode);
    if (s.has("size") == s.has("ratio")) {
        error = "a render target has either a size or a ratio";
        return false;
    }
    if (s.has("ratio")) {
        const size_t count = s.words("ratio").size();
        f32 ratio[2];
        if (!s.reals("ratio", count == 1 ? 1 : 2, ratio, error))
            return false;
        if (count == 1)
            ratio[1] = ratio[0];
        for (f32 r : ratio)
            if (!(r > 0 && r <= 16)) {
                error = "a ratio lies above 0 and at most 16";
                return false;
            }
        d.relative = true;
        d.width = std::max(u32(std::lround(ratio[0] * tex::kRatioOne)), 1u);
        d.height = std::max(u32(std::lround(ratio[1] * tex::kRatioOne)), 1u);
    }
    rRenderTargetTexture target;
    if (!target.describe(d)) {
        error = target.lastError();
        return false;
    }
    RkMemoryStream stream;
    if (!target.save(stream)) {
        error = "the description could not be written";
        return false;
    }
    out.assign(stream.data(), stream.data() + stream.getSize());
    return true;
}

bool buildRuntimeTextureSource(const std::string& settings, std::vector<u8>& out, std::string& error)
{
    TextureSettings s;
    if (!s.parse(settings, {}, error))
        return false;
    r2Texture texture;
    RkMemoryStream stream;
    if (!texture.save(stream)) {
        error = "the header could not be written";
        return false;
    }
    out.assign(stream.data(), stream.data() + stream.getSize());
    return true;
}
