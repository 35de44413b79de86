/*
 * Implements RkArray. Slots come from the Array category and go back through rkFreeAnywhere.
 * reserve reallocates to an exact capacity, add grows through reserve, and resize and clear delete
 * the elements first when the array owns them. The property list reaches the elements only through
 * get, length, set and resize.
 */
#include "foundation/array.h"

#include "foundation/property.h"

#include <cstring>

#include "foundation/category.h"

RK_REGISTER_CLASS(RkArray, RkObject)
RK_REGISTER_CLASS(RkHeapArray, RkArray)

RkArray::~RkArray() { clear(); }

void RkArray::deleteElements()
{
    // The slot is cleared before the delete, so an element whose destructor looks at the
    // array never meets a pointer to itself or to one already gone.
    for (u32 i = 0; i < mLength; ++i) {
        RkObject* object = mpArray[i];
        mpArray[i] = nullptr;
        delete object;
    }
}

bool RkArray::reserve(u32 n)
{
    // Clamped to the length: reserve(0) on four elements leaves a capacity of 4.
    if (n < mLength)
        n = mLength;
    if (n == mCapacity)
        return true;
    RkObject** slots = nullptr;
    // With n and the length both 0, the old block is freed and mpArray becomes null.
    if (n > 0) {
        slots = static_cast<RkObject**>(rkCategoryAlloc(RkCategory::Array, size_t(n) * sizeof(RkObject*), 16));
        if (!slots)
            return false;
        // The whole block is zeroed, so every slot past the length reads null.
        std::memset(slots, 0, size_t(n) * sizeof(RkObject*));
        if (mLength > 0)
            std::memcpy(slots, mpArray, size_t(mLength) * sizeof(RkObject*));
    }
    // The old block is freed only after the new one is made and filled. A failed allocation leaves
    // the array untouched.
    if (mpArray)
        rkFreeAnywhere(mpArray);
    mpArray = slots;
    mCapacity = n;
    return true;
}

u32 RkArray::add(RkObject* object)
{
    if (mLength == mCapacity) {
        // Keeps capacity * 2 + 2 at or below 0xFFFFFFFE. The largest capacity that may grow is
        // 0x7FFFFFFE, which becomes 0xFFFFFFFE, so kNoIndex is never a real index.
        if (mCapacity > (0xFFFFFFFEu - 2) / 2)
            return kNoIndex;
        if (!reserve(mCapacity * 2 + 2))
            return kNoIndex;
    }
    mpArray[mLength] = object;
    return mLength++;
}

bool RkArray::resize(u32 n)
{
    if (n > mCapacity && !reserve(n))
        return false;
    // An owning array deletes every element, including the first n, leaving null slots.
    if (mAutoDelete) {
        deleteElements();
    } else {
        for (u32 i = n; i < mLength; ++i)
            mpArray[i] = nullptr;
    }
    // Slots that come into the length are nulled.
    for (u32 i = mLength; i < n; ++i)
        mpArray[i] = nullptr;
    mLength = n;
    return true;
}

void RkArray::clear()
{
    if (mAutoDelete)
        deleteElements();
    if (mpArray)
        rkFreeAnywhere(mpArray);
    mpArray = nullptr;
    mLength = 0;
    mCapacity = 0;
}

bool RkArray::set(u32 index, RkObject* object)
{
    // The replaced pointer is not deleted, even when the array owns its elements.
    if (index >= mLength)
        return false;
    mpArray[index] = object;
    return true;
}

void RkArray::addProperties(RkPropertyList& list)
{
    list.add("mAutoDelete", RK_PT_BOOL, &mAutoDelete, this);
    list.add("mLength", RK_PT_U32, &mLength, this, RK_PA_READONLY);
    // The resize accessor ignores a failed resize.
    list.addAccessorArray(
        "mpArray", RK_PT_CLASSREF, 0, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = static_cast<RkArray*>(o)->get(i); },
        [](RkObject* o) { return static_cast<RkArray*>(o)->length(); },
        [](RkObject* o, u32 i, const void* in) { static_cast<RkArray*>(o)->set(i, *static_cast<RkObject* const*>(in)); },
        [](RkObject* o, u32 n) { static_cast<RkArray*>(o)->resize(n); });
}
