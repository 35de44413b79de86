/*
 * Keeps one shared instance per (class, path) key in a probed hash table guarded by the recursive
 * `mLock`, each with a reference count. `getResource` only looks up (REQ_FIND), loads on the
 * caller's thread (REQ_LOAD) or enters the resource and queues it for the loader thread
 * (REQ_ASYNC). The loader pops the queue, loads from file, drops the queue's reference and signals
 * `mFinished`. A caller that needs a still-queued resource at once takes it off the queue and
 * loads it itself. Archive entries enter the same table through `newArchiveEntry`, and
 * `stopLoader` cancels everything, joins the loader and fails whatever was never served.
 */
#include "resource/resource_system.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/main_system.h"
#include "foundation/crc.h"
#include "foundation/fatal.h"
#include "foundation/file.h"
#include "foundation/file_stream.h"
#include "foundation/object_file.h"
#include "foundation/property.h"
#include "platform/processor.h"
#include "resource/archive.h"
#include "resource/archive_decompress_stream.h"
#include "resource/archive_streamer.h"
#include "resource/data_root.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(sResource, cSystem)
RK_REGISTER_CLASS(sResource::TypeInfo, RkObject)
RK_REGISTER_CLASS(sResource::RemoteInfo, RkStream)

namespace {

// A null path is printed as "(null)".
void logRefusal(const char* path, const char* why)
{
    std::fprintf(stderr, "Resource path refused (%s): %s\n", why, path ? path : "(null)");
}

} // namespace

sResource::sResource(const char* rootDirectory, u32 inflateWorkers)
{
    // The worker count comes from the argument, or else from the logical processor count, taken
    // from the main system when it exists.
    u32 logical = sMain::sInstance ? sMain::sInstance->mCPULogicalProcessorNum
                                   : platform::queryProcessor().logicalProcessors;
    mWorkerCount = inflateWorkers ? inflateWorkers : inflateWorkersFor(logical);
    // On a single logical processor every new request gets REQ_SERIAL added in `getResource`.
    mForceBackGround = logical == 1;
    rkRegisterResourcePropertyType();
    // Without an explicit root, the data root is searched next to the current directory and the
    // executable.
    setRootDirectory(rootDirectory ? rootDirectory : rkFindDataRoot().c_str());
    buildTypeTable();
    mStreamer = std::make_unique<ArchiveStreamer>(*this, mWorkerCount);
    // The loader thread starts last, once the path, the type table and the streamer are in place.
    mLoader.start("ResourceLoader", [this] { loaderMain(); });
}

// `stopLoader` returns at once if it has already run, so an earlier explicit stop is fine.
sResource::~sResource() { stopLoader(); }

namespace {
// Set by threads that call `markResourceThread`, the loader among them, so `finishForCaller` can
// tell when it must not wait.
thread_local bool tResourceThread = false;
}

void sResource::markResourceThread() { tResourceThread = true; }
bool sResource::isResourceThread() { return tResourceThread; }

void sResource::announceFinished()
{
    { // taken so that a requester between its check and its wait cannot miss the news
        std::lock_guard<std::recursive_mutex> lock(mLock);
    }
    // The notify comes after the lock is released, so woken waiters do not block on it right away.
    mFinished.notify_all();
}

// 1 or 2 logical processors give 1 worker, 3 give 2, and 4 or more give 3 (capped).
u32 sResource::inflateWorkersFor(u32 logical) { return logical <= 2 ? 1 : logical - 1 > 3 ? 3 : logical - 1; }

// Folder paths are built with backslash separators: root + "\" + folder name.
void sResource::setRootDirectory(const char* root)
{
    mRootDirectory = root;
    std::string resource = std::string(root) + "\\" + mResourceFolder.c_str();
    std::string native = std::string(root) + "\\" + mNativeFolder.c_str();
    mResourcePath = resource.c_str();
    mNativePath = native.c_str();
}

