// The envelope frame by frame.
#include "sound/sound_envelope.h"

#include <gtest/gtest.h>

namespace {

TEST(Envelope, AttackDecaySustainRelease)
{
    struct Case {
        const char* what;
        SoundEnvelopeShape shape;
        // Expected level after each frame; 0 also means the frame must report done.
        std::vector<f32> levels; // after each 10 ms frame
        bool releaseAfter;
    } cases[] = {
        {"no times: full at once", {}, {1, 1, 1}, false},
        {"attack 20 ms", {20, 0, 0, 0, 0}, {0.5f, 1, 1}, false},
        {"decay to half over 100 ms", {0, 100, 0, -50, 0}, {1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.5f}, false},
        {"sustain falling over 40 ms", {0, 0, -40, -50, 0}, {1, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f}, false},
        {"sustain rising over 50 ms", {0, 0, 50, -50, 0}, {1, 0.5f, 0.6f, 0.7f}, false},
        {"release over 30 ms", {0, 0, 0, 0, 30}, {1, 1 - 1 / 3.0f, 1 - 2 / 3.0f, 0}, true},
        {"release without time", {0, 0, 0, 0, 0}, {1, 0}, true},
    };
    for (const Case& c : cases) {
        SoundEnvelope e;
        e.start(c.shape);
        for (size_t i = 0; i < c.levels.size(); ++i) {
            // Release happens before the second frame, so frame 0 runs at full level and the fall
            // starts at frame 1.
            if (c.releaseAfter && i == 1)
                e.release();
            // Every frame lasts 10 ms, which sets the per-frame steps the expected levels use.
            const bool done = e.advance(c.shape, 10.0f);
            EXPECT_NEAR(e.level, c.levels[i], 1e-5f) << c.what << " frame " << i;
            // done must be true exactly on the frame the level first reads 0.
            EXPECT_EQ(done, c.levels[i] == 0.0f) << c.what << " frame " << i;
        }
    }
}

} // namespace
