/*
 * Reference counts device-resource elements and keeps them in a registry list guarded by one
 * recursive mutex. A registered element whose count reaches zero is removed and destroyed at once,
 * unless either of its two protect marks still shows use. Otherwise it waits in the list until
 * `sweep` clears the mark of the replayed buffer and finds both marks clear. `loseAll` and
 * `restoreAll` pass device loss and recovery on to the elements, and `mLost` stops `add` from
 * restoring new ones meanwhile. Elements that are not registered count their own references and
 * delete themselves at zero.
 */
#include "render/commands/trans_element.h"

#include <algorithm>

#include "foundation/property.h"

RK_REGISTER_ABSTRACT_CLASS(cTrans::Element, RkObject)

// ---- element

s32 cTrans::Element::refCount() const
{
    if (!mpRegistry)
        return mRefCount;
    std::lock_guard<std::recursive_mutex> lock(mpRegistry->mLock);
    return mRefCount;
}

void cTrans::Element::addRef()
{
    if (mpRegistry)
        mpRegistry->addRef(this);
    else
        ++mRefCount;
}

void cTrans::Element::release()
{
    if (mpRegistry) {
        mpRegistry->release(this);
        return;
    }
    if (--mRefCount == 0) // unregistered: no frame can hold it
        TransElementRegistry::destroy(this);
}

RdDevice* cTrans::Element::device() const { return mpRegistry ? mpRegistry->device() : nullptr; }

void cTrans::Element::addProperties(RkPropertyList& list)
{
    // Read through the accessor so that the count is taken under the registry lock.
    list.addAccessor("mRefCount", RK_PT_S32, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { *static_cast<s32*>(out) = static_cast<Element*>(o)->refCount(); },
                     nullptr);
    list.add("mFlags", RK_PT_U32, &mFlags, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addAccessor("mProtect", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) {
                         auto* e = static_cast<Element*>(o);
                         *static_cast<u32*>(out) = u32(e->usedBy(0)) | u32(e->usedBy(1)) << 16;
                     },
                     nullptr);
}

// ---- registry

TransElementRegistry::~TransElementRegistry()
{
    std::vector<cTrans::Element*> list;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // The list is taken out under the lock, and the elements are then handled without holding
        // it.
        list.swap(mList);
    }
    for (cTrans::Element* element : list) {
        element->dropDevice();
        element->mpRegistry = nullptr;
        element->mProtect[0] = 0;
        element->mProtect[1] = 0;
        // Elements still referenced are left detached. Their holders' later `release` takes the
        // unregistered path and deletes them when the count reaches zero.
        if (element->mRefCount <= 0) // released, waiting only for frames that will never come
            destroy(element);
    }
}

void TransElementRegistry::destroy(cTrans::Element* element) { delete element; }

void TransElementRegistry::setRenderSize(u32 width, u32 height)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mRenderWidth = width;
    mRenderHeight = height;
}

bool TransElementRegistry::add(cTrans::Element* element)
{
    if (!element)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // Once the list holds kMaxElements, the element is destroyed and false is returned. The
        // caller must not touch the element after a failed `add`.
        if (mList.size() < kMaxElements) {
            element->mpRegistry = this;
            element->mRefCount = 1;
            mList.push_back(element);
            // While the device is lost, the element gets its device objects from `restoreAll`
            // later instead.
            if (!mLost)
                element->restore();
            return true;
        }
    }
    destroy(element);
    return false;
}

void TransElementRegistry::addRef(cTrans::Element* element)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    ++element->mRefCount;
}

void TransElementRegistry::release(cTrans::Element* element)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // Extra releases after zero are ignored, so the count never goes below zero.
        if (element->mRefCount <= 0)
            return; // already released to zero: waiting for the sweep
        // An element still marked by a buffer stays in the list at count zero, and `sweep`
        // destroys it after the marks clear.
        if (--element->mRefCount > 0 || element->usedBy(0) || element->usedBy(1))
            return;
        auto at = std::find(mList.begin(), mList.end(), element);
        if (at != mList.end())
            mList.erase(at);
    }
    // Destruction runs outside the lock.
    destroy(element);
}

void TransElementRegistry::sweep(u32 replayedBuffer)
{
    std::vector<cTrans::Element*> dead;
    for (size_t begin = 0;; begin += kSweepChunk) {
        // A chunk at a time, so that registrations from other threads get in between.
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (begin >= mList.size())
            break;
        size_t end = std::min(mList.size(), begin + kSweepChunk);
        for (size_t i = begin; i < end; ++i) {
            cTrans::Element* element = mList[i];
            // Only the replayed buffer's mark is cleared (`replayedBuffer` & 1 picks it), while
            // the other buffer may still hold the element.
            element->mProtect[replayedBuffer & 1].store(0, std::memory_order_relaxed);
            if (element->mRefCount <= 0 && !element->usedBy(0) && !element->usedBy(1))
                dead.push_back(element);
        }
    }
    if (dead.empty())
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // Dead elements are removed from the list in a second locked pass and destroyed outside
        // the lock.
        std::erase_if(mList, [&](cTrans::Element* e) { return std::find(dead.begin(), dead.end(), e) != dead.end(); });
    }
    for (cTrans::Element* element : dead)
        destroy(element);
}

void TransElementRegistry::clearMarks()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (cTrans::Element* element : mList) {
        element->mProtect[0].store(0, std::memory_order_relaxed);
        element->mProtect[1].store(0, std::memory_order_relaxed);
    }
}

void TransElementRegistry::loseAll()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Setting this first makes any `add` after this point skip `restore` until `restoreAll` runs.
    mLost = true;
    for (cTrans::Element* element : mList)
        element->lose();
}

void TransElementRegistry::restoreAll()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mLost = false;
    for (cTrans::Element* element : mList)
        if (element->mRefCount > 0) // the released ones are about to go
            element->restore();
}

u32 TransElementRegistry::count() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return u32(mList.size());
}

std::vector<cTrans::Element*> TransElementRegistry::elements() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mList;
}

cTrans::Element* TransElementRegistry::findAndAddRef(const std::function<bool(cTrans::Element&)>& match)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (cTrans::Element* element : mList) {
        // Released elements (count zero) are never matched, so an element waiting for the sweep
        // cannot come back to life. The count is raised under the same lock as the match.
        if (element->mRefCount > 0 && match(*element)) {
            ++element->mRefCount;
            return element;
        }
    }
    return nullptr;
}