// The low 32 bits are the CRC of the lowercased path, the high 32 bits the class id. "Chr\Pl00"
// and "chr\pl00" therefore share a key, while the same path under two classes does not.
u64 sResource::makeKey(const RkClassInfo* type, const char* path)
{
    char lower[cResource::kMaxPath];
    size_t n = 0;
    // At most 63 characters are hashed; no terminator is needed because `rkCrc` gets the length.
    for (; path[n] && n + 1 < sizeof lower; ++n)
        lower[n] = char(std::tolower(u8(path[n])));
    return u64(rkCrc(lower, n)) | (u64(type->id()) << 32);
}

// Accepts only relative paths of 1 to 63 characters without ':' and without ".." as a whole
// component. "a\..\b" is refused, while "..x" and "a..b" pass. The reason, or null, goes to `why`
// when it is given.
bool sResource::isAcceptablePath(const char* path, const char** why)
{
    const char* reason = nullptr;
    if (!path || !*path)
        reason = "empty";
    else if (std::strlen(path) >= cResource::kMaxPath)
        reason = "too long";
    else if (path[0] == '/' || path[0] == '\\' || std::strchr(path, ':'))
        reason = "absolute";
    else {
        // ".." as a whole component, with either separator
        for (const char* p = path; *p; ++p) {
            bool startsComponent = p == path || p[-1] == '\\' || p[-1] == '/';
            if (startsComponent && p[0] == '.' && p[1] == '.' && (p[2] == 0 || p[2] == '\\' || p[2] == '/')) {
                reason = "climbs out of its folder";
                break;
            }
        }
    }
    if (why)
        *why = reason;
    return reason == nullptr;
}

// Probes `kProbes` buckets, bucket s being chosen by the low bits of `key >> s`. Every probe is
// scanned and null slots do not end the search, so holes left by `removeLocked` never hide a later
// entry.
cResource* sResource::findLocked(u64 key) const
{
    for (u32 s = 0; s < kProbes; ++s) {
        const auto& bucket = mTable[(key >> s) & (kBuckets - 1)];
        for (cResource* r : bucket)
            if (r && r->mID == key)
                return r;
    }
    return nullptr;
}

// Takes the first free slot along the same probe sequence `findLocked` uses, so anything inserted
// here is found there.
bool sResource::insertLocked(cResource* resource)
{
    for (u32 s = 0; s < kProbes; ++s) {
        for (cResource*& slot : mTable[(resource->mID >> s) & (kBuckets - 1)]) {
            if (!slot) {
                slot = resource;
                return true;
            }
        }
    }
    // Callers ignore the result: an unshared resource is never found again, so a later request
    // makes a new instance, and `removeLocked` simply finds nothing.
    return false; // a full neighbourhood: the resource works but is not shared
}

void sResource::removeLocked(cResource* resource)
{
    for (u32 s = 0; s < kProbes; ++s)
        for (cResource*& slot : mTable[(resource->mID >> s) & (kBuckets - 1)])
            if (slot == resource) {
                slot = nullptr;
                return;
            }
}

// The reference is added under the lock, so a concurrent `release` cannot delete the resource
// between the lookup and the caller's use.
cResource* sResource::findResource(u64 key)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    cResource* found = findLocked(key);
    if (found)
        ++found->mRefCount;
    return found;
}

void sResource::addRef(cResource* resource)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (resource->mRefCount < 1)
        rkFatal("Resource %s was referenced after its last release.", resource->mPath);
    ++resource->mRefCount;
}

// Null is ignored. At zero the resource leaves the table while the lock is held, so no
// `findResource` can hand it out again before it is deleted.
void sResource::release(cResource* resource)
{
    if (!resource)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (resource->mRefCount < 1)
            rkFatal("Resource %s was released more often than it was referenced.", resource->mPath);
        if (--resource->mRefCount > 0)
            return;
        removeLocked(resource);
    }
    // Outside the lock: the destructor releases what the resource holds.
    resource->unload();
    delete resource;
}

