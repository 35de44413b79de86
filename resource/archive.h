#pragma once
// An archive packs many resources into one file, each entry a zlib stream of its own. Loading
// it creates (or finds) every contained resource and keeps a reference to each, so later
// requests for them are served from memory.
#include <string>
#include <vector>

#include "resource/archive_format.h"
#include "resource/resource.h"

class rArchive : public cResource {
    RK_CLASS(rArchive)

public:
    class DecompressStream;
    class CompressStream;

    rArchive() { mAttr = ATTR_NATIVE; }
    ~rArchive() override;

    const char* getExtension() const override { return "arc"; }
    bool load(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    u32 resourceCount() const { return u32(mResources.size()); }
    cResource* resourceAt(u32 index) const { return index < mResources.size() ? mResources[index] : nullptr; }
    // Sum of the entries' inflated sizes, and how much of it the serial way has loaded.
    u64 totalSize() const { return mTotalSize; }
    u64 loadedSize() const { return mLoadedSize; }
    // The quality of an entry: the archive's, moved by the entry's offset, within 0..4.
    u32 entryQuality(u32 qualityOffset) const;
    // Why the last load failed.
    const std::string& lastError() const { return mError; }

    // Reads and checks the records of a packed archive: paths, classes, and data that lies
    // inside the file in record order. For the loader and its tests.
    static bool readRecords(RkStream& stream, u32 count, u64 fileSize, std::vector<arc::Record>& records,
                            std::string& error);

private:
    friend class sResource;
    bool fail(std::string why);
    bool loadReferenceList(RkStream& stream, u32 count);
    bool loadSerial(RkStream& stream, const std::vector<arc::Record>& records);

    std::vector<cResource*> mResources; // one reference each, or null
    u64 mTotalSize = 0;
    u64 mLoadedSize = 0;
    std::string mError;
};
