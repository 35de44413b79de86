/*
 * Draws and reseeds one process-wide Mersenne Twister, and each call holds its mutex, so threads
 * never interleave inside the generator.
 */
#include "foundation/shared_random.h"

#include <mutex>
#include <random>

namespace {

struct SharedRandom {
    std::mutex lock;
    std::mt19937 twister;
};

SharedRandom& shared()
{
    // Built on the first call, and C++ makes that static initialization thread-safe.
    static SharedRandom instance;
    return instance;
}

} // namespace

u32 rkSharedRandom()
{
    SharedRandom& s = shared();
    std::lock_guard<std::mutex> lock(s.lock);
    return u32(s.twister());
}

void rkSeedSharedRandom(u32 seed)
{
    SharedRandom& s = shared();
    std::lock_guard<std::mutex> lock(s.lock);
    s.twister.seed(seed);
}
