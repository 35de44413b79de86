/*
 * Tests the resource system against a temporary data folder: the fixture writes small text files
 * under resource and nativePC, builds an sResource on that root, and on tear-down checks that no
 * rCounted outlives the system. A global gate lets a test hold the loader thread inside one load,
 * so it can queue, release or request other resources meanwhile, and gLoads counts calls to load.
 * The tests cover sharing by case-blind key, failed files, background loading, shutdown, quality
 * flags, path checks, the type table and file names, resource members in object files, inflate
 * worker counts, the data-root choice and the exit on a missing file.
 */
#include "resource/resource_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/memory_stream.h"
#include "foundation/object_file.h"
#include "foundation/temp_folder_testing.h"
#include "resource/config_resource.h"
#include "resource/data_root.h"
#include "resource/resource_property.h"

namespace {

// Calls to rCounted::load; the fixture zeroes it once the system is built, so each test counts
// only its own loads.
std::atomic<int> gLoads{0};
// Live rCounted objects, rNativeCounted included; comparing it before and after a test catches
// references that were never released.
std::atomic<int> gLive{0};

// Holds a gate closed so a test can keep the loader busy with one resource.
struct Gate {
    std::mutex mutex;
    std::condition_variable cond;
    // Open by default, so a "gate" file loads straight through unless a test closed the gate
    // first.
    bool open = true;
    // Set by the loader thread on reaching the gate; close() clears it so waitEntered() waits for
    // a fresh arrival, not an old one.
    bool entered = false;
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
        entered = false;
    }
    // Notifies after dropping the lock; this wakes the loader blocked in pass().
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        cond.notify_all();
    }
    void waitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [this] { return entered; });
    }
    // Runs on the loader thread inside load: announces arrival, then blocks until release(). Both
    // sides wait on one condition variable, hence notify_all in each direction.
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cond.notify_all();
        cond.wait(lock, [this] { return open; });
    }
} gGate;

// Text resources: "fail" fails the load, "gate" waits at the gate first.
class rCounted : public cResource {
    RK_CLASS(rCounted)
public:
    rCounted() { ++gLive; }
    ~rCounted() override { --gLive; }
    const char* getExtension() const override { return "cnt"; }
    // Reads at most 63 bytes into a zeroed buffer, so the text is always terminated; returning
    // false for "fail" makes the system mark the resource failed.
    bool load(RkStream& stream) override
    {
        ++gLoads;
        char buffer[64] = {};
        stream.read(buffer, sizeof buffer - 1);
        mText = buffer;
        if (mText == "gate")
            gGate.pass();
        return mText != "fail";
    }
    std::string mText;
};

class rNativeCounted : public rCounted {
    RK_CLASS(rNativeCounted)
public:
    // ATTR_NATIVE sends the file lookup to the native folder, so this class is found as
    // nativePC/n.ncnt.
    rNativeCounted() { mAttr = ATTR_NATIVE; }
    const char* getExtension() const override { return "ncnt"; }
};

class tHolder : public RkObject {
    RK_CLASS(tHolder)
public:
    rCounted* mpData = nullptr;
    // Publishing mpData as a resource member makes object files write it as class and path, and
    // reading it swap references.
    void addProperties(RkPropertyList& list) override { rkAddResourceMember(list, "mpData", &mpData, this); }
};

} // namespace

RK_REGISTER_CLASS(rCounted, cResource)
RK_REGISTER_CLASS(rNativeCounted, rCounted)
RK_REGISTER_CLASS(tHolder, RkObject)