// Builds "<folder>\<path>.<ext>", with the native or the resource folder chosen by ATTR_NATIVE.
// Returns false when `snprintf` fails or the name would be cut short.
bool sResource::buildFileName(const cResource& resource, bool flat, char* out, size_t outSize) const
{
    const char* folder = (resource.mAttr & cResource::ATTR_NATIVE) ? mNativePath.c_str() : mResourcePath.c_str();
    char path[cResource::kMaxPath];
    // `mPath` has the same kMaxPath size as `path`.
    std::strcpy(path, resource.mPath);
    // Only backslashes are removed: "chr\pl00" becomes "chrpl00", and forward slashes stay.
    if (flat) { // one folder level: every separator inside the resource path goes
        char* w = path;
        for (const char* r = path; *r; ++r)
            if (*r != '\\')
                *w++ = *r;
        *w = 0;
    }
    int n = std::snprintf(out, outSize, "%s\\%s.%s", folder, path, resource.getExtension());
    return n > 0 && size_t(n) < outSize;
}

// Works from the type table instead of an instance, so no resource object is needed; classes
// missing from the table give false. `out` is written only when the whole name fits both `buffer`
// and `outSize`.
bool sResource::getFilePath(const RkClassInfo* type, const char* path, char* out, size_t outSize) const
{
    const TypeInfo* info = typeInfo(type);
    if (!info || !path)
        return false;
    const char* folder = (info->mAttr & cResource::ATTR_NATIVE) ? mNativePath.c_str() : mResourcePath.c_str();
    char buffer[1024];
    int n = std::snprintf(buffer, sizeof buffer, "%s\\%s.%s", folder, path, info->mExt);
    if (n <= 0 || size_t(n) >= outSize || size_t(n) >= sizeof buffer)
        return false;
    std::memcpy(out, buffer, size_t(n) + 1);
    return true;
}

void sResource::loadFromFile(cResource& resource, bool flat, bool async)
{
    char name[1024];
    if (!buildFileName(resource, flat, name, sizeof name)) {
        std::fprintf(stderr, "Resource %s: its file name is too long.\n", resource.mPath);
        resource.addState(cResource::STATE_FAILED);
        return;
    }
    RkFile file;
    // Background loads open the file in async mode; a call from a caller's thread opens it
    // plainly.
    file.open(name, async ? RkFile::MODE_READ | RkFile::MODE_ASYNC : RkFile::MODE_READ); // a missing file stops
    RkFileStream stream(&file);
    u64 size = file.getSize();
    // Sizes above 32 bits are clamped: a 5 GiB file records 0xFFFFFFFF.
    resource.mSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(size);
    // An empty file counts as failed without calling `load`.
    bool loaded = size != 0 && resource.load(stream);
    file.close();
    if (!loaded)
        std::fprintf(stderr, "Resource %s could not be loaded from %s.\n", resource.className(), name);
    // Exactly one of READY and FAILED is set, which is what `isFinished` waits for.
    resource.addState(loaded ? cResource::STATE_READY : cResource::STATE_FAILED);
}

// The reference count starts at 1 from `cResource`, and that reference belongs to the caller.
cResource* sResource::newResource(const RkClassInfo* type, const char* path, u64 key, u32 flags)
{
    cResource* resource = rkCast<cResource>(type->newInstance());
    if (!resource) {
        std::fprintf(stderr, "Resource class %s cannot be created.\n", type->name());
        return nullptr;
    }
    resource->mID = key;
    // The highest quality flag wins, in the order 4, 3, 1, 0, with 2 as the default: QUALITY1
    // together with QUALITY3 gives 3.
    resource->mQuality = (flags & REQ_QUALITY4) ? 4 : (flags & REQ_QUALITY3) ? 3 : (flags & REQ_QUALITY1) ? 1
                         : (flags & REQ_QUALITY0)                          ? 0
                                                                           : 2;
    std::strcpy(resource->mPath, path); // checked to fit by isAcceptablePath
    return resource;
}

