// Archives made by the writer, loaded by the engine both ways.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "foundation/temp_folder_testing.h"
#include "resource/archive.h"
#include "resource/resource_system.h"
#include "tools/archive_writer.h"

namespace {

std::atomic<int> gLiveBlobs{0};
std::mutex gGateMutex;
std::condition_variable gGateCond;
bool gGateOpen = true;
bool gGateReached = false;

// Keeps every byte of its entry; "fail" fails the load, "gate" waits until the test opens it.
class rBlob : public cResource {
    RK_CLASS(rBlob)
public:
    rBlob() { ++gLiveBlobs; }
    ~rBlob() override { --gLiveBlobs; }
    const char* getExtension() const override { return "blob"; }
    bool load(RkStream& stream) override
    {
        bytes.resize(size_t(stream.getSize()));
        size_t got = 0;
        while (got < bytes.size()) {
            size_t n = stream.read(bytes.data() + got, std::min<size_t>(bytes.size() - got, 70000));
            if (n == 0)
                break;
            got += n;
        }
        std::string text(bytes.begin(), bytes.end());
        if (text == "gate") {
            std::unique_lock<std::mutex> lock(gGateMutex);
            gGateReached = true;
            gGateCond.notify_all();
            gGateCond.wait(lock, [] { return gGateOpen; });
        }
        return got == bytes.size() && text != "fail";
    }
    std::vector<u8> bytes;
};

} // namespace

RK_REGISTER_CLASS(rBlob, cResource)

namespace {

std::vector<u8> pattern(size_t size, u32 seed)
{
    std::mt19937 random(seed);
    std::vector<u8> out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = u8(i % 7 == 0 ? random() : i * seed); // compressible, but not trivially
    return out;
}

std::vector<u8> text(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

struct Archives : ::testing::Test {
    TestTempFolder root;
    std::unique_ptr<sResource> system;
    int liveBefore = gLiveBlobs;

    Archives() { system = std::make_unique<sResource>(root.path().c_str()); }
    ~Archives() override
    {
        system.reset();
        EXPECT_EQ(gLiveBlobs, liveBefore) << "resources were left alive";
    }

    static ArchiveEntrySource entry(const std::string& path, std::vector<u8> data, u32 quality = 2)
    {
        return {path, rBlob::sClassInfo.id(), std::move(data), quality};
    }
    void writeArchive(const std::string& name, const std::vector<ArchiveEntrySource>& entries)
    {
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(buildArchive(entries, bytes, error, 2)) << error;
        root.write("nativePC/" + name + ".arc", std::string(bytes.begin(), bytes.end()));
    }
    rArchive* load(const std::string& name, bool parallel, u32 extra = 0)
    {
        if (!parallel)
            return system->get<rArchive>(name.c_str(), sResource::REQ_LOAD | extra);
        auto* archive = system->get<rArchive>(name.c_str(), sResource::REQ_ASYNC | extra);
        system->waitIdle();
        if (archive && !archive->isReady()) {
            system->release(archive);
            return nullptr;
        }
        return archive;
    }
    rBlob* find(const std::string& path)
    {
        return static_cast<rBlob*>(system->getResource(&rBlob::sClassInfo, path.c_str(), sResource::REQ_FIND));
    }
};

// Entries that cross chunk boundaries, share chunks, and together far exceed the read ring.
std::vector<ArchiveEntrySource> mixedEntries()
{
    std::vector<ArchiveEntrySource> entries;
    for (u32 i = 0; i < 40; ++i)
        entries.push_back(Archives::entry("small\\" + std::to_string(i), pattern(100 + 37 * i, i + 1)));
    entries.push_back(Archives::entry("big\\one", pattern(3 << 20, 99)));
    for (u32 i = 0; i < 12; ++i)
        entries.push_back(Archives::entry("medium\\" + std::to_string(i), pattern(150000 + 9000 * i, 50 + i)));
    entries.push_back(Archives::entry("big\\two", pattern(5 << 20, 77)));
    return entries;
}

TEST_F(Archives, BothWaysLoadEveryEntryIdentically)
{
    auto entries = mixedEntries();
    writeArchive("mixed", entries);
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        rArchive* archive = load("mixed", parallel);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(archive->resourceCount(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            auto* blob = static_cast<rBlob*>(archive->resourceAt(u32(i)));
            ASSERT_NE(blob, nullptr) << entries[i].path;
            EXPECT_TRUE(blob->isReady());
            EXPECT_TRUE(blob->mAttr & cResource::ATTR_ARCHIVED);
            EXPECT_EQ(blob->mSize, entries[i].data.size());
            ASSERT_TRUE(blob->bytes == entries[i].data) << entries[i].path;
            rBlob* found = find(entries[i].path);
            EXPECT_EQ(found, blob); // served from the table, no disk access
            system->release(found);
        }
        system->release(archive);
        EXPECT_EQ(find("big\\one"), nullptr); // released with the archive
    }
}

TEST_F(Archives, EntriesAlreadyLoadedAreSharedNotReread)
{
    auto entries = mixedEntries();
    writeArchive("mixed", entries);
    writeArchive("other", {entry("small\\3", text("not read")), entry("extra", pattern(1000, 5))});
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        rArchive* first = load("other", false);
        ASSERT_NE(first, nullptr);
        auto* shared = static_cast<rBlob*>(first->resourceAt(0));
        rArchive* second = load("mixed", parallel);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->resourceAt(3), shared);
        EXPECT_EQ(shared->refCount(), 2);
        EXPECT_EQ(std::string(shared->bytes.begin(), shared->bytes.end()), "not read");
        system->release(first);
        EXPECT_EQ(shared->refCount(), 1); // alive for the other archive
        system->release(second);
    }
}

