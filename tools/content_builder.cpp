/*
 * Walks the content tree and builds a full output tree in a staging folder named after the target
 * plus ".building", then swaps it into place. Each file is handled by the first category it fits.
 * Packer manifests are held back. Sound tables are copied and held back. Paired sources are
 * converted once per base name. Included pictures and shader text are skipped. Then come the
 * multi-file converters and the single converters, and anything else is copied unchanged. After
 * the walk, sound tables are built in their sorted order, and packers then run over the staged
 * tree. The first failure returns the report with its error, and the existing target is touched
 * only after everything has succeeded.
 */
#include "tools/content_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/camera_list_writer.h"
#include "tools/character_model.h"
#include "tools/config_table_writer.h"
#include "tools/font_writer.h"
#include "tools/grid_env_writer.h"
#include "tools/motion_source.h"
#include "tools/movie_writer.h"
#include "tools/prop_model.h"
#include "tools/music_build.h"
#include "tools/scheduler_writer.h"
#include "tools/shader_compiler.h"
#include "tools/shader_log_writer.h"
#include "tools/shader_name_registry.h"
#include "tools/sprite_anim_writer.h"
#include "tools/sprite_layout_writer.h"
#include "tools/sound_source_build.h"
#include "tools/sound_table_build.h"
#include "tools/texture_source.h"

namespace fs = std::filesystem;

