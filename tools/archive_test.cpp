// Archives made by the writer, loaded by the engine both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "foundation/temp_folder_testing.h"
#include "resource/archive.h"
#include "resource/resource_system.h"
#include "tools/archive_writer.h"

namespace {

// Counts the rBlob objects alive; each fixture compares it with its starting value to catch
// resources left behind.
std::atomic<int> gLiveBlobs{0};

// Gates by resource path: a load that meets a closed one waits until the test opens it.
struct Gates {
    // Guards both sets and the condition variable, which test threads and loading threads share.
    std::mutex mutex;
    std::condition_variable cond;
    // Paths whose loads wait in pass until the test opens them.
    std::set<std::string> closed;
    // Paths a load has reached, which waitReached watches.
    std::set<std::string> reached;
    // Closes these gates and forgets which were reached.
    void close(std::initializer_list<std::string> paths)
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed.insert(paths.begin(), paths.end());
        // Clearing the arrivals makes a later waitReached see only this round.
        reached.clear();
    }
    void openAll()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed.clear();
        }
        // The notify comes after unlocking; each waiting load rechecks its own path.
        cond.notify_all();
    }
    void open(const std::string& path)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed.erase(path);
        }
        cond.notify_all();
    }
    // Until a load has reached one of `paths`.
    void waitReached(std::initializer_list<std::string> paths)
    {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [&] {
            return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return reached.count(p) > 0; });
        });
    }
    // Called from a load: it records the arrival, wakes the test thread, then blocks while its
    // path is closed.
    void pass(const std::string& path)
    {
        std::unique_lock<std::mutex> lock(mutex);
        reached.insert(path);
        // The notify comes before the wait, so a test in waitReached sees the arrival even though
        // this load goes on to block.
        cond.notify_all();
        cond.wait(lock, [&] { return !closed.count(path); });
    }
} gGates;

// Keeps every byte of its entry; "fail" fails the load, "gate" waits at the gate of its path.
class rBlob : public cResource {
    RK_CLASS(rBlob)
public:
    rBlob() { ++gLiveBlobs; }
    ~rBlob() override { --gLiveBlobs; }
    const char* getExtension() const override { return "blob"; }
    // Reads the whole stream in pieces and counts each call, so tests can tell whether an object
    // was loaded twice.
    bool load(RkStream& stream) override
    {
        ++loads;
        bytes.resize(size_t(stream.getSize()));
        size_t got = 0;
        while (got < bytes.size()) {
            // Pieces are at most 70000 bytes, so a 300000-byte entry takes five reads; a zero read
            // stops the loop early.
            size_t n = stream.read(bytes.data() + got, std::min<size_t>(bytes.size() - got, 70000));
            if (n == 0)
                break;
            got += n;
        }
        std::string text(bytes.begin(), bytes.end());
        // Content "gate" blocks the load here under its own path until the test opens that gate.
        if (text == "gate")
            gGates.pass(mPath);
        // The load fails on a short read or on the content "fail".
        return got == bytes.size() && text != "fail";
    }
    std::string str() const { return std::string(bytes.begin(), bytes.end()); }
    std::vector<u8> bytes;
    std::atomic<int> loads{0}; // more than one: two loads of one object
};

} // namespace

RK_REGISTER_CLASS(rBlob, cResource)

namespace {

// Deterministic per seed. Every seventh byte comes from the seeded generator and the rest are i ×
// seed truncated, so the bytes vary but still compress.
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
    // Taken when the fixture is built and compared in the destructor.
    int liveBefore = gLiveBlobs;

    // Two inflate workers whatever the computer, so that entries do load side by side.
    Archives()
    {
        system = std::make_unique<sResource>(root.path().c_str(), 2);
        system->mForceBackGround = false;
    }
    ~Archives() override
    {
        // The system is destroyed before the count is checked, so whatever it still holds is freed
        // first.
        system.reset();
        EXPECT_EQ(gLiveBlobs, liveBefore) << "resources were left alive";
    }

