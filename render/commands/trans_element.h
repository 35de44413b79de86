#pragma once
// Device objects as the engine holds them. Every element is reference counted and carries two
// used-by-frame marks, one per recording buffer: a frame recorded into buffer k is replayed
// one iteration later, so an element released on the main thread must live until the sweep
// after the replay of every frame that used it. The registry keeps the list of live elements
// (at most 4096), does that sweep and drops and remakes every element's device object around
// a device reset.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "render/device/device.h"
#include "render/commands/trans.h"

class TransElementRegistry;

class cTrans::Element : public RkObject {
    RK_ABSTRACT_CLASS(cTrans::Element)
    RK_ALLOCATE_FROM(RkCategory::Resource)

public:
    // Creation flags.
    enum : u32 {
        FLAG_WRITE_ONLY = 0x1,
        FLAG_DYNAMIC = 0x2,
        FLAG_RENDER_TARGET = 0x4,
        FLAG_SYSTEM_MEMORY = 0x8,
        FLAG_MANAGED = 0x40,
        FLAG_TWO_COPIES = 0x80,    // with FLAG_RENDER_TARGET and SLI on: alternating per frame
        FLAG_RELATIVE_SIZE = 0x4000, // sized as a ratio of the render size, kept on restore
        FLAG_LOCKED = 0x8000,
    };

    s32 refCount() const;
    u32 flags() const { return mFlags; }
    TransElementRegistry* registry() const { return mpRegistry; }

    void addRef();
    // At zero the element goes at once when no frame uses it, else at the sweep after the last
    // frame that does.
    void release();
    // Marks the element used by the frame recorded into `buffer` (0 or 1). Safe from any thread.
    void markUsed(u32 buffer) { mProtect[buffer & 1].store(1, std::memory_order_relaxed); }
    bool usedBy(u32 buffer) const { return mProtect[buffer & 1].load(std::memory_order_relaxed) != 0; }

    // Drops the device object before a device reset; makes it again afterwards.
    virtual void lose() {}
    virtual void restore() {}
    // Lets go of every device object, whatever its pool: the device is about to go.
    virtual void dropDevice() { lose(); }

    void addProperties(RkPropertyList& list) override;

protected:
    explicit Element(u32 flags = 0) : mFlags(flags) {}
    ~Element() override = default;
    // The device of the registry, or null (an element made without one has no device object).
    RdDevice* device() const;
    void setFlag(u32 flag, bool on) { mFlags = on ? mFlags | flag : mFlags & ~flag; }

private:
    friend class TransElementRegistry;
    std::atomic<u16> mProtect[2] = {};
    s32 mRefCount = 1; // changed under the registry lock
    u32 mFlags;
    TransElementRegistry* mpRegistry = nullptr;
};

class TransElementRegistry {
public:
    static constexpr u32 kMaxElements = 4096;
    static constexpr u32 kSweepChunk = 128;

    explicit TransElementRegistry(RdDevice* device = nullptr) : mDevice(device) {}
    // Every element still registered drops its device objects and lives on unregistered: its
    // last release deletes it.
    ~TransElementRegistry();
    TransElementRegistry(const TransElementRegistry&) = delete;
    TransElementRegistry& operator=(const TransElementRegistry&) = delete;

    RdDevice* device() const { return mDevice; }
    void setDevice(RdDevice* device) { mDevice = device; }
    // What elements are made with: the render size (for relative sizes), copies of two-copy
    // targets (2 with SLI on), whether the device needs power-of-two textures.
    void setRenderSize(u32 width, u32 height);
    u32 renderWidth() const { return mRenderWidth; }
    u32 renderHeight() const { return mRenderHeight; }
    void setCopyCount(u32 copies) { mCopies = copies == 2 ? 2 : 1; }
    u32 copyCount() const { return mCopies; }
    void setTexturePow2(bool pow2) { mTexturePow2 = pow2; }
    bool texturePow2() const { return mTexturePow2; }

    // Registers a new element (count 1) and makes its device object, unless the device is lost
    // (the restore after the reset makes it). False when the list is full: the element is
    // deleted and the pointer is gone.
    bool add(cTrans::Element* element);
    // Clears the marks of the buffer just replayed and deletes the released elements no frame
    // uses any more, then compacts the list.
    void sweep(u32 replayedBuffer);
    // Clears every mark (no frame is pending: the recordings were thrown away).
    void clearMarks();
    // Around a device reset: every element drops its device object; afterwards every element
    // still referenced makes it again. Registrations in between wait for the restore.
    void loseAll();
    void restoreAll();
    bool lost() const { return mLost; }

    u32 count() const;
    // A snapshot of the list, for the tools.
    std::vector<cTrans::Element*> elements() const;
    // The first element `match` accepts, with one more reference; null when none does.
    cTrans::Element* findAndAddRef(const std::function<bool(cTrans::Element&)>& match);

private:
    friend class cTrans::Element;
    void addRef(cTrans::Element* element);
    void release(cTrans::Element* element);
    static void destroy(cTrans::Element* element);

    mutable std::recursive_mutex mLock;
    std::vector<cTrans::Element*> mList;
    RdDevice* mDevice;
    u32 mRenderWidth = 1280, mRenderHeight = 720;
    u32 mCopies = 1;
    bool mTexturePow2 = false;
    bool mLost = false;
};
