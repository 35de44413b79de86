/*
 * Wraps a GlPlatform's OpenGL context as an RdDriver. create makes the context current, then query
 * loads the entry points, rejects anything below a 4.5 core context or below fixed limits, and
 * fills the identifier and caps. askFormats then stores per-format support answers, after which
 * the context is released. checkDeviceFormat and checkMultiSample answer from those stored records
 * without calling OpenGL. createDevice makes the context current again and hands the loaded GlApi,
 * the platform and the caps to one GlDevice, and refuses another while mDeviceAlive is set.
 */
#include "render/gl/gl_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/gl/egl_platform.h"
#include "render/gl/gl_device.h"
#include "render/gl/gl_formats.h"

namespace {

// Writes at most size-1 bytes and always terminates, so a long driver string is cut to fit the
// identifier field; a null string becomes "unknown".
void copyText(char* out, size_t size, const GLubyte* text)
{
    std::snprintf(out, size, "%s", text ? reinterpret_cast<const char*>(text) : "unknown");
}

// The result starts as GL_NONE, so a query the driver rejects without writing reads as no support.
GLint formatQuery(const GlApi& gl, GLenum target, GLenum internal, GLenum what)
{
    GLint value = GL_NONE;
    gl.GetInternalformativ(target, internal, what, 1, &value);
    return value;
}

// Caveat support counts as support; GL_NONE and every other answer count as none.
bool supported(GLint answer) { return answer == GL_FULL_SUPPORT || answer == GL_CAVEAT_SUPPORT; }

} // namespace

// error must point to a string: each failure path writes it, and success leaves it untouched.
std::unique_ptr<GlDriver> GlDriver::create(std::unique_ptr<GlPlatform> platform, std::string* error)
{
    if (!platform) {
        *error = "no platform";
        return nullptr;
    }
    // make_unique cannot reach the private constructor, hence the plain new.
    std::unique_ptr<GlDriver> driver(new GlDriver(std::move(platform)));
    if (!driver->mPlatform->makeCurrent()) {
        *error = "the OpenGL context cannot be made current";
        return nullptr;
    }
    bool ok = driver->query(error);
    // The context is released on both outcomes of query; only a failed makeCurrent returns without
    // a release.
    driver->mPlatform->releaseCurrent();
    if (!ok)
        return nullptr;
    return driver;
}

GlDriver::~GlDriver() = default;

bool GlDriver::query(std::string* error)
{
    const char* missing = nullptr;
    // A captureless lambda converts to a plain function pointer; the platform travels as the
    // context argument and is cast back to look up each name.
    auto lookup = [](const char* name, void* context) { return static_cast<GlPlatform*>(context)->getProcAddress(name); };
    // On failure the message appends whatever name load stored in missing.
    if (!mGl.load(lookup, mPlatform.get(), &missing)) {
        *error = std::string("the OpenGL driver lacks ") + missing;
        return false;
    }
    GLint major = 0, minor = 0, profile = 0;
    mGl.GetIntegerv(GL_MAJOR_VERSION, &major);
    mGl.GetIntegerv(GL_MINOR_VERSION, &minor);
    mGl.GetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Worked cases: 4.3 fails on the minor check, 4.5 and 4.6 pass, and 5.0 passes on the major
    // alone. A context without the core bit in its profile mask fails whatever its version.
    if (major < 4 || (major == 4 && minor < 5) || !(profile & GL_CONTEXT_CORE_PROFILE_BIT)) {
        char text[96];
        std::snprintf(text, sizeof text, "OpenGL %d.%d is below the 4.5 core profile", int(major), int(minor));
        *error = text;
        return false;
    }
    copyText(mIdentifier.description, sizeof mIdentifier.description, mGl.GetString(GL_RENDERER));
    copyText(mIdentifier.driver, sizeof mIdentifier.driver, mGl.GetString(GL_VERSION));
    copyText(mIdentifier.vendor, sizeof mIdentifier.vendor, mGl.GetString(GL_VENDOR));

    GLint extensions = 0;
    mGl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    bool anisotropic = false;
    // Extensions are scanned by index and a null name is skipped. S3TC gates the compressed
    // formats in askFormats, and either anisotropic name enables the anisotropy query below.
    for (GLint i = 0; i < extensions; ++i) {
        const char* name = reinterpret_cast<const char*>(mGl.GetStringi(GL_EXTENSIONS, GLuint(i)));
        if (!name)
            continue;
        if (!std::strcmp(name, "GL_EXT_texture_compression_s3tc"))
            mS3tc = true;
        if (!std::strcmp(name, "GL_EXT_texture_filter_anisotropic") || !std::strcmp(name, "GL_ARB_texture_filter_anisotropic"))
            anisotropic = true;
    }

    GLint maxTexture = 0, maxCube = 0, maxRenderbuffer = 0, max3d = 0, units = 0, blocks = 0;
    mGl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    mGl.GetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCube);
    mGl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    mGl.GetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3d);
    // One limit for every 2D surface: a texture, a cube face, a render target.
    maxTexture = std::min({maxTexture, maxCube, maxRenderbuffer});
    mGl.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    mGl.GetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &blocks);
    // Minimums checked after the min above: 2048 for 2D surfaces, 256 for volumes, one texture
    // unit per sampler stage and five uniform buffer bindings.
    if (maxTexture < 2048 || max3d < 256 || units < GLint(RD_SAMPLER_STAGES) || blocks < 5) {
        *error = "the OpenGL driver's limits are below what the device needs";
        return false;
    }
    GLfloat maxAnisotropy = 1.0f;
    if (anisotropic)
        mGl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);
    mGl.GetError(); // a refused query leaves the default

    // These caps are constants rather than driver answers; only the size, volume and anisotropy
    // fields below come from OpenGL.
    mCaps.vertexShaderVersion = 0x0300;
    mCaps.pixelShaderVersion = 0x0300;
    mCaps.pureDevice = true;
    mCaps.fullScreenGamma = true; // the ramp is applied in the final copy, windowed or not
    mCaps.texturePow2 = false;
    mCaps.maxTextureSize = u32(maxTexture);
    mCaps.maxVolumeExtent = u32(max3d);
    // A reported 16.0 becomes 16; a value below 1, above 64 or NaN falls back to 1, since every
    // comparison with NaN is false.
    mCaps.maxAnisotropy = maxAnisotropy >= 1.0f && maxAnisotropy <= 64.0f ? u32(maxAnisotropy) : 1;
    // OpenGL does not say how much memory a driver has; a software renderer shares the system's.
    mCaps.textureMemory = u64(512) << 20;
    // Runs while the context is still current, before create releases it.
    askFormats();
    return true;
}