    static ArchiveEntrySource entry(const std::string& path, std::vector<u8> data, u32 quality = 2)
    {
        // Quality defaults to 2, the value the quality test treats as neutral.
        return {path, rBlob::sClassInfo.id(), std::move(data), quality};
    }
    static std::vector<u8> archiveBytes(const std::vector<ArchiveEntrySource>& entries)
    {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_TRUE(buildArchive(entries, bytes, error, 2)) << error;
        return bytes;
    }
    void writeArchive(const std::string& name, const std::vector<ArchiveEntrySource>& entries)
    {
        std::vector<u8> bytes = archiveBytes(entries);
        // Archives are written under nativePC with the .arc extension, where the system loads them
        // by name.
        root.write("nativePC/" + name + ".arc", std::string(bytes.begin(), bytes.end()));
    }
    // The serial way loads at once; the parallel way queues the load and waits for the loader to
    // go idle. In both ways a failure comes back as nullptr, because an archive that is not ready
    // is released here.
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
        // Looks a resource up without loading it. The tests release what it returns and expect
        // nullptr once a resource is gone.
        return static_cast<rBlob*>(system->getResource(&rBlob::sClassInfo, path.c_str(), sResource::REQ_FIND));
    }
};

// Entries that cross chunk boundaries, share chunks, and together far exceed the read ring.
std::vector<ArchiveEntrySource> mixedEntries()
{
    std::vector<ArchiveEntrySource> entries;
    // The 40 small entries run from 100 to 1543 bytes.
    for (u32 i = 0; i < 40; ++i)
        entries.push_back(Archives::entry("small\\" + std::to_string(i), pattern(100 + 37 * i, i + 1)));
    // 3 << 20 is 3145728 bytes, and the medium entries run from 150000 to 249000 bytes.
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
            // Resources follow the order of the entries given to the writer.
            auto* blob = static_cast<rBlob*>(archive->resourceAt(u32(i)));
            ASSERT_NE(blob, nullptr) << entries[i].path;
            EXPECT_TRUE(blob->isReady());
            EXPECT_TRUE(blob->mAttr & cResource::ATTR_ARCHIVED);
            EXPECT_EQ(blob->mSize, entries[i].data.size());
            ASSERT_TRUE(blob->bytes == entries[i].data) << entries[i].path;
            rBlob* found = find(entries[i].path);
            // Finding by path returns the same object the archive holds, and each lookup adds a
            // reference that is released next.
            EXPECT_EQ(found, blob); // served from the table, no disk access
            system->release(found);
        }
        system->release(archive);
        // Once the archive is released, its entries leave the table.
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
        // "other" is always loaded serially first, so its "small\3" holding "not read" is in the
        // table before "mixed" loads.
        rArchive* first = load("other", false);
        ASSERT_NE(first, nullptr);
        auto* shared = static_cast<rBlob*>(first->resourceAt(0));
        rArchive* second = load("mixed", parallel);
        ASSERT_NE(second, nullptr);
        // Entry 3 of "mixed" is "small\3", so the archive reuses the object already loaded instead
        // of reading its own bytes.
        EXPECT_EQ(second->resourceAt(3), shared);
        EXPECT_EQ(shared->refCount(), 2);
        EXPECT_EQ(std::string(shared->bytes.begin(), shared->bytes.end()), "not read");
        system->release(first);
        // The first archive's reference is gone, and the second keeps the object alive.
        EXPECT_EQ(shared->refCount(), 1); // alive for the other archive
        system->release(second);
    }
}

// A written archive with the class and path of one record changed.
std::vector<u8> withRecord(std::vector<u8> bytes, u32 index, u32 classId, const char* path)
{
    // The record sits after the header at index × record size; the bytes are a copy, so the
    // caller's vector is unchanged.
    u8* at = bytes.data() + arc::kHeaderSize + size_t(index) * arc::kRecordSize;
    arc::Record record{};
    EXPECT_TRUE(arc::decodeRecord(at, record));
    std::memset(record.path, 0, sizeof record.path);
    // Zeroing first and copying one byte less than the field keeps the path terminated.
    std::strncpy(record.path, path, sizeof record.path - 1);
    record.classId = classId;
    arc::encodeRecord(record, at);
    return bytes;
}