namespace {

// What a converter may need beyond its source text.
struct ConvertContext {
    // The content root as given; motion sources resolve their references against it and sprite
    // animations find their folder from it.
    std::string contentRoot;
    ShaderNameRegistry* shaderNames; // shared by every shader file of the build
    std::string cacheFolder;         // beside the output tree: where slow converters keep what they made
};

// Declared here so contentReader can use it before its definition below.
bool readFile(const fs::path& path, std::string& out);

// Reads another source under the content root by its relative path (never outside the root).
MotionSkeletonReader contentReader(const ConvertContext& context)
{
    // The root is captured by value, so the reader does not depend on the context outliving it.
    // Any ".." part is refused, even one that would stay inside the root, such as "a/../b".
    return [root = context.contentRoot](const std::string& path, std::string& text) {
        const fs::path relative(path);
        if (relative.empty() || relative.is_absolute())
            return false;
        for (const fs::path& part : relative)
            if (part == "..")
                return false;
        return readFile(fs::path(root) / relative, text);
    };
}

// A source turns into one output file with another suffix.
struct Converter {
    // Matched against the end of the forward-slash relative path. The output name swaps this
    // suffix for outputSuffix, so "ui/menu.cfg.txt" becomes "ui/menu.cfg".
    const char* sourceSuffix;
    const char* outputSuffix;
    bool (*convert)(const std::string& source, const ConvertContext& context, std::vector<u8>& out,
                    std::string& error);
};

// Capture-less lambdas convert to the function pointer in Converter. Only the shader and motion
// entries use the context.
const Converter kConverters[] = {
    {".cfg.txt", ".cfg",
     [](const std::string& source, const ConvertContext&, std::vector<u8>& out, std::string& error) {
         return buildConfigTable(source, out, error);
     }},
    {".sdl.xml", ".sdl",
     [](const std::string& source, const ConvertContext&, std::vector<u8>& out, std::string& error) {
         return buildScheduler(source, out, error);
     }},
    {".lcm.txt", ".lcm",
     [](const std::string& source, const ConvertContext&, std::vector<u8>& out, std::string& error) {
         return buildCameraList(source, out, error);
     }},
    {".sprmap.xml", ".sprmap",
     [](const std::string& source, const ConvertContext&, std::vector<u8>& out, std::string& error) {
         return buildSpriteLayout(source, out, error);
     }},
    {".gel.txt", ".gel",
     [](const std::string& source, const ConvertContext&, std::vector<u8>& out, std::string& error) {
         return buildGridEnvLight(source, out, error);
     }},
    {".bfx.txt", ".bfx",
     [](const std::string& source, const ConvertContext& context, std::vector<u8>& out, std::string& error) {
         // Every shader file is given the same registry through the context.
         return buildShaderFile(source, {context.contentRoot, context.shaderNames}, out, error);
     }},
    {".rtex.txt", ".rtex",
     [](const std::string& source, const ConvertContext&, std::vector<u8>& out, std::string& error) {
         return buildRenderTargetSource(source, out, error);
     }},
    {".tex2.txt", ".tex2",
     [](const std::string& source, const ConvertContext&, std::vector<u8>& out, std::string& error) {
         return buildRuntimeTextureSource(source, out, error);
     }},
    {".lmt.txt", ".lmt",
     [](const std::string& source, const ConvertContext& context, std::vector<u8>& out, std::string& error) {
         // Motion lists and files may read other sources under the content root, through the
         // checked reader.
         return buildMotionListSource(source, contentReader(context), out, error);
     }},
    {".mot.txt", ".mot",
     [](const std::string& source, const ConvertContext& context, std::vector<u8>& out, std::string& error) {
         return buildMotionFileSource(source, contentReader(context), out, error);
     }},
    {".chr.txt", ".mod",
     [](const std::string& source, const ConvertContext&, std::vector<u8>& out, std::string& error) {
         return buildCharacterFile(source, out, error);
     }},
    {".movie.txt", ".movie",
     [](const std::string& source, const ConvertContext&, std::vector<u8>& out, std::string& error) {
         return buildMovieSource(source, out, error);
     }},
};

// A source that may come as two files of one name, a settings text and the data it describes;
// either may stand alone.
struct PairedConverter {
    const char* textSuffix;
    const char* dataSuffix;
    const char* outputSuffix;
    // The half that does not exist reaches convert as an empty string.
    bool (*convert)(const std::string& text, const std::string& data, std::vector<u8>& out, std::string& error);
};

// Music and ambient sounds share the Ogg builder and differ only in suffixes.
const PairedConverter kPairedConverters[] = {
    {".tex.txt", ".tex.png", ".tex", buildTextureSource},
    {".sew.txt", ".sew.wav", ".sew", buildAdpcmSoundSource},
    {".sngw.txt", ".sngw.wav", ".sngw", buildOggSoundSource},
    {".envw.txt", ".envw.wav", ".envw", buildOggSoundSource},
};

// A source that makes several files (a font and its glyph textures, a sprite animation and the
// texture of its pieces).
struct BuiltFile {
    std::string relative; // in the output tree
    std::vector<u8> bytes;
};
struct MultiConverter {
    const char* sourceSuffix;
    // `base`: the source's relative path without its suffix.
    bool (*convert)(const std::string& source, const std::string& base, const ConvertContext& context,
                    std::vector<BuiltFile>& out, std::string& error);
};

// The trailing slash makes the prefix test require a whole folder name: "nativePC/font/main"
// passes, "nativePCx/a" fails.
const std::string kNative = "nativePC/";

bool convertFont(const std::string& source, const std::string& base, const ConvertContext&,
                 std::vector<BuiltFile>& out, std::string& error)
{
    // compare is nonzero both when base is shorter than the prefix and when it differs.
    if (base.compare(0, kNative.size(), kNative) != 0) {
        error = "fonts live under nativePC/";
        return false;
    }
    // "nativePC/font/main" gives the resource path "font\main".
    std::string resourcePath = base.substr(kNative.size());
    std::replace(resourcePath.begin(), resourcePath.end(), '/', '\\');
    FontSource font;
    BuiltFont built;
    if (!parseFontSource(source, font, error) || !buildFont(font, resourcePath, built, error))
        return false;
    out.push_back({base + ".fnt", std::move(built.file)});
    // Glyph textures are numbered from zero beside the font: base_0.tex, base_1.tex and so on.
    for (size_t i = 0; i < built.textures.size(); ++i)
        out.push_back({base + "_" + std::to_string(i) + ".tex", std::move(built.textures[i])});
    return true;
}

bool convertProp(const std::string& source, const std::string& base, const ConvertContext&,
                 std::vector<BuiltFile>& out, std::string& error)
{
    std::vector<PropFile> files;
    if (!buildPropFiles(source, base, files, error))
        return false;
    for (PropFile& f : files)
        out.push_back({std::move(f.relative), std::move(f.bytes)});
    return true;
}

// The animation beside its source; the texture where its resource path says, under nativePC/.
bool convertSpriteAnim(const std::string& source, const std::string& base, const ConvertContext& context,
                       std::vector<BuiltFile>& out, std::string& error)
{
    if (base.compare(0, kNative.size(), kNative) != 0) {
        error = "sprite animations live under nativePC/";
        return false;
    }
    SpriteAnimSource animation;
    BuiltSpriteAnim built;
    // The folder of the source on disk, from which buildSpriteAnim is given its pictures.
    const std::string folder = (fs::path(context.contentRoot) / base).parent_path().string();
    if (!parseSpriteAnimSource(source, animation, error) || !buildSpriteAnim(animation, folder, built, error))
        return false;
    std::string texture = animation.texturePath;
    // The texture's place comes from its resource path, turned to forward slashes, not from where
    // the source lies. "ui\\hud" becomes "nativePC/ui/hud.tex".
    std::replace(texture.begin(), texture.end(), '\\', '/');
    out.push_back({base + ".anm", std::move(built.animation)});
    out.push_back({kNative + texture + ".tex", std::move(built.texture)});
    return true;
}

bool convertMusic(const std::string& source, const std::string& base, const ConvertContext& context,
                  std::vector<BuiltFile>& out, std::string& error)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<BuiltMusicFile> built;
    // Music keeps its cache in "<output>.cache/music", which lies outside both the staging and
    // target trees.
    if (!buildMusicScore(source, base, built, error, context.cacheFolder + "/music"))
        return false;
    for (BuiltMusicFile& file : built)
        out.push_back({std::move(file.relative), std::move(file.bytes)});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("content: %s.score.txt made %zu sound files in %.1f s\n", base.c_str(), built.size(), took.count());
    return true;
}

