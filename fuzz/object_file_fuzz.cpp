// Feeds arbitrary bytes to the object-file reader: it must fail cleanly, never crash, leak or
// write outside the members it fills.
#include <cstdint>
#include <cstring>
#include <set>

#include "foundation/memory_stream.h"
#include "foundation/object_file.h"
#include "foundation/property.h"
#include "foundation/string.h"

namespace {

// A chain link the reader can allocate by class name; mpNext lets the text build chains, shared
// nodes or cycles.
class fzLeaf : public RkObject {
    RK_CLASS(fzLeaf)
public:
    u32 mValue = 0;
    RkString mName;
    fzLeaf* mpNext = nullptr;
    // Registers each field with its type and address so the reader knows where to write.
    void addProperties(RkPropertyList& list) override
    {
        list.add("mValue", RK_PT_U32, &mValue, this);
        list.add("mName", RK_PT_STRING, &mName, this);
        list.addRef("mpNext", &mpNext, this);
    }
};

class fzRoot : public RkObject {
    RK_CLASS(fzRoot)
public:
    bool mFlag = false;
    s32 mSigned = 0;
    u64 mBig = 0;
    f32 mReal = 0;
    f64 mDouble = 0;
    s64 mTime = 0;
    u32 mColor = 0;
    f32 mMatrix[16] = {};
    s16 mTable[4] = {};
    RkString mText;
    // Embedded, not allocated, so it must never be deleted.
    fzLeaf mLeaf;
    fzLeaf* mpLeaf = nullptr;
    void addProperties(RkPropertyList& list) override
    {
        list.add("mFlag", RK_PT_BOOL, &mFlag, this);
        list.add("mSigned", RK_PT_S32, &mSigned, this);
        list.add("mBig", RK_PT_U64, &mBig, this);
        list.add("mReal", RK_PT_F32, &mReal, this);
        list.add("mDouble", RK_PT_F64, &mDouble, this);
        list.add("mTime", RK_PT_TIME, &mTime, this);
        list.add("mColor", RK_PT_COLOR, &mColor, this);
        list.add("mMatrix", RK_PT_MATRIX44, &mMatrix, this);
        // Four elements: the reader must not write past them however many the text gives.
        list.addArray("mTable", RK_PT_S16, 0, this, mTable, 4);
        list.add("mText", RK_PT_STRING, &mText, this);
        list.addObject("mLeaf", &mLeaf, this);
        list.addRef("mpLeaf", &mpLeaf, this);
    }
};

} // namespace

// Registration lets the reader create these classes by name.
RK_REGISTER_CLASS(fzLeaf, RkObject)
RK_REGISTER_CLASS(fzRoot, RkObject)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fzRoot root;
    RkMemoryStream in(data, size);
    // The result is ignored; whatever was made is freed either way.
    rkReadObjectFile(in, &root, RkObjectFileMode::Scene);
    // What the text made may be shared or cyclic: free every object once.
    std::set<fzLeaf*> made;
    // Each walk stops at null, at the embedded leaf, or at a leaf already seen, since insert
    // returns false for a duplicate; that ends cycles.
    for (fzLeaf* start : {root.mpLeaf, root.mLeaf.mpNext})
        for (fzLeaf* p = start; p && p != &root.mLeaf && made.insert(p).second; p = p->mpNext) {
        }
    // Deleting only after every walk ends keeps the walks from reading freed leaves.
    for (fzLeaf* p : made)
        delete p;
    return 0;
}