TEST_F(Archives, RecordsOfOneResourceTwiceOrOfTheArchiveItselfAreRefused)
{
    const u32 blob = rBlob::sClassInfo.id(), archiveClass = rArchive::sClassInfo.id();
    const std::vector<u8> base =
        archiveBytes({entry("a", text("A")), entry("b", pattern(200000, 1)), entry("c", text("C"))});
    // An archive entry named "inner" whose first record is that same archive.
    const std::vector<u8> inner = withRecord(archiveBytes({entry("inner", text("I")), entry("d", text("D"))}), 0,
                                             archiveClass, "inner");
    // The outer archive holds "inner" as an archive entry whose own first record names "inner"
    // with the archive class.
    const std::vector<u8> holder = archiveBytes({entry("a", text("A")), {"inner", archiveClass, inner, 2}});
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        const char* message;
    } cases[] = {
        {"a record listed twice", withRecord(base, 2, blob, "a"), "entry 2 (a) repeats entry 0"},
        {"a record listed twice in other letters", withRecord(base, 1, blob, "A"), "entry 1 (A) repeats entry 0"},
        {"a record of the archive itself", withRecord(base, 1, archiveClass, "crafted"),
         "entry 1 (crafted) is the archive itself"},
        {"a record of the archive itself in other letters", withRecord(base, 2, archiveClass, "CRAFTED"),
         "entry 2 (CRAFTED) is the archive itself"},
        {"an entry that is an archive holding itself", holder, "entry 0 (inner) is the archive itself"},
    };
    for (bool parallel : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (parallel ? " (parallel)" : " (serial)"));
            root.write("nativePC/crafted.arc", std::string(c.bytes.begin(), c.bytes.end()));
            // stderr is captured so that the logged reason can be matched.
            testing::internal::CaptureStderr();
            rArchive* archive = load("crafted", parallel);
            std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(archive, nullptr);
            if (archive)
                system->release(archive);
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
            // After a refusal, nothing from the archive remains in the table and no blob is left
            // alive.
            EXPECT_EQ(find("a"), nullptr);
            for (const char* path : {"crafted", "inner"})
                EXPECT_EQ(system->getResource(&rArchive::sClassInfo, path, sResource::REQ_FIND), nullptr) << path;
            EXPECT_EQ(gLiveBlobs, liveBefore);
        }
    }
}

TEST_F(Archives, ResourcesThatExistBeforeTheArchiveAreUsedAsTheyAre)
{
    root.write("resource/ready.blob", "from its file");
    // The content "fail" makes this file's load fail, giving a resource that already exists in the
    // failed state.
    root.write("resource/failed.blob", "fail");
    const std::vector<u8> last = pattern(300000, 2);
    writeArchive("over", {entry("first", text("1")), entry("ready", text("from the archive")),
                          entry("failed", text("from the archive")), entry("last", last)});
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        auto* ready = static_cast<rBlob*>(system->getResource(&rBlob::sClassInfo, "ready", sResource::REQ_LOAD));
        auto* failed = static_cast<rBlob*>(system->getResource(&rBlob::sClassInfo, "failed", sResource::REQ_ASYNC));
        system->waitIdle();
        ASSERT_TRUE(ready && failed);
        ASSERT_EQ(failed->state(), cResource::STATE_FAILED);

        rArchive* archive = load("over", parallel);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(archive->loadedSize() == 0, parallel) << "the serial way counts what it loads";
        EXPECT_EQ(archive->resourceAt(1), ready);
        EXPECT_EQ(archive->resourceAt(2), failed);
        // Neither existing resource is loaded again: each has one load, the ready one keeps its
        // file's bytes, and the failed one stays failed.
        for (rBlob* existing : {ready, failed})
            EXPECT_EQ(existing->loads.load(), 1) << existing->mPath;
        EXPECT_EQ(ready->str(), "from its file");
        EXPECT_EQ(ready->state(), cResource::STATE_READY);
        EXPECT_EQ(failed->state(), cResource::STATE_FAILED);
        // The archive adds a reference to the existing ready resource.
        EXPECT_EQ(ready->refCount(), 2);
        auto* made = static_cast<rBlob*>(archive->resourceAt(3));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isReady() && made->bytes == last);
        system->release(archive);
        EXPECT_EQ(ready->refCount(), 1);
        system->release(ready);
        system->release(failed);
    }
}

