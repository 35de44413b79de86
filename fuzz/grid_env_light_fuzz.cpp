// Feeds arbitrary bytes to the environment-light grid loader: a file must load or fail cleanly,
// and a grid that loads must give finite light everywhere a grid light asks for it, and what it
// writes must load back into the same file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/memory_stream.h"
#include "model/grid_env_light.h"
#include "model/grid_env_light_data.h"

namespace {

void light(rGridEnvLight& grid)
{
    const f32 places[] = {-1e30f, -3.5f, 0.0f, 0.25f, 7.0f, 1e30f, std::numeric_limits<f32>::infinity(),
                          std::numeric_limits<f32>::quiet_NaN()};
    uGridEnvLight unit;
    unit.setGrid(&grid);
    for (f32 x : places)
        for (f32 y : places) {
            const RkVec3 at{x, y, 0.5f};
            LightHarmonics sh;
            unit.addHarmonics({at, 1.0f, 1}, {}, 1.0f, sh);
            for (const auto& triple : sh.c)
                for (f32 v : triple)
                    if (!std::isfinite(v))
                        std::abort();
        }
    unit.setGrid(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rGridEnvLight grid;
    RkMemoryStream in(data, size);
    if (!grid.load(in))
        return 0;
    light(grid);
    RkMemoryStream first;
    if (!grid.encode(first))
        std::abort();
    rGridEnvLight again;
    RkMemoryStream reread(first.data(), first.getSize());
    RkMemoryStream second;
    if (!again.load(reread) || !again.encode(second) || second.getSize() != first.getSize() ||
        std::memcmp(second.data(), first.data(), first.getSize()) != 0)
        std::abort();
    return 0;
}