RdDisplayMode GlDriver::adapterDisplayMode() const { return mPlatform->desktopMode(); }

// Only X8R8G8B8 has display modes; every other format reports zero.
u32 GlDriver::adapterModeCount(RdFormat format) const
{
    if (format != RdFormat::X8R8G8B8)
        return 0;
    return u32(mPlatform->displayModes().size());
}

// The platform's whole list is fetched on each call, and index is checked against that copy. The
// stored mode's format is overwritten with X8R8G8B8 whatever the platform put there.
bool GlDriver::enumAdapterMode(RdFormat format, u32 index, RdDisplayMode* out) const
{
    if (format != RdFormat::X8R8G8B8 || !out)
        return false;
    std::vector<RdDisplayMode> modes = mPlatform->displayModes();
    if (index >= modes.size())
        return false;
    *out = modes[index];
    out->format = RdFormat::X8R8G8B8;
    return true;
}

void GlDriver::askFormats()
{
    // The renderbuffer target answers for standalone surfaces in the fourth slot.
    const GLenum targets[4] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D, GL_RENDERBUFFER};
    u32 count;
    const RdFormatInfo* table = rdFormatTable(&count);
    for (u32 f = 0; f < count; ++f) {
        GlFormat glFormat;
        // Formats with no OpenGL mapping, and S3TC formats without the extension, get no record,
        // so answersOf returns null and both check methods answer false for them.
        if (!glFormatOf(table[f].format, &glFormat) || (glFormat.compressed && !mS3tc))
            continue;
        FormatAnswers answers{table[f].format, {}, 0};
        for (u32 t = 0; t < 4; ++t) {
            GLenum target = targets[t], internal = glFormat.internalFormat;
            u8 bits = 0;
            // The supported answer is accepted either as a support level or as GL_TRUE.
            if (supported(formatQuery(mGl, target, internal, GL_INTERNALFORMAT_SUPPORTED)) ||
                formatQuery(mGl, target, internal, GL_INTERNALFORMAT_SUPPORTED) == GL_TRUE)
                bits |= SUPPORTED;
            if (supported(formatQuery(mGl, target, internal, GL_FRAMEBUFFER_RENDERABLE)))
                bits |= RENDERABLE;
            if (supported(formatQuery(mGl, target, internal, GL_FILTER)))
                bits |= FILTER;
            if (supported(formatQuery(mGl, target, internal, GL_FRAMEBUFFER_BLEND)))
                bits |= BLEND;
            if (supported(formatQuery(mGl, target, internal, GL_VERTEX_TEXTURE)))
                bits |= VERTEX_TEXTURE;
            answers.byTarget[t] = bits;
        }
        // Sample counts are asked only on the renderbuffer target and only for uncompressed
        // formats; compressed records keep sampleCounts at 0.
        if (!glFormat.compressed) {
            GLint n = 0;
            mGl.GetInternalformativ(GL_RENDERBUFFER, glFormat.internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &n);
            // A list longer than 32 is not read, leaving no multisample bits. Example: counts {8,
            // 4, 2} set bits 8, 4 and 2, giving 0x114; counts of 1 or above 16 are dropped.
            if (n > 0 && n <= 32) {
                GLint counts[32] = {};
                mGl.GetInternalformativ(GL_RENDERBUFFER, glFormat.internalFormat, GL_SAMPLES, n, counts);
                for (GLint i = 0; i < n; ++i)
                    if (counts[i] >= 2 && counts[i] <= 16)
                        answers.sampleCounts |= 1u << counts[i];
            }
        }
        mFormats.push_back(answers);
    }
    // Clears any error flag the queries above raised, so it does not surface in a later call.
    mGl.GetError(); // a query the driver refused counts as "no"
}

