#pragma once
// The resource system: the table of live resources, file names from class and path, loading at
// once or on the loader thread, and destruction when the last reference goes.
#include <condition_variable>
#include <deque>
#include <memory>
#include <vector>
#include <mutex>
#include <string>

#include "foundation/system.h"
#include "foundation/string.h"
#include "foundation/stream.h"
#include "platform/thread.h"
#include "resource/archive.h"
#include "resource/resource.h"

class ArchiveStreamer;

class sResource : public cSystem {
    RK_CLASS(sResource)

public:
    enum : u32 {
        REQ_LOAD = 0x0001,
        REQ_ASYNC = 0x0002,
        REQ_CACHE = 0x0004,
        REQ_FLAT_PATH = 0x0010,
        REQ_SERIAL = 0x0020,
        REQ_FIND = 0x0080,
        REQ_MARK = 0x0100,
        REQ_QUALITY0 = 0x1000,
        REQ_QUALITY1 = 0x2000,
        REQ_QUALITY3 = 0x4000,
        REQ_QUALITY4 = 0x8000,
    };
    static constexpr u32 kBuckets = 2048;
    static constexpr u32 kSlots = 4;
    static constexpr u32 kProbes = 17;
    static constexpr u32 kMaxTypes = 256;

    // A resource class and where its files lie.
    class TypeInfo : public RkObject {
        RK_CLASS(TypeInfo)
    public:
        u32 mAttr = 0;
        const char* mExt = "";
        const RkClassInfo* mpClass = nullptr;
        void addProperties(RkPropertyList& list) override;
    };

    // A remote computer and folder, kept for the tools; only ever written.
    class RemoteInfo : public RkStream {
        RK_CLASS(RemoteInfo)
    public:
        RkString mPCName;
        RkString mFolderName;
        void addProperties(RkPropertyList& list) override;
    };

    class DecompressStream;

    static inline sResource* sInstance = nullptr;

    // `rootDirectory` null: the data root the program found at start. `inflateWorkers` 0: as
    // inflateWorkersFor() gives for this computer.
    explicit sResource(const char* rootDirectory = nullptr, u32 inflateWorkers = 0);
    ~sResource() override;

    // A counted reference to the resource of class `type` at `path` (no extension), or null.
    // REQ_LOAD hands out only loaded resources: one still queued is loaded first, one that
    // failed is answered with null. REQ_ASYNC returns at once; watch the resource's state.
    cResource* getResource(const RkClassInfo* type, const char* path, u32 flags);
    template <class T> T* get(const char* path, u32 flags = REQ_LOAD)
    {
        return static_cast<T*>(getResource(&T::sClassInfo, path, flags));
    }
    // A loaded resource, or null when it does not load or has no file (get() with a missing
    // file stops the program, as a missing data file does).
    cResource* getResourceIfPresent(const RkClassInfo* type, const char* path);
    template <class T> T* getIfPresent(const char* path)
    {
        return static_cast<T*>(getResourceIfPresent(&T::sClassInfo, path));
    }
    cResource* findResource(u64 key);
    void addRef(cResource* resource);
    void release(cResource* resource);
    // The file name of a class and path; false when the class is unknown or it does not fit.
    bool getFilePath(const RkClassInfo* type, const char* path, char* out, size_t outSize) const;
    bool isLoading() const;
    void stopLoader();
    // Blocks until the loader has nothing left to do (or was stopped).
    void waitIdle();

    // The key of a class and path: hash of the lower-cased path, class id above it.
    static u64 makeKey(const RkClassInfo* type, const char* path);
    // Paths are relative, short enough for mPath and never climb out of their folder.
    static bool isAcceptablePath(const char* path, const char** why = nullptr);

    const char* resourceFolder() const { return mResourcePath.c_str(); }
    const char* nativeFolder() const { return mNativePath.c_str(); }
    void setRootDirectory(const char* root);
    u32 typeCount() const { return mTypeCount; }
    const TypeInfo* typeInfo(const RkClassInfo* type) const;
    u32 inflateWorkerCount() const { return mWorkerCount; }
    // One inflate worker per processor beyond the first, one to three.
    static u32 inflateWorkersFor(u32 logicalProcessors);
    bool saveRemote();

    // Archive support. An entry's resource: the one in the table (one more reference, nothing
    // read), or a new one loaded from `data`; null when that load fails.
    cResource* loadArchiveEntry(const RkClassInfo* type, const char* path, u32 quality, u32 size,
                                rArchive::DecompressStream& data);
    // The same without loading: a new resource waits, state 0, for the parallel way to fill it.
    // `made` tells it is new; only then is it the archive's to load, as nobody else will.
    cResource* archivePlaceholder(const RkClassInfo* type, const char* path, u32 quality, u32 size, bool& made);
    // The parallel way, on the loader thread.
    bool streamArchive(rArchive& archive, RkStream& stream, const std::vector<arc::Record>& records,
                       std::string& error);
    // Wakes requesters waiting for a load to finish.
    void announceFinished();
    // The loader and inflate threads never wait for a load: it may be their own.
    static void markResourceThread();
    static bool isResourceThread();

    void addProperties(RkPropertyList& list) override;

    u32 mAsyncPriority = 0;
    bool mAutoUpdate = true;
    bool mOptimizeEnable = true;
    bool mForceHDDCache = false;
    bool mForceBackGround = false;
    bool mBuildComplete = false;
    RkString mRootDirectory;
    RkString mResourceFolder{"resource"};
    RkString mNativeFolder{"nativePC"};
    RkString mResourcePath;
    RkString mNativePath;
    RemoteInfo mRemoteInfo;

private:
    void buildTypeTable();
    bool buildFileName(const cResource& resource, bool flat, char* out, size_t outSize) const;
    // Opens, sizes and loads; sets READY or FAILED.
    void loadFromFile(cResource& resource, bool flat, bool async);
    cResource* immediateLoad(const RkClassInfo* type, const char* path, u64 key, u32 flags);
    cResource* backgroundRequest(const RkClassInfo* type, const char* path, u64 key, u32 flags);
    cResource* newResource(const RkClassInfo* type, const char* path, u64 key, u32 flags);
    cResource* newArchiveEntry(const RkClassInfo* type, const char* path, u32 quality, u32 size, bool& existed);
    // Makes a found resource usable for a REQ_LOAD caller: loads or waits. False when it failed.
    bool finishForCaller(cResource* resource);
    void loaderMain();

    cResource* findLocked(u64 key) const;
    bool insertLocked(cResource* resource);
    void removeLocked(cResource* resource);

    RkSystemPointer<sResource> mGlobal{this};
    mutable std::recursive_mutex mLock;
    std::condition_variable_any mWork;     // the queue has something, or the loader must stop
    std::condition_variable_any mFinished; // a queued load has ended
    cResource* mTable[kBuckets][kSlots] = {};
    TypeInfo mTypes[kMaxTypes];
    u32 mTypeCount = 0;
    std::deque<cResource*> mQueue;
    cResource* mpLoading = nullptr;
    platform::Thread mLoader;
    u32 mLoaderThreadId = 0;
    bool mStop = false;
    bool mLoaderStopped = false;
    u32 mWorkerCount = 1;
    std::unique_ptr<ArchiveStreamer> mStreamer;
};

// Points `held` at `next`, taking a reference on it and letting go of the old one through the
// resource system (without one, only the pointer changes).
template <class T> void rkHoldResource(T*& held, T* next)
{
    if (next == held)
        return;
    if (sResource* system = sResource::sInstance) {
        if (next)
            system->addRef(next);
        system->release(held);
    }
    held = next;
}
