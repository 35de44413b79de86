#include "tools/music_build.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "tools/fwse_writer.h"
#include "tools/music_render.h"
#include "tools/ogg_writer.h"

namespace {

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

} // namespace

bool buildMusicScore(const std::string& text, const std::string& base, std::vector<BuiltMusicFile>& out, std::string& error)
{
    MusicScore score;
    if (!parseMusicScore(text, score, error))
        return false;
    const size_t slash = base.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
    const size_t count = score.sections.size();
    std::vector<std::vector<u8>> files(count);
    std::vector<std::string> errors(count);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++)
            if (!buildSection(score, score.sections[i], files[i], errors[i]) && errors[i].empty())
                errors[i] = "cannot be built";
    };
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(count, 1));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool)
        t.join();
    for (size_t i = 0; i < count; ++i) {
        const MusicSection& s = score.sections[i];
        if (!errors[i].empty()) {
            error = "section " + s.name + ": " + errors[i];
            return false;
        }
        out.push_back({folder + s.name + (s.kind == MusicSection::Once ? ".sew" : ".sngw"), std::move(files[i])});
    }
    return true;
}
