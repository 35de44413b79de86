/*
 * Turns a score's text into its sound files, with an optional on-disk cache in front of the
 * rendering. buildMusicScore parses the score, derives each section's output name and asks
 * readCache for the file named by cacheName. On a miss, worker threads take section indices from a
 * shared atomic counter and run buildSection, each writing only its own slot of the files and
 * errors vectors. The results are gathered in score order. writeCache stores them through a
 * temporary file and a rename, and removeOlderRenderings then deletes the score's earlier cache
 * files.
 */
#include "tools/music_build.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tools/fwse_writer.h"
#include "tools/music_render.h"
#include "tools/ogg_writer.h"

namespace {

// Renders one section, then encodes it. A Once section goes to writeFwse with -1 for both loop
// arguments, the value RenderedSection holds when it has no loop points; a Loop section goes to
// Ogg Vorbis with the rendered loop points and the section's quality.
bool buildSection(const MusicScore& score, const MusicSection& section, std::vector<u8>& out, std::string& error)
{
    RenderedSection rendered;
    if (!renderMusicSection(score, section, rendered, error))
        return false;
    if (section.kind == MusicSection::Once)
        return writeFwse(rendered.pcm, -1, -1, out, error);
    OggWriteOptions options;
    options.quality = section.quality;
    options.loopStart = rendered.loopStart;
    options.loopEnd = rendered.loopEnd;
    return writeOggVorbis(rendered.pcm, options, out, error);
}

namespace fs = std::filesystem;

// 64-bit FNV-1a: each byte is XORed in, then multiplied by the FNV prime. The caller passes the
// running hash in, so several strings can be chained into one hash.
u64 fnv1a(u64 hash, const std::string& bytes)
{
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 0x100000001B3ull;
    return hash;
}

// A file's identity for the cache: its size and last change.
std::string fileStamp(const fs::path& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    const auto time = fs::last_write_time(path, ec);
    // When the size or time cannot be read, the stamp is "?" instead of failing the build.
    return ec ? std::string("?") : std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
}

std::string hex(u64 value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

constexpr u64 kFnvStart = 0xCBF29CE484222325ull;

// "<score>-<content>": the first part names the score, so a new rendering can retire the old.
std::string cacheName(const std::string& text, const MusicScore& score, const std::string& base)
{
    std::error_code ec;
    // The running executable's stamp joins the key, so a builder with a new size or change time
    // renders every score again.
    const std::string builder = fileStamp(fs::read_symlink("/proc/self/exe", ec));
    u64 hash = kFnvStart;
    for (const std::string& part : {text, base, builder, fileStamp(fs::path(kSoundFontFolder) / score.soundFont)})
        hash = fnv1a(fnv1a(hash, part), std::string(1, '\0'));
    // The first half hashes only the base, so every rendering of one score shares the prefix that
    // removeOlderRenderings matches; the second half changes with any of the four parts.
    return hex(fnv1a(kFnvStart, base)) + "-" + hex(hash) + ".music";
}

// Earlier renderings of the same score, which nothing will ask for again.
void removeOlderRenderings(const fs::path& kept)
{
    const std::string name = kept.filename().string();
    // Hex digits hold no '-', so the first dash ends the 16-digit score part, and the prefix is
    // that part with its dash.
    const std::string prefix = name.substr(0, name.find('-') + 1);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kept.parent_path(), ec)) {
        const std::string other = entry.path().filename().string();
        if (other != name && other.compare(0, prefix.size(), prefix) == 0)
            fs::remove(entry.path(), ec);
    }
}

// The cached files: u32 count, then per file u32 name length, the name, u64 size, the bytes. Only
// a file holding exactly the `expected` names, in order, is taken.
bool readCache(const fs::path& file, const std::vector<std::string>& expected, std::vector<BuiltMusicFile>& out)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    auto take = [&](void* to, size_t n) {
        // `at` never passes bytes.size(), so the subtraction cannot wrap; a missing or short file
        // fails here rather than reading past the end.
        if (n > bytes.size() - at)
            return false;
        std::memcpy(to, bytes.data() + at, n);
        at += n;
        return true;
    };
    u32 count = 0;
    if (!take(&count, 4) || count != expected.size())
        return false;
    std::vector<BuiltMusicFile> files(count);
    for (BuiltMusicFile& f : files) {
        u32 length = 0;
        u64 size = 0;
        if (!take(&length, 4) || length > 4096)
            return false;
        f.relative.resize(length);
        if (!take(f.relative.data(), length) || f.relative != expected[size_t(&f - files.data())] ||
            !take(&size, 8) || size > bytes.size() - at)
            return false;
        f.bytes.resize(size_t(size));
        if (!take(f.bytes.data(), size_t(size)))
            return false;
    }
    // Trailing bytes also refuse the file, so only an exact match is taken.
    if (at != bytes.size())
        return false;
    out = std::move(files);
    return true;
}

void writeCache(const fs::path& file, const std::vector<BuiltMusicFile>& files)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The cache is written under a ".partial" name and renamed into place, so readCache never sees
    // a half-written file under the real name.
    const fs::path partial = file.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const u32 count = u32(files.size());
        out.write(reinterpret_cast<const char*>(&count), 4);
        for (const BuiltMusicFile& f : files) {
            const u32 length = u32(f.relative.size());
            const u64 size = f.bytes.size();
            out.write(reinterpret_cast<const char*>(&length), 4);
            out.write(f.relative.data(), length);
            out.write(reinterpret_cast<const char*>(&size), 8);
            out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(size));
        }
        // A failed write skips the rename, so no incomplete file takes the cache name;
        // buildMusicScore still returns true.
        if (!out)
            return;
    }
    fs::rename(partial, file, ec);
    if (!ec)
        removeOlderRenderings(file);
}

} // namespace

bool buildMusicScore(const std::string& text, const std::string& base, std::vector<BuiltMusicFile>& out, std::string& error,
                     const std::string& cacheFolder)
{
    MusicScore score;
    if (!parseMusicScore(text, score, error))
        return false;
    const size_t slash = base.rfind('/');
    // Output names go beside the score: base "nativePC/a/sounds" gives folder "nativePC/a/", so
    // section chime becomes "nativePC/a/chime.sew".
    const std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
    const size_t count = score.sections.size();
    std::vector<std::string> names;
    for (const MusicSection& s : score.sections)
        names.push_back(folder + s.name + (s.kind == MusicSection::Once ? ".sew" : ".sngw"));
    const fs::path cached = cacheFolder.empty() ? fs::path() : fs::path(cacheFolder) / cacheName(text, score, base);
    if (!cached.empty() && readCache(cached, names, out))
        return true;
    std::vector<std::vector<u8>> files(count);
    std::vector<std::string> errors(count);
    std::atomic<size_t> next{0};
    // Each next++ hands out one index, so every section is built by exactly one thread. A failing
    // build that left no reason gets one, so the loop below sees the failure.
    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++)
            if (!buildSection(score, score.sections[i], files[i], errors[i]) && errors[i].empty())
                errors[i] = "cannot be built";
    };
    // hardware_concurrency may report 0, hence the floor of 1, and there are never more threads
    // than sections; the calling thread is one of them, so threads - 1 are started.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(count, 1));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool)
        t.join();
    for (size_t i = 0; i < count; ++i) {
        // The first failing section in score order is reported, whichever thread failed first.
        if (!errors[i].empty()) {
            error = "section " + score.sections[i].name + ": " + errors[i];
            return false;
        }
        out.push_back({names[i], std::move(files[i])});
    }
    if (!cached.empty())
        writeCache(cached, out);
    return true;
}