const MultiConverter kMultiConverters[] = {
    {".fnt.txt", convertFont},
    {".anm.txt", convertSpriteAnim},
    {".score.txt", convertMusic},
    {".prop.txt", convertProp},
};

// Sources that other sources pull in (shader text, the pictures of sprite animations): read
// where they are, never copied. A texture's own picture ("*.tex.png") is a paired source.
const char* const kIncludedSuffixes[] = {".glsl", ".png"};

// Packers make one file out of files already built, so they run after every converter.
struct Packer {
    const char* sourceSuffix;
    const char* outputSuffix;
    // dataRoot is the staging tree, so a packer reads files already converted or copied in this
    // build.
    bool (*pack)(const std::string& manifest, const std::string& dataRoot, std::vector<u8>& out, std::string& error);
};

const Packer kPackers[] = {
    {".arc.txt", ".arc", buildArchiveFromManifest},
    {".arcs.txt", ".arc",
     [](const std::string& manifest, const std::string&, std::vector<u8>& out, std::string& error) {
         return buildReferenceListFromManifest(manifest, out, error);
     }},
    {".slg.txt", ".slg", buildShaderLog},
};

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first, so a suffix longer than the text never reaches compare with a
    // negative position.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool readFile(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is not a failure; only bad() marks a read error.
    return !in.bad();
}