// Linear search over the records askFormats made; null for any format it skipped.
const GlDriver::FormatAnswers* GlDriver::answersOf(RdFormat format) const
{
    for (const FormatAnswers& answers : mFormats)
        if (answers.format == format)
            return &answers;
    return nullptr;
}

bool GlDriver::checkDeviceFormat(u32 usage, RdResourceType type, RdFormat format) const
{
    const FormatAnswers* answers = answersOf(format);
    GlFormat glFormat;
    if (!answers || !glFormatOf(format, &glFormat))
        return false;
    bool target = usage & (RD_USAGE_RENDER_TARGET | RD_USAGE_DEPTH_STENCIL);
    // Compressed formats can be neither volumes nor render or depth targets.
    if (glFormat.compressed && (type == RdResourceType::VolumeTexture || target))
        return false;
    // Traced cases: a depth format passes only with depth-stencil usage; a colour format with
    // depth-stencil usage fails because target is set; a colour format with render-target usage or
    // none passes.
    if (glFormat.depth != bool(usage & RD_USAGE_DEPTH_STENCIL) && (glFormat.depth || target))
        return false;
    // Every type other than cube, volume and surface, plain textures included, reads the 2D
    // answers.
    u32 index = type == RdResourceType::CubeTexture     ? 1
                : type == RdResourceType::VolumeTexture ? 2
                : type == RdResourceType::Surface       ? 3
                                                        : 0;
    u8 bits = answers->byTarget[index];
    u8 needed = SUPPORTED;
    if (usage & (RD_USAGE_RENDER_TARGET | RD_USAGE_DEPTH_STENCIL))
        needed |= RENDERABLE;
    if (usage & RD_USAGE_QUERY_FILTER)
        needed |= FILTER;
    if (usage & RD_USAGE_QUERY_BLENDING)
        needed |= BLEND;
    if (usage & RD_USAGE_QUERY_VERTEX_TEXTURE)
        needed |= VERTEX_TEXTURE;
    // Every needed bit must be present: a filtered render target needs SUPPORTED, RENDERABLE and
    // FILTER, so answer bits 0x07 pass and 0x05 fail.
    return (bits & needed) == needed;
}

// The windowed flag is ignored. When qualityLevels is given it is zeroed before any check, so a
// refusal leaves 0.
bool GlDriver::checkMultiSample(RdFormat format, bool, u32 samples, u32* qualityLevels) const
{
    if (qualityLevels)
        *qualityLevels = 0;
    const FormatAnswers* answers = answersOf(format);
    // Only 2 to 16 samples can be set in sampleCounts; 4 samples tests bit 4, value 0x10.
    if (!answers || samples < 2 || samples > 16 || !(answers->sampleCounts & (1u << samples)))
        return false;
    if (qualityLevels)
        *qualityLevels = 1; // OpenGL has no quality levels beyond the sample count
    return true;
}

// On success the context stays current for the new device; on an init failure the device is
// deleted and the context released. The device receives the address of mDeviceAlive, and while
// that flag is true every call returns NotAvailable.
RdResult GlDriver::createDevice(const RdPresentParams& params, RdDevice** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    if (mDeviceAlive) // one context, one device
        return RdResult::NotAvailable;
    if (!mPlatform->makeCurrent())
        return RdResult::NotAvailable;
    auto* device = new GlDevice(mGl, *mPlatform, params, mCaps, &mDeviceAlive);
    RdResult result = device->init();
    if (result != RdResult::Ok) {
        delete device;
        mPlatform->releaseCurrent();
        return result;
    }
    *out = device;
    return RdResult::Ok;
}

std::unique_ptr<RdDriver> glCreateHeadlessDriver(std::string* error)
{
    // Default EGL options; error is filled by whichever of the two steps fails.
    std::unique_ptr<GlPlatform> platform = eglCreateHeadlessPlatform(EglPlatformOptions{}, error);
    if (!platform)
        return nullptr;
    return GlDriver::create(std::move(platform), error);
}