// Returns a counted reference or null. A held resource is returned directly, and with REQ_LOAD
// only once it has finished and succeeded. A missing one is loaded now under REQ_LOAD, queued
// under REQ_ASYNC (REQ_LOAD winning over it), or not made at all under REQ_FIND or without either
// flag.
cResource* sResource::getResource(const RkClassInfo* type, const char* path, u32 flags)
{
    const char* why = nullptr;
    if (!type || !type->isKindOf(&cResource::sClassInfo)) {
        std::fprintf(stderr, "Resource request for a class that is not a resource: %s\n", type ? type->name() : "null");
        return nullptr;
    }
    if (!isAcceptablePath(path, &why)) {
        logRefusal(path, why);
        return nullptr;
    }
    u64 key = makeKey(type, path);
    cResource* found = findResource(key);
    cResource* result = nullptr;
    if (found) {
        // The reference from `findResource` is given back when the resource ends up failed.
        if ((flags & REQ_LOAD) && !finishForCaller(found)) {
            release(found);
            return nullptr;
        }
        result = found;
    } else if (!(flags & REQ_FIND)) {
        // The forced flags apply only to newly created requests, not to resources already held.
        if (mForceHDDCache)
            flags |= REQ_CACHE;
        if (mForceBackGround)
            flags |= REQ_SERIAL;
        if (flags & REQ_LOAD)
            result = immediateLoad(type, path, key, flags);
        else if (flags & REQ_ASYNC)
            result = backgroundRequest(type, path, key, flags);
    }
    // REQ_MARK marks found resources as well as new ones.
    if (result && (flags & REQ_MARK))
        result->mAttr |= cResource::ATTR_MARK;
    return result;
}

cResource* sResource::getResourceIfPresent(const RkClassInfo* type, const char* path)
{
    // Already there (an archive may have brought it), else from its file when there is one.
    if (cResource* found = getResource(type, path, REQ_LOAD | REQ_FIND))
        return found;
    char file[1024];
    if (!getFilePath(type, path, file, sizeof file) || !RkFile::exists(file))
        return nullptr;
    return getResource(type, path, REQ_LOAD);
}

// True when the resource is ready for the caller. A resource still in the queue is loaded right
// here on the caller's thread; otherwise the caller waits for the loader's announcement.
bool sResource::finishForCaller(cResource* resource)
{
    if (resource->isFinished())
        return resource->isReady();
    std::unique_lock<std::recursive_mutex> lock(mLock);
    for (auto it = mQueue.begin(); it != mQueue.end(); ++it) {
        if (*it == resource) {
            // Still waiting for the loader: load it here instead, the caller needs it now.
            mQueue.erase(it);
            lock.unlock();
            // The state is checked again because it may have been set since the check before the
            // lock was taken.
            if (!resource->isFinished()) {
                if (resource->state() & cResource::STATE_CANCELLED)
                    resource->addState(cResource::STATE_FAILED);
                else
                    loadFromFile(*resource, resource->mAttr & cResource::ATTR_FLAT_PATH, false);
            }
            // Other threads waiting on this same resource are woken.
            mFinished.notify_all();
            // The caller still holds its own reference, so this release cannot delete the resource
            // before `isReady` is read.
            release(resource); // the queue's reference
            return resource->isReady();
        }
    }
    if (isResourceThread()) // the load in progress may be this very thread's: it cannot wait for itself
        return !(resource->state() & cResource::STATE_FAILED);
    // Waking on `mLoaderStopped` too keeps a caller from waiting forever once the loader is gone;
    // it then returns false unless the resource became ready.
    mFinished.wait(lock, [&] { return resource->isFinished() || mLoaderStopped; });
    return resource->isReady();
}

// The file is loaded outside the lock, so two threads may load the same resource at once. The
// later one discards its copy and uses the table's, which may still be queued and is finished
// through `finishForCaller`. A failed load is deleted without entering the table, so a later
// request tries again.
cResource* sResource::immediateLoad(const RkClassInfo* type, const char* path, u64 key, u32 flags)
{
    cResource* resource = newResource(type, path, key, flags);
    if (!resource)
        return nullptr;
    loadFromFile(*resource, flags & REQ_FLAT_PATH, false);
    if (!resource->isReady()) {
        delete resource;
        return nullptr;
    }
    std::unique_lock<std::recursive_mutex> lock(mLock);
    if (cResource* other = findLocked(key)) { // another thread was quicker
        ++other->mRefCount;
        lock.unlock();
        delete resource;
        if (!finishForCaller(other)) {
            release(other);
            return nullptr;
        }
        return other;
    }
    insertLocked(resource);
    return resource;
}

