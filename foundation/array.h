#pragma once
// A growable array of object pointers whose slots come from "Array/String". With mAutoDelete
// the array owns its elements: clearing, resizing or destroying it deletes them.
#include "foundation/object.h"

class RkArray : public RkObject {
    RK_CLASS(RkArray)

public:
    static constexpr u32 kNoIndex = 0xFFFFFFFFu;

    RkArray() = default;
    explicit RkArray(bool autoDelete) : mAutoDelete(autoDelete) {}
    ~RkArray() override;
    RkArray(const RkArray&) = delete;
    RkArray& operator=(const RkArray&) = delete;

    // Appends, growing to capacity * 2 + 2 when full. The index, or kNoIndex without memory.
    u32 add(RkObject* object);
    // n slots, all null. An owning array deletes its elements first; a plain one keeps the
    // first min(n, length) pointers. False without memory (the array is then unchanged).
    bool resize(u32 n);
    // Exactly max(n, length) slots; the pointers are kept.
    bool reserve(u32 n);
    // Deletes the elements of an owning array, frees the slots.
    void clear();
    // Shell sort of the elements; compare(a, b) is true when a may stay after b. Not stable.
    template <class Compare> void sort(Compare compare);

    u32 length() const { return mLength; }
    u32 capacity() const { return mCapacity; }
    // Null outside the length.
    RkObject* get(u32 index) const { return index < mLength ? mpArray[index] : nullptr; }
    RkObject* operator[](u32 index) const { return get(index); }
    // False outside the length. An owning array does not delete the pointer it replaces.
    bool set(u32 index, RkObject* object);
    RkObject** data() const { return mpArray; }
    void addProperties(RkPropertyList& list) override;

    bool mAutoDelete = false;
    u32 mLength = 0;
    RkObject** mpArray = nullptr;

private:
    void deleteElements();
    u32 mCapacity = 0;
};

// The same array under the name older data files use.
class RkHeapArray : public RkArray {
    RK_CLASS(RkHeapArray)
};

template <class Compare> void RkArray::sort(Compare compare)
{
    for (u32 gap = mLength / 2; gap > 0; gap /= 2) {
        for (u32 i = gap; i < mLength; ++i) {
            RkObject* moving = mpArray[i];
            u32 j = i;
            while (j >= gap && !compare(moving, mpArray[j - gap])) {
                mpArray[j] = mpArray[j - gap];
                j -= gap;
            }
            mpArray[j] = moving;
        }
    }
}
