#pragma once
// A table of shader parameter and technique slots a drawing looks up by name, kept for the
// shader system it was made for: made again only when another system (a new serial) asks, and
// safe to ask from every recording thread at once.
#include <atomic>
#include <mutex>

#include "render/shader_system.h"

template <class Slots> class ShaderSlotCache {
public:
    // The slots of `shaders`, made by `make(shaders)` the first time that system asks.
    template <class Shaders, class Make> const Slots& of(Shaders& shaders, const Make& make)
    {
        if (mOwner.load(std::memory_order_acquire) != shaders.serial()) {
            std::lock_guard<std::mutex> guard(mLock);
            if (mOwner.load(std::memory_order_relaxed) != shaders.serial()) {
                mSlots = make(shaders);
                mOwner.store(shaders.serial(), std::memory_order_release);
            }
        }
        return mSlots;
    }

private:
    std::mutex mLock;
    std::atomic<u64> mOwner{0}; // the serial of the shader system the slots are of
    Slots mSlots;
};