namespace {

struct Resources : ::testing::Test {
    TestTempFolder root;
    std::unique_ptr<sResource> system;
    // Taken before the system exists, so a test is judged only on what it leaves alive.
    int liveBefore = gLive;
    Resources()
    {
        root.write("resource/a.cnt", "alpha");
        root.write("resource/Sub/B.cnt", "beta");
        root.write("resource/empty.cnt", "");
        root.write("resource/bad.cnt", "fail");
        root.write("resource/slow.cnt", "gate");
        root.write("nativePC/n.ncnt", "native");
        // The temporary root is passed explicitly, so the system never falls back to the data root
        // found at start.
        system = std::make_unique<sResource>(root.path().c_str());
        gLoads = 0;
    }
    ~Resources() override
    {
        // The system goes first, so the count below shows what is still alive once it is gone.
        system.reset();
        EXPECT_EQ(gLive, liveBefore) << "resources were left alive";
    }
    rCounted* get(const char* path, u32 flags = sResource::REQ_LOAD)
    {
        return static_cast<rCounted*>(system->getResource(&rCounted::sClassInfo, path, flags));
    }
};

TEST_F(Resources, ImmediateLoadsAreSharedByClassAndPathIgnoringCase)
{
    rCounted* a = get("a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isReady());
    EXPECT_EQ(a->mText, "alpha");
    // mSize is the file's byte count: 5 for "alpha".
    EXPECT_EQ(a->mSize, 5u);
    EXPECT_STREQ(a->mPath, "a");
    // makeKey hashes the lower-cased path, so "A" gives the same key as "a".
    EXPECT_EQ(a->id(), sResource::makeKey(&rCounted::sClassInfo, "A"));

    // Same key, so this is the same object with one more reference and no second load.
    rCounted* again = get("A");
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->refCount(), 2);
    EXPECT_EQ(gLoads, 1);

    rCounted* sub = get("sub\\b"); // the file on disk is Sub/B.cnt
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mText, "beta");

    auto* native = static_cast<rCounted*>(system->getResource(&rNativeCounted::sClassInfo, "n", sResource::REQ_LOAD));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->mText, "native");
    // A different class with the same kind of path gets its own key and its own resource.
    EXPECT_NE(static_cast<cResource*>(native), static_cast<cResource*>(a));

    system->release(again);
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(system->findResource(a->id()), a);
    system->release(a);
    system->release(a);
    EXPECT_EQ(system->findResource(sResource::makeKey(&rCounted::sClassInfo, "a")), nullptr);
    system->release(sub);
    system->release(native);
}

// An empty file fails before load is called; "bad" reaches load and fails there; REQ_FIND without
// REQ_LOAD for a path not in the table gives null and starts no load.
TEST_F(Resources, EmptyAndDamagedFilesFail)
{
    EXPECT_EQ(get("empty"), nullptr);
    EXPECT_EQ(gLoads, 0); // an empty file is never handed to load
    EXPECT_EQ(get("bad"), nullptr);
    EXPECT_EQ(gLoads, 1);
    EXPECT_EQ(get("a", sResource::REQ_FIND), nullptr);
    EXPECT_EQ(gLoads, 1);
}

TEST_F(Resources, BackgroundRequestsFinishOnTheLoader)
{
    rCounted* a = get("a", sResource::REQ_ASYNC);
    ASSERT_NE(a, nullptr);
    rCounted* bad = get("bad", sResource::REQ_ASYNC);
    system->waitIdle();
    EXPECT_TRUE(a->isReady());
    EXPECT_EQ(a->mText, "alpha");
    EXPECT_EQ(a->refCount(), 1); // the queue let go
    EXPECT_TRUE(bad->state() & cResource::STATE_FAILED);
    EXPECT_EQ(get("bad"), nullptr); // a failed resource is answered as failed
    system->release(bad);
    system->release(a);

    // Released before the loader reached it: still loaded, then destroyed.
    gGate.close();
    rCounted* slow = get("slow", sResource::REQ_ASYNC);
    gGate.waitEntered();
    rCounted* queued = get("sub\\b", sResource::REQ_ASYNC);
    system->release(queued);
    gGate.release();
    system->waitIdle();
    system->release(slow);
    EXPECT_EQ(gLoads, 4);
}