TEST_F(Archives, EntryQualityFollowsTheArchive)
{
    writeArchive("q", {entry("top", text("a"), 7), entry("bottom", text("b"), 0), entry("same", text("c"))});
    rArchive* archive = load("q", false, sResource::REQ_QUALITY0);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->resourceAt(0)->quality(), 4u); // 0 + 7 - 2 = 5, clamped to 4
    EXPECT_EQ(archive->resourceAt(1)->quality(), 0u);
    EXPECT_EQ(archive->resourceAt(2)->quality(), 0u);
    system->release(archive);
    archive = load("q", true);
    EXPECT_EQ(archive->resourceAt(0)->quality(), 4u);
    EXPECT_EQ(archive->resourceAt(1)->quality(), 0u);
    EXPECT_EQ(archive->resourceAt(2)->quality(), 2u);
    system->release(archive);
}

TEST_F(Archives, AFailingEntryFailsTheArchiveAndReleasesEverything)
{
    std::vector<ArchiveEntrySource> entries = mixedEntries();
    entries.insert(entries.begin() + 20, entry("broken", text("fail")));
    writeArchive("failing", entries);
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(load("failing", parallel), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_EQ(find("small\\1"), nullptr);
        EXPECT_EQ(gLiveBlobs, liveBefore);
    }
}

