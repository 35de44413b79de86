// Loading a 64 MiB archive (the parallel and the serial way) against inflating the same entries
// with zlib in one thread, straight from memory.
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "bench/bench_ratios.h"
#include "foundation/categories.h"
#include "resource/archive.h"
#include "resource/resource_system.h"
#include "tools/archive_writer.h"

namespace {

constexpr size_t kEntries = 64;
constexpr size_t kEntrySize = 1 << 20;

class rBenchBlob : public cResource {
    RK_CLASS(rBenchBlob)
public:
    const char* getExtension() const override { return "bblob"; }
    ~rBenchBlob() override { rkFreeAnywhere(bytes); }
    // As the program's resources that keep their file's bytes do: from the "Resource" heap, whose
    // memory stays committed from one load to the next. Not zeroed first: inflate writes every byte.
    bool load(RkStream& stream) override
    {
        size = size_t(stream.getSize());
        bytes = static_cast<u8*>(rkCategoryAlloc(RkCategory::Resource, size));
        return bytes && stream.read(bytes, size) == size;
    }
    u8* bytes = nullptr;
    size_t size = 0;
};

struct Fixture {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "qvt-archive-bench";
    std::vector<u8> archive;
    std::unique_ptr<sResource> system;
    Fixture()
    {
        rkCreateCategories(); // resources come from the category heaps, as in the program
        std::mt19937 random(7);
        std::vector<ArchiveEntrySource> entries;
        for (size_t i = 0; i < kEntries; ++i) {
            std::vector<u8> data(kEntrySize);
            // Texture-like data: smooth runs with noise, compressing to roughly a third.
            for (size_t k = 0; k < data.size(); ++k)
                data[k] = u8((k / 64 + i) * 3 + (random() & 15));
            entries.push_back({"entry" + std::to_string(i), rBenchBlob::sClassInfo.id(), std::move(data), 2});
        }
        std::string error;
        if (!buildArchive(entries, archive, error))
            throw std::runtime_error(error);
        std::filesystem::create_directories(root / "nativePC");
        std::ofstream(root / "nativePC" / "bench.arc", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
        system = std::make_unique<sResource>(root.string().c_str());
    }
    ~Fixture() { std::filesystem::remove_all(root); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ArchiveParallel(benchmark::State& state)
{
    sResource& system = *fixture().system;
    for (auto _ : state) {
        auto* archive = system.get<rArchive>("bench", sResource::REQ_ASYNC);
        system.waitIdle();
        if (!archive->isReady())
            state.SkipWithError("archive failed");
        system.release(archive);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntries * kEntrySize));
    state.counters["workers"] = system.inflateWorkerCount();
}

void BM_ArchiveSerial(benchmark::State& state)
{
    sResource& system = *fixture().system;
    for (auto _ : state) {
        auto* archive = system.get<rArchive>("bench", sResource::REQ_LOAD);
        if (!archive)
            state.SkipWithError("archive failed");
        system.release(archive);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntries * kEntrySize));
}

// Every entry into one warm buffer, or (fresh) each into new memory from the C library, kept
// until the pass ends: the second shows what committing new memory costs.
void BM_RawInflate(benchmark::State& state)
{
    const std::vector<u8>& bytes = fixture().archive;
    const bool fresh = state.range(0) != 0;
    std::vector<u8> warm(kEntrySize);
    std::vector<std::unique_ptr<u8[]>> kept(kEntries);
    for (auto _ : state) {
        for (size_t i = 0; i < kEntries; ++i) {
            arc::Record record{};
            arc::decodeRecord(bytes.data() + arc::kHeaderSize + arc::kRecordSize * i, record);
            u8* out = warm.data();
            if (fresh) {
                kept[i].reset(new u8[kEntrySize]);
                out = kept[i].get();
            }
            uLongf length = uLongf(kEntrySize);
            uncompress(out, &length, bytes.data() + record.offset, record.compressedSize);
            benchmark::DoNotOptimize(out);
        }
        for (auto& entry : kept)
            entry.reset();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntries * kEntrySize));
}

} // namespace

RK_REGISTER_CLASS(rBenchBlob, cResource)

BENCHMARK(BM_RawInflate)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv,
                                   {{"parallel loading: share of raw inflate speed", "BM_RawInflate/fresh:0",
                                     "BM_ArchiveParallel/real_time", BenchRatio::AtLeast, 0.95},
                                    {"serial loading: share of raw inflate speed", "BM_RawInflate/fresh:0",
                                     "BM_ArchiveSerial/real_time", BenchRatio::Info},
                                    {"parallel loading: share of raw inflate into fresh memory",
                                     "BM_RawInflate/fresh:1", "BM_ArchiveParallel/real_time", BenchRatio::Info},
                                    {"raw inflate: fresh memory / warm buffer", "BM_RawInflate/fresh:1",
                                     "BM_RawInflate/fresh:0", BenchRatio::Info}});
}