// The resource enters the table at once, so concurrent requests share it while it waits. It then
// holds two references, the caller's and the queue's. The request flags are copied into `mAttr`
// because the loader reads them from there later.
cResource* sResource::backgroundRequest(const RkClassInfo* type, const char* path, u64 key, u32 flags)
{
    cResource* resource = newResource(type, path, key, flags);
    if (!resource)
        return nullptr;
    if (flags & REQ_CACHE)
        resource->mAttr |= cResource::ATTR_CACHED;
    if (flags & REQ_FLAT_PATH)
        resource->mAttr |= cResource::ATTR_FLAT_PATH;
    if (flags & REQ_SERIAL)
        resource->mAttr |= cResource::ATTR_SERIAL;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (cResource* other = findLocked(key)) {
            ++other->mRefCount;
            delete resource;
            return other;
        }
        insertLocked(resource);
        // After a stop nothing will dequeue it, so it fails at once and takes no queue reference.
        if (mStop) { // nobody will load it any more
            resource->addState(cResource::STATE_CANCELLED | cResource::STATE_FAILED);
            return resource;
        }
        ++resource->mRefCount; // the queue's reference
        mQueue.push_back(resource);
    }
    mWork.notify_one();
    return resource;
}

// Runs on the loader thread. `mpLoading` covers the time between leaving the queue and finishing,
// so `isLoading` and `waitIdle` still see the work in progress. A resource already ready, for
// example one finished by an archive, is not loaded again.
void sResource::loaderMain()
{
    markResourceThread();
    mLoaderThreadId = platform::currentThreadId();
    for (;;) {
        cResource* resource;
        {
            std::unique_lock<std::recursive_mutex> lock(mLock);
            mWork.wait(lock, [this] { return mStop || !mQueue.empty(); });
            // Items still queued are left for `stopLoader`, which fails and releases them.
            if (mStop)
                return;
            resource = mQueue.front();
            mQueue.pop_front();
            mpLoading = resource;
        }
        if (!resource->isReady()) {
            if (resource->state() & cResource::STATE_CANCELLED)
                resource->addState(cResource::STATE_FAILED);
            else
                loadFromFile(*resource, resource->mAttr & cResource::ATTR_FLAT_PATH, true);
        }
        release(resource); // the queue's reference, before anyone is told the loader is idle
        {
            std::lock_guard<std::recursive_mutex> lock(mLock);
            mpLoading = nullptr;
        }
        announceFinished();
    }
}

// True while anything is queued or being loaded.
bool sResource::isLoading() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return !mQueue.empty() || mpLoading;
}

// Returns once the queue is empty and nothing is loading, or once the loader has stopped.
void sResource::waitIdle()
{
    std::unique_lock<std::recursive_mutex> lock(mLock);
    mFinished.wait(lock, [this] { return (mQueue.empty() && !mpLoading) || mLoaderStopped; });
}

// Runs in a fixed order. Every held resource is marked cancelled and `mStop` is set. Then the
// loader is woken, the streamer is cancelled, the loader is joined and the workers are destroyed.
// Only after the join is the queue taken over, when no thread can pop it any more. Running it a
// second time does nothing.
void sResource::stopLoader()
{
    std::deque<cResource*> unserved;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (mLoaderStopped)
            return;
        mStop = true;
        for (auto& bucket : mTable)
            for (cResource* r : bucket)
                if (r)
                    r->addState(cResource::STATE_CANCELLED);
    }
    mWork.notify_all();
    if (mStreamer)
        mStreamer->cancel(); // an archive being read stops at once
    mLoader.join();
    mStreamer.reset(); // the inflate workers
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        unserved.swap(mQueue);
        mLoaderStopped = true;
    }
    // Requests nobody will serve end as failed, and the queue lets go of them.
    for (cResource* r : unserved) {
        r->addState(cResource::STATE_FAILED);
        release(r);
    }
    mFinished.notify_all();
}