bool writeFile(const fs::path& path, const std::vector<u8>& bytes)
{
    std::error_code ignored;
    // A failure here is ignored because opening the file then fails and the stream reports it.
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Converts the one or two files of a paired source `base` into `output`.
bool convertPair(const PairedConverter& converter, const fs::path& source, const std::string& base,
                 const fs::path& output, std::string& error)
{
    std::string text, data, why;
    const std::string textName = base + converter.textSuffix, dataName = base + converter.dataSuffix;
    // Only halves that exist are read; a missing half stays empty, and an existing one that cannot
    // be read fails the pair.
    for (auto [name, content] : {std::pair{&textName, &text}, std::pair{&dataName, &data}})
        if (fs::exists(source / *name) && !readFile(source / *name, *content)) {
            error = *name + ": cannot be read";
            return false;
        }
    std::vector<u8> bytes;
    if (!converter.convert(text, data, bytes, why)) {
        // The error names the text file when there is one, and otherwise the data file.
        error = (fs::exists(source / textName) ? textName : dataName) + ": " + why;
        return false;
    }
    if (!writeFile(output, bytes)) {
        error = base + converter.outputSuffix + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace

ContentBuildReport buildContent(const std::string& contentRoot, const std::string& outputRoot)
{
    ContentBuildReport report;
    std::error_code ec;
    const fs::path source(contentRoot);
    const fs::path target(outputRoot);
    const fs::path staging = target.string() + ".building";
    if (!fs::is_directory(source, ec)) {
        report.error = "no content folder at " + contentRoot;
        return report;
    }
    // Leftovers of an earlier unfinished build are removed, so the staged tree holds only this
    // build's files.
    fs::remove_all(staging, ec);
    // Both top-level folders exist even if no source lands in them.
    fs::create_directories(staging / "nativePC", ec);
    fs::create_directories(staging / "resource", ec);
    if (ec) {
        report.error = "cannot create " + staging.string() + ": " + ec.message();
        return report;
    }

    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().filename().string()[0] != '.') // placeholders such as .keep
            files.push_back(it->path());
    if (ec) {
        report.error = "cannot read " + contentRoot + ": " + ec.message();
        return report;
    }

    ShaderNameRegistry shaderNames;
    // The cache folder is named after the target plus ".cache" and is not removed with staging or
    // target, so it persists between builds.
    const ConvertContext context{source.string(), &shaderNames, target.string() + ".cache"};
    std::vector<std::pair<fs::path, const Packer*>> manifests;
    std::set<std::string> pairsDone; // output names of paired sources already converted
    std::vector<std::string> soundTables;
    for (const fs::path& file : files) {
        // generic_string gives forward slashes on every platform, so suffix tests and the
        // "nativePC/" prefix test work the same everywhere.
        std::string relative = fs::relative(file, source).generic_string();
        const Packer* packer = nullptr;
        // No loop here breaks at a match, so in each table the last entry whose suffix matches
        // wins.
        for (const Packer& p : kPackers)
            if (endsWith(relative, p.sourceSuffix))
                packer = &p;
        if (packer) {
            manifests.push_back({file, packer});
            continue;
        }
        // The table is also copied unchanged into staging. Its conversion waits until every other
        // source has been built.
        if (soundTableOrder(relative) >= 0) { // converted below, once what it names is built
            soundTables.push_back(relative);
            fs::create_directories((staging / relative).parent_path(), ec);
            fs::copy_file(file, staging / relative, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                report.error = relative + ": " + ec.message();
                return report;
            }
            continue;
        }
        const PairedConverter* paired = nullptr;
        std::string base;
        // Either half sets base by cutting off its own suffix: "tex/wall.tex.png" and
        // "tex/wall.tex.txt" both give "tex/wall".
        for (const PairedConverter& p : kPairedConverters)
            for (const char* suffix : {p.textSuffix, p.dataSuffix})
                if (endsWith(relative, suffix)) {
                    paired = &p;
                    base = relative.substr(0, relative.size() - std::string(suffix).size());
                }
        bool included = false;
        for (const char* suffix : kIncludedSuffixes)
            included = included || endsWith(relative, suffix);
        // Pictures and shader text that are not paired halves are not copied; the converters that
        // use them read them in place.
        if (included && !paired)
            continue;
        if (paired) {
            const std::string output = base + paired->outputSuffix;
            // When the second half of a pair comes up, its output is already recorded, so the pair
            // is converted and counted once.
            if (!pairsDone.insert(output).second)
                continue;
            if (!convertPair(*paired, source, base, staging / output, report.error))
                return report;
            ++report.converted;
            continue;
        }
        const MultiConverter* multi = nullptr;
        for (const MultiConverter& m : kMultiConverters)
            if (endsWith(relative, m.sourceSuffix))
                multi = &m;
        if (multi) {
            std::string text, error;
            std::vector<BuiltFile> built;
            const std::string base = relative.substr(0, relative.size() - std::string(multi->sourceSuffix).size());
            if (!readFile(file, text) || !multi->convert(text, base, context, built, error)) {
                // An empty error means readFile failed, since a failing converter is expected to
                // give a reason.
                report.error = relative + ": " + (error.empty() ? "cannot be read" : error);
                return report;
            }
            for (const BuiltFile& b : built)
                if (!writeFile(staging / b.relative, b.bytes)) {
                    report.error = b.relative + ": cannot be written";
                    return report;
                }
            ++report.converted;
            continue;
        }
        const Converter* converter = nullptr;
        for (const Converter& c : kConverters)
            if (endsWith(relative, c.sourceSuffix))
                converter = &c;
        // A file no table claims is copied under the same relative path and counted as copied, not
        // converted.
        if (!converter) {
            fs::create_directories((staging / relative).parent_path(), ec);
            fs::copy_file(file, staging / relative, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                report.error = relative + ": " + ec.message();
                return report;
            }
            ++report.copied;
            continue;
        }
        std::string text, error;
        std::vector<u8> bytes;
        if (!readFile(file, text)) {
            report.error = relative + ": cannot be read";
            return report;
        }
        if (!converter->convert(text, context, bytes, error)) {
            report.error = relative + ": " + error;
            return report;
        }
        // The output keeps the folder and base name and swaps the suffix: "a/b.lmt.txt" becomes
        // "a/b.lmt".
        std::string output = relative.substr(0, relative.size() - std::string(converter->sourceSuffix).size()) +
                             converter->outputSuffix;
        if (!writeFile(staging / output, bytes)) {
            report.error = output + ": cannot be written";
            return report;
        }
        ++report.converted;
    }

    if (!soundTables.empty()) {
        // stable_sort keeps the walk's order among tables of equal order.
        std::stable_sort(soundTables.begin(), soundTables.end(), [](const std::string& a, const std::string& b) {
            return soundTableOrder(a) < soundTableOrder(b);
        });
        // One builder, rooted at the staging tree, builds every table in turn.
        SoundTableBuilder tables(staging.string());
        for (const std::string& relative : soundTables) {
            std::vector<u8> bytes;
            std::string output, error;
            if (!tables.build(relative, bytes, output, error)) {
                report.error = relative + ": " + error;
                return report;
            }
            if (!writeFile(staging / output, bytes)) {
                report.error = output + ": cannot be written";
                return report;
            }
            ++report.converted;
        }
    }

    // Packers run last, so each manifest sees every converted and copied file, sound tables
    // included.
    for (const auto& [file, packer] : manifests) {
        std::string relative = fs::relative(file, source).generic_string();
        std::string text, error;
        std::vector<u8> bytes;
        if (!readFile(file, text) || !packer->pack(text, staging.string(), bytes, error)) {
            report.error = relative + ": " + (error.empty() ? "cannot be read" : error);
            return report;
        }
        std::string output = relative.substr(0, relative.size() - std::string(packer->sourceSuffix).size()) +
                             packer->outputSuffix;
        if (!writeFile(staging / output, bytes)) {
            report.error = output + ": cannot be written";
            return report;
        }
        ++report.converted;
    }

    // The old tree is removed only after the whole build has succeeded. If the rename fails, the
    // staged tree stays at the ".building" path.
    fs::remove_all(target, ec);
    fs::rename(staging, target, ec);
    if (ec)
        report.error = "cannot move the tree into place at " + outputRoot + ": " + ec.message();
    return report;
}