TEST_F(Archives, AResourceQueuedBehindAnArchiveHoldingItIsLoadedOnce)
{
    // The loader waits at "first" while the archive and then "x" join its queue, so the archive
    // finds "x" waiting there; "x" is then asked for at once while the archive still loads.
    root.write("resource/first.blob", "gate");
    root.write("resource/x.blob", "from its file");
    writeArchive("behind", {entry("held", text("gate")), entry("x", text("gate")), entry("after", text("gate")),
                            entry("last", text("L"))});
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        // In parallel one worker waits at "held", so the other takes "x" before "after".
        if (parallel)
            gGates.close({"first", "held", "x", "after"});
        else
            gGates.close({"first", "x", "after"});
        // Its gate holds the loader, so the archive and "x" queue behind it.
        auto* first = static_cast<rBlob*>(system->getResource(&rBlob::sClassInfo, "first", sResource::REQ_ASYNC));
        gGates.waitReached({"first"});
        // The serial case asks for the serial way explicitly.
        const u32 way = parallel ? 0u : u32(sResource::REQ_SERIAL);
        auto* archive = system->get<rArchive>("behind", sResource::REQ_ASYNC | way);
        auto* queued = static_cast<rBlob*>(system->getResource(&rBlob::sClassInfo, "x", sResource::REQ_ASYNC));
        gGates.open("first");
        // Either arrival means the archive has reached "x" or gone past it.
        gGates.waitReached({"x", "after"}); // the archive is past "x", or loading it
        // An immediate load of "x" while the archive is still loading must return the queued
        // object.
        auto* now = static_cast<rBlob*>(system->getResource(&rBlob::sClassInfo, "x", sResource::REQ_LOAD));
        // Opening every gate lets "x", "after" and, in parallel, "held" finish.
        gGates.openAll();
        system->waitIdle();

        EXPECT_EQ(now, queued);
        ASSERT_TRUE(queued && queued->isReady());
        // One load in all shows the archive and the direct request did not both read "x".
        EXPECT_EQ(queued->loads.load(), 1);
        EXPECT_EQ(queued->str(), "from its file");
        EXPECT_TRUE(archive->isReady());
        EXPECT_EQ(archive->resourceAt(1), queued);
        system->release(now);
        system->release(queued);
        system->release(archive);
        system->release(first);
    }
}

TEST_F(Archives, EntryQualityFollowsTheArchive)
{
    writeArchive("q", {entry("top", text("a"), 7), entry("bottom", text("b"), 0), entry("same", text("c"))});
    rArchive* archive = load("q", false, sResource::REQ_QUALITY0);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->resourceAt(0)->quality(), 4u); // 0 + 7 - 2 = 5, clamped to 4
    // 0 + 0 - 2 clamps to 0.
    EXPECT_EQ(archive->resourceAt(1)->quality(), 0u);
    // 0 + 2 - 2 = 0.
    EXPECT_EQ(archive->resourceAt(2)->quality(), 0u);
    system->release(archive);
    archive = load("q", true);
    // Without REQ_QUALITY0 the test expects 2 + 7 - 2 = 7, clamped to 4, and for "same" 2 + 2 - 2
    // = 2.
    EXPECT_EQ(archive->resourceAt(0)->quality(), 4u);
    EXPECT_EQ(archive->resourceAt(1)->quality(), 0u);
    EXPECT_EQ(archive->resourceAt(2)->quality(), 2u);
    system->release(archive);
}