TEST_F(Archives, ShutdownDuringALoadEndsEveryThread)
{
    std::vector<ArchiveEntrySource> entries = mixedEntries();
    entries.insert(entries.begin() + 5, entry("held", text("gate")));
    writeArchive("held", entries);
    {
        std::lock_guard<std::mutex> lock(gGateMutex);
        gGateOpen = false;
        gGateReached = false;
    }
    auto* archive = system->get<rArchive>("held", sResource::REQ_ASYNC);
    {
        std::unique_lock<std::mutex> lock(gGateMutex);
        gGateCond.wait(lock, [] { return gGateReached; });
    }
    std::thread stopper([&] { system->stopLoader(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard<std::mutex> lock(gGateMutex);
        gGateOpen = true;
    }
    gGateCond.notify_all();
    stopper.join();
    EXPECT_TRUE(archive->state() & cResource::STATE_FAILED);
    system->release(archive);
}

TEST_F(Archives, ReferenceListsHoldWhatIsLoaded)
{
    writeArchive("base", {entry("a", text("A")), entry("b", text("B"))});
    std::vector<u8> list;
    std::string error;
    ASSERT_TRUE(buildReferenceList({sResource::makeKey(&rBlob::sClassInfo, "a"), sResource::makeKey(&rBlob::sClassInfo, "gone"),
                                    sResource::makeKey(&rBlob::sClassInfo, "b")},
                                   list, error));
    root.write("nativePC/refs.arc", std::string(list.begin(), list.end()));
    rArchive* base = load("base", false);
    rArchive* refs = load("refs", false);
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs->resourceCount(), 3u);
    EXPECT_EQ(refs->resourceAt(0), base->resourceAt(0));
    EXPECT_EQ(refs->resourceAt(1), nullptr);
    EXPECT_EQ(refs->resourceAt(2), base->resourceAt(1));
    EXPECT_EQ(base->resourceAt(0)->refCount(), 2);
    system->release(refs);
    system->release(base);
}

TEST_F(Archives, DamagedArchivesFailCleanly)
{
    std::vector<u8> good;
    std::string error;
    ASSERT_TRUE(buildArchive({entry("one", pattern(300000, 3)), entry("two", pattern(5000, 4))}, good, error));
    const size_t r0 = arc::kHeaderSize, r1 = arc::kHeaderSize + arc::kRecordSize;
    auto put32 = [](std::vector<u8>& b, size_t at, u32 v) { rkStoreU32(b.data() + at, v); };
    struct Damage {
        const char* what;
        std::function<void(std::vector<u8>&)> apply;
    } damages[] = {
        {"magic", [](auto& b) { b[0] = 'X'; }},
        {"version", [](auto& b) { b[4] = 6; }},
        {"more records than the file holds", [](auto& b) { b[6] = 0xFF; }},
        {"unterminated path", [&](auto& b) { std::fill(b.begin() + r0, b.begin() + r0 + 64, 'a'); }},
        {"absolute path", [&](auto& b) { b[r0] = '/'; }},
        {"climbing path", [&](auto& b) { std::memcpy(&b[r0], "..\\x", 5); }},
        {"unknown class", [&](auto& b) { put32(b, r0 + 64, 0x12345678); }},
        {"not a resource class", [&](auto& b) { put32(b, r0 + 64, RkObject::sClassInfo.id()); }},
        {"abstract resource class", [&](auto& b) { put32(b, r0 + 64, cResource::sClassInfo.id()); }},
        {"data beyond the file", [&](auto& b) { put32(b, r1 + 76, u32(b.size())); }},
        {"overlapping data", [&](auto& b) { put32(b, r1 + 76, RkBinaryView(b).u32At(r0 + 76) + 10); }},
        {"data inside the records", [&](auto& b) { put32(b, r0 + 76, 8); }},
        {"empty compressed data", [&](auto& b) { put32(b, r0 + 68, 0); }},
        {"inflated size too large", [&](auto& b) { put32(b, r1 + 72, 5001); }},
        {"inflated size too small", [&](auto& b) { put32(b, r1 + 72, 4999); }},
        {"corrupt deflate data", [&](auto& b) { for (size_t i = 0; i < 64; ++i) b[RkBinaryView(b).u32At(r0 + 76) + 100 + i] ^= 0x5A; }},
        {"corrupt checksum", [&](auto& b) { b[b.size() - 1] ^= 0xFF; }},
        {"truncated file", [&](auto& b) { b.resize(b.size() - 3000); }},
    };
    for (bool parallel : {false, true}) {
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(d.what) + (parallel ? " (parallel)" : " (serial)"));
            std::vector<u8> bytes = good;
            d.apply(bytes);
            root.write("nativePC/damaged.arc", std::string(bytes.begin(), bytes.end()));
            rArchive* archive = load("damaged", parallel);
            EXPECT_EQ(archive, nullptr);
            if (archive)
                system->release(archive);
            EXPECT_EQ(find("one"), nullptr);
            EXPECT_EQ(gLiveBlobs, liveBefore);
        }
    }
}

TEST(ArchiveWriter, RefusesWhatTheEngineWouldRefuse)
{
    std::vector<u8> out;
    std::string error;
    EXPECT_FALSE(buildArchive({Archives::entry("/abs", {1})}, out, error));
    EXPECT_FALSE(buildArchive({Archives::entry(std::string(64, 'x'), {1})}, out, error));
    EXPECT_FALSE(buildArchive({Archives::entry("ok", {1}, 8)}, out, error));
    EXPECT_FALSE(buildArchiveFromManifest("rNothing a\n", "/nonexistent", out, error));
    EXPECT_FALSE(buildArchiveFromManifest("rBlob missing\n", "/nonexistent", out, error));
    EXPECT_NE(error.find("no built file"), std::string::npos) << error;
}

} // namespace