// Walks the class tree below `cResource` depth first, up to kMaxTypes entries. For each class it
// makes an instance of that class, or of the nearest ancestor that yields one, only to read
// `mAttr` and the extension, then deletes it. The entry records the visited class itself.
void sResource::buildTypeTable()
{
    mTypeCount = 0;
    // The lambda takes itself as a parameter because a lambda cannot name itself for recursion.
    auto visit = [this](auto&& self, const RkClassInfo* cls) -> void {
        if (mTypeCount == kMaxTypes)
            return;
        RkObject* instance = nullptr;
        // The walk up stops at the first ancestor that is not a `cResource` kind.
        for (const RkClassInfo* c = cls; c && !instance && c->isKindOf(&cResource::sClassInfo); c = c->parent())
            instance = c->newInstance();
        if (cResource* resource = rkCast<cResource>(instance)) {
            TypeInfo& info = mTypes[mTypeCount++];
            info.mAttr = resource->mAttr;
            info.mExt = resource->getExtension();
            info.mpClass = cls;
        }
        delete instance;
        for (const RkClassInfo* child = cls->child(); child; child = child->next())
            self(self, child);
    };
    for (const RkClassInfo* child = cResource::sClassInfo.child(); child; child = child->next())
        visit(visit, child);
}

// A linear search over the first `mTypeCount` entries; null for classes not in the table.
const sResource::TypeInfo* sResource::typeInfo(const RkClassInfo* type) const
{
    for (u32 i = 0; i < mTypeCount; ++i)
        if (mTypes[i].mpClass == type)
            return &mTypes[i];
    return nullptr;
}

// Writes `mRemoteInfo` as remote.xml in the root folder. `tryOpen` gives false instead of stopping
// when the file cannot be opened.
bool sResource::saveRemote()
{
    std::string name = std::string(mRootDirectory.c_str()) + "\\remote.xml";
    RkFile file;
    if (!file.tryOpen(name.c_str(), RkFile::MODE_WRITE))
        return false;
    RkFileStream stream(&file);
    bool ok = rkWriteObjectFile(stream, "RemoteInfo", &mRemoteInfo, RkObjectFileMode::Scene);
    file.close();
    return ok;
}

// Name, parent name and size are computed from `mpClass` on each read, giving "" or 0 when there
// is no class.
void sResource::TypeInfo::addProperties(RkPropertyList& list)
{
    list.add("mAttr", RK_PT_U32, &mAttr, this, RK_PA_READONLY);
    list.add("mExt", RK_PT_CSTRING, &mExt, this, RK_PA_READONLY);
    auto name = [](RkObject* o, void* out) {
        auto* info = static_cast<TypeInfo*>(o);
        *static_cast<const char**>(out) = info->mpClass ? info->mpClass->name() : "";
    };
    auto super = [](RkObject* o, void* out) {
        auto* info = static_cast<TypeInfo*>(o);
        const RkClassInfo* parent = info->mpClass ? info->mpClass->parent() : nullptr;
        *static_cast<const char**>(out) = parent && parent->name() ? parent->name() : "";
    };
    auto size = [](RkObject* o, void* out) {
        auto* info = static_cast<TypeInfo*>(o);
        *static_cast<u32*>(out) = info->mpClass ? info->mpClass->size() : 0;
    };
    list.addAccessor("mName", RK_PT_CSTRING, RK_PA_READONLY, this, name, nullptr);
    list.addAccessor("mSuper", RK_PT_CSTRING, RK_PA_READONLY, this, super, nullptr);
    list.addAccessor("mSize", RK_PT_U32, RK_PA_READONLY, this, size, nullptr);
}

void sResource::RemoteInfo::addProperties(RkPropertyList& list)
{
    list.add("mPCName", RK_PT_STRING, &mPCName, this);
    list.add("mFolderName", RK_PT_STRING, &mFolderName, this);
}