TEST_F(Archives, AFailingEntryFailsTheArchiveAndReleasesEverything)
{
    std::vector<ArchiveEntrySource> entries = mixedEntries();
    // The failing entry sits in the middle of the others, so entries before it have already loaded
    // when it fails.
    entries.insert(entries.begin() + 20, entry("broken", text("fail")));
    writeArchive("failing", entries);
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(load("failing", parallel), nullptr);
        // The 30-second bound turns a hang into a test failure.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_EQ(find("small\\1"), nullptr);
        EXPECT_EQ(gLiveBlobs, liveBefore);
    }
}

TEST_F(Archives, ShutdownDuringALoadEndsEveryThread)
{
    std::vector<ArchiveEntrySource> entries = mixedEntries();
    // A gated entry at index 5 keeps the loader busy while it is stopped.
    entries.insert(entries.begin() + 5, entry("held", text("gate")));
    writeArchive("held", entries);
    gGates.close({"held"});
    auto* archive = system->get<rArchive>("held", sResource::REQ_ASYNC);
    gGates.waitReached({"held"});
    std::thread stopper([&] { system->stopLoader(); });
    // The pause gives stopLoader time to begin before the gate opens.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gGates.openAll();
    stopper.join();
    // The state is tested as a bit: the interrupted archive must be marked failed.
    EXPECT_TRUE(archive->state() & cResource::STATE_FAILED);
    system->release(archive);
}

TEST_F(Archives, ReferenceListsHoldWhatIsLoaded)
{
    writeArchive("base", {entry("a", text("A")), entry("b", text("B"))});
    std::vector<u8> list;
    std::string error;
    // "gone" is never loaded, so its slot in the list is expected to stay empty.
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
    // The list holds its own reference to base's entry.
    EXPECT_EQ(base->resourceAt(0)->refCount(), 2);
    system->release(refs);

    // Loaded in the background a list is in the table while it loads: naming itself, it would
    // hold itself.
    ASSERT_TRUE(buildReferenceList(
        {sResource::makeKey(&rBlob::sClassInfo, "a"), sResource::makeKey(&rArchive::sClassInfo, "loop")}, list, error));
    root.write("nativePC/loop.arc", std::string(list.begin(), list.end()));
    // A list naming itself fails to load, leaves no table entry, and gives back its reference to
    // "a".
    EXPECT_EQ(load("loop", true), nullptr);
    EXPECT_EQ(system->getResource(&rArchive::sClassInfo, "loop", sResource::REQ_FIND), nullptr);
    EXPECT_EQ(base->resourceAt(0)->refCount(), 1);
    system->release(base);
}

TEST_F(Archives, DamagedArchivesFailCleanly)
{
    std::vector<u8> good;
    std::string error;
    ASSERT_TRUE(buildArchive({entry("one", pattern(300000, 3)), entry("two", pattern(5000, 4))}, good, error));
    // The record offsets of the first and second entries; each damage below writes into their
    // fields.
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
            // Each damage is applied to a fresh copy of the good archive.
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
    // The writer refuses an absolute path, a 64-character path, quality 8 and two paths differing
    // only in case.
    EXPECT_FALSE(buildArchive({Archives::entry("/abs", {1})}, out, error));
    EXPECT_FALSE(buildArchive({Archives::entry(std::string(64, 'x'), {1})}, out, error));
    EXPECT_FALSE(buildArchive({Archives::entry("ok", {1}, 8)}, out, error));
    EXPECT_FALSE(buildArchive({Archives::entry("a\\b", {1}), Archives::entry("A\\B", {2})}, out, error));
    EXPECT_NE(error.find("listed twice"), std::string::npos) << error;
    // One path under two classes is accepted.
    EXPECT_TRUE(buildArchive({Archives::entry("a", {1}), {"a", rArchive::sClassInfo.id(), {2}, 2}}, out, error))
        << error; // one path under two classes is two resources
    // A manifest fails on an unknown class name or a missing built file.
    EXPECT_FALSE(buildArchiveFromManifest("rNothing a\n", "/nonexistent", out, error));
    EXPECT_FALSE(buildArchiveFromManifest("rBlob missing\n", "/nonexistent", out, error));
    EXPECT_NE(error.find("no built file"), std::string::npos) << error;
}

} // namespace