// A queued resource (state 0) asked for with REQ_LOAD is taken out of the queue and loaded on the
// caller's thread; one the loader is already working on makes another thread's REQ_LOAD request
// wait until the load ends.
TEST_F(Resources, LoadRequestsNeverGetAnUnfinishedResource)
{
    gGate.close();
    rCounted* slow = get("slow", sResource::REQ_ASYNC);
    gGate.waitEntered(); // the loader is busy with "slow"
    rCounted* queued = get("a", sResource::REQ_ASYNC);
    EXPECT_EQ(queued->state(), 0);

    rCounted* now = get("a"); // taken out of the queue and loaded here
    EXPECT_EQ(now, queued);
    EXPECT_TRUE(now->isReady());

    std::thread waiter([&] {
        rCounted* same = get("slow"); // in progress on the loader: waits for it
        EXPECT_EQ(same, slow);
        EXPECT_TRUE(same && same->isReady());
        system->release(same);
    });
    // Gives the waiter time to block on "slow" before the gate opens; the expectations hold either
    // way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gGate.release();
    waiter.join();
    system->waitIdle();
    system->release(now);
    // now and queued are the same object holding two references, so both are released.
    system->release(queued);
    system->release(slow);
}

// stopLoader runs on its own thread so the test can open the gate while it waits for the load in
// progress; afterwards the still-queued "a" is failed and cancelled, the queue's reference is
// gone, and later requests fail at once.
TEST_F(Resources, ShutdownFailsWhatIsStillQueued)
{
    gGate.close();
    rCounted* slow = get("slow", sResource::REQ_ASYNC);
    gGate.waitEntered();
    rCounted* queued = get("a", sResource::REQ_ASYNC);
    std::thread stopper([&] { system->stopLoader(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gGate.release();
    stopper.join();
    EXPECT_TRUE(queued->state() & cResource::STATE_FAILED);
    EXPECT_TRUE(queued->state() & cResource::STATE_CANCELLED);
    EXPECT_EQ(queued->refCount(), 1);
    rCounted* late = get("sub\\b", sResource::REQ_ASYNC);
    EXPECT_TRUE(late->state() & cResource::STATE_FAILED);
    system->release(late);
    system->release(queued);
    system->release(slow);
}

// No quality flag gives 2; with two flags set, each case shows the higher-numbered one winning.
TEST_F(Resources, QualityFlags)
{
    struct Case {
        u32 flags;
        u32 quality;
    } cases[] = {
        {0, 2},
        {sResource::REQ_QUALITY0, 0},
        {sResource::REQ_QUALITY1 | sResource::REQ_QUALITY4, 4},
        {sResource::REQ_QUALITY3 | sResource::REQ_QUALITY0, 3},
    };
    for (const Case& c : cases) {
        rCounted* r = get("a", sResource::REQ_LOAD | c.flags);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->quality(), c.quality) << c.flags;
        system->release(r);
    }
}

// ".." is refused only as a whole path element ("a..b" and "..hidden" pass), as are rooted,
// drive-letter and 64-character paths; a null path and a class that is no resource also give null.
TEST_F(Resources, PathsThatCouldEscapeAreRefused)
{
    struct Case {
        const char* path;
        bool accepted;
    } cases[] = {
        {"a", true},
        {"sub\\b", true},
        {"a..b", true},
        {"..hidden", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\root", false},
        {"C:\\x", false},
        {"..\\a", false},
        {"sub\\..\\..\\a", false},
        {"sub/../a", false},
        {"sub\\..", false},
        {"0123456789012345678901234567890123456789012345678901234567890123", false}, // 64 characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sResource::isAcceptablePath(c.path), c.accepted) << c.path;
        if (!c.accepted) {
            EXPECT_EQ(get(c.path), nullptr) << c.path;
        }
    }
    EXPECT_EQ(system->getResource(&rCounted::sClassInfo, nullptr, sResource::REQ_LOAD), nullptr);
    EXPECT_EQ(system->getResource(&RkObject::sClassInfo, "a", sResource::REQ_LOAD), nullptr);
}

TEST_F(Resources, TypeTableKnowsExtensionsAndFolders)
{
    const sResource::TypeInfo* config = system->typeInfo(&rConfig::sClassInfo);
    ASSERT_NE(config, nullptr);
    EXPECT_STREQ(config->mExt, "cfg");
    EXPECT_EQ(config->mAttr & cResource::ATTR_NATIVE, cResource::ATTR_NATIVE);
    char path[260];
    ASSERT_TRUE(system->getFilePath(&rCounted::sClassInfo, "x\\y", path, sizeof path));
    // The file name joins root, type folder, path and extension with backslashes.
    EXPECT_EQ(std::string(path), root.path() + "\\resource\\x\\y.cnt");
    ASSERT_TRUE(system->getFilePath(&rNativeCounted::sClassInfo, "n", path, sizeof path));
    EXPECT_EQ(std::string(path), root.path() + "\\nativePC\\n.ncnt");
    // tHolder is no resource class, so it has no entry in the type table and no file name.
    EXPECT_FALSE(system->getFilePath(&tHolder::sClassInfo, "n", path, sizeof path));
}

// Writing stores the member as rtype and path; reading into copy replaces its "a" with "sub\b",
// raising that count to 2 and releasing "a", which then leaves the table.
TEST_F(Resources, ResourceMembersRoundTripThroughText)
{
    tHolder holder;
    holder.mpData = get("sub\\b");
    RkMemoryStream out;
    ASSERT_TRUE(rkWriteObjectFile(out, "T", &holder, RkObjectFileMode::Scene));
    std::string text(reinterpret_cast<const char*>(out.data()), out.getSize());
    EXPECT_NE(text.find("<custom name=\"mpData\" ctype=\"resource\" rtype=\"rCounted\" path=\"sub\\b\"/>"),
              std::string::npos)
        << text;

    tHolder copy;
    copy.mpData = get("a"); // replaced, and its reference given back
    RkMemoryStream in(text.data(), text.size());
    ASSERT_TRUE(rkReadObjectFile(in, &copy, RkObjectFileMode::Scene));
    EXPECT_EQ(copy.mpData, holder.mpData);
    EXPECT_EQ(holder.mpData->refCount(), 2);
    EXPECT_EQ(system->findResource(sResource::makeKey(&rCounted::sClassInfo, "a")), nullptr);
    system->release(copy.mpData);
    system->release(holder.mpData);
}

// Processors minus one, at least 1 and at most 3: 1 and 2 give 1, 3 gives 2, 8 gives 3.
TEST(ResourceSystem, InflateWorkersFollowTheProcessorCount)
{
    EXPECT_EQ(sResource::inflateWorkersFor(1), 1u);
    EXPECT_EQ(sResource::inflateWorkersFor(2), 1u);
    EXPECT_EQ(sResource::inflateWorkersFor(3), 2u);
    EXPECT_EQ(sResource::inflateWorkersFor(8), 3u);
}

// A start folder with a resource folder wins; otherwise a data folder beside the program that
// holds nativePC; with neither, the result here is the bare folder.
TEST(DataRoot, PrefersTheStartFolderThenTheTreeBesideTheProgram)
{
    TestTempFolder start, program, bare;
    start.write("resource/x", "");
    program.write("data/nativePC/y", "");
    EXPECT_EQ(rkChooseDataRoot(start.path(), program.path()), start.path());
    EXPECT_EQ(rkChooseDataRoot(bare.path(), program.path()), program.path() + "/data");
    EXPECT_EQ(rkChooseDataRoot(bare.path(), bare.path()), bare.path());
}

using ResourcesDeathTest = Resources;

TEST_F(ResourcesDeathTest, MissingFileStopsWithItsName)
{
    // The exit code is 1, and the message names the file with the class's extension.
    EXPECT_EXIT(get("nothing\\here"), ::testing::ExitedWithCode(1), "Failed open file\\. .*nothing.here\\.cnt");
}

} // namespace