void sResource::addProperties(RkPropertyList& list)
{
    list.addGroup("Load");
    list.add("mAsyncPriority", RK_PT_U32, &mAsyncPriority, this);
    list.add("mAutoUpdate", RK_PT_BOOL, &mAutoUpdate, this);
    list.add("mOptimizeEnable", RK_PT_BOOL, &mOptimizeEnable, this);
    list.add("mForceHDDCache", RK_PT_BOOL, &mForceHDDCache, this);
    list.add("mForceBackGround", RK_PT_BOOL, &mForceBackGround, this);
    list.addGroupEnd();
    list.addGroup("BuildResource");
    list.add("mBuildComplete", RK_PT_BOOL, &mBuildComplete, this, RK_PA_READONLY);
    list.addGroupEnd();
    list.addGroup("Path");
    list.add("mRootDirectory", RK_PT_STRING, &mRootDirectory, this, RK_PA_READONLY);
    list.add("mResourceFolder", RK_PT_STRING, &mResourceFolder, this, RK_PA_READONLY);
    list.add("mNativeFolder", RK_PT_STRING, &mNativeFolder, this, RK_PA_READONLY);
    list.add("mResourcePath", RK_PT_STRING, &mResourcePath, this, RK_PA_READONLY);
    list.add("mNativePath", RK_PT_STRING, &mNativePath, this, RK_PA_READONLY);
    list.addGroupEnd();
    list.addGroup("RemotePC");
    list.addObject("mRemoteInfo", &mRemoteInfo, this);
    list.addEvent("SaveRemote", this, [](RkObject* o) { static_cast<sResource*>(o)->saveRemote(); });
    list.addGroupEnd();
    list.addGroup("TypeInfo");
    // Only the first `mTypeCount` entries of `mTypes` are published.
    list.addArray("mTypeInfo", RK_PT_CLASS, RK_PA_READONLY, this, mTypes, mTypeCount);
    list.addGroupEnd();
}

// Finds or creates the table entry for an archive record, checking twice. The first lookup is
// under the lock, the object is built outside it, and a second lookup just before inserting
// catches a racing thread. `existed` tells the caller it received a counted reference to an entry
// that was already there.
cResource* sResource::newArchiveEntry(const RkClassInfo* type, const char* path, u32 quality, u32 size, bool& existed)
{
    existed = false;
    u64 key = makeKey(type, path);
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (cResource* found = findLocked(key)) {
            ++found->mRefCount;
            existed = true;
            return found;
        }
    }
    cResource* resource = newResource(type, path, key, 0);
    if (!resource)
        return nullptr;
    // Set after `newResource`, whose flags of 0 would give quality 2.
    resource->mQuality = u16(quality);
    resource->mSize = size;
    resource->mAttr |= cResource::ATTR_ARCHIVED;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (cResource* found = findLocked(key)) { // entered meanwhile by another thread
        ++found->mRefCount;
        existed = true;
        delete resource;
        return found;
    }
    insertLocked(resource);
    return resource;
}

// Only a newly made entry is loaded here; an existing one is returned as it is and may not have
// finished yet.
cResource* sResource::loadArchiveEntry(const RkClassInfo* type, const char* path, u32 quality, u32 size,
                                       rArchive::DecompressStream& data)
{
    bool existed = false;
    cResource* resource = newArchiveEntry(type, path, quality, size, existed);
    if (!resource || existed)
        return resource;
    bool loaded = resource->load(data);
    // `data.end()` runs first, so the stream is ended even when `load` failed, and the entry
    // counts as loaded only if both succeed.
    loaded = data.end() && loaded;
    resource->addState(loaded ? cResource::STATE_READY : cResource::STATE_FAILED);
    // Wakes callers blocked in `finishForCaller` or `waitIdle` on this entry.
    announceFinished();
    if (!loaded) {
        // This is the only reference, so the failed entry leaves the table and is deleted.
        release(resource);
        return nullptr;
    }
    return resource;
}

// Enters the entry without loading it. `made` tells the caller it owns the load and must set the
// entry's state.
cResource* sResource::archivePlaceholder(const RkClassInfo* type, const char* path, u32 quality, u32 size,
                                          bool& made)
{
    bool existed = false;
    cResource* resource = newArchiveEntry(type, path, quality, size, existed);
    made = resource && !existed;
    return resource;
}

// Hands the records to the streamer built in the constructor, together with the archive's resource
// list.
bool sResource::streamArchive(rArchive& archive, RkStream& stream, const std::vector<arc::Record>& records,
                              std::string& error)
{
    return mStreamer->run(archive, stream, records, archive.mResources, error);
}
