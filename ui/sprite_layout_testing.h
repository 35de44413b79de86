#pragma once
// For the sprite layout tests: a layout unit whose extra drawing a test scripts, the showcase
// layout (ui/testdata/showcase: pictures, an animation source and a layout source) built by the
// content builder, and small layouts and animations made in code.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/temp_folder_testing.h"
#include "tools/content_builder.h"
#include "ui/sprite_anim_format.h"
#include "ui/sprite_layout_resource.h"
#include "ui/sprite_layout_unit.h"

namespace sprtest {

class tLayoutUnit : public uSprLayout {
    RK_CLASS(tLayoutUnit)

public:
    std::function<void(cTrans&)> after; // drawn after the entries
    u32 firstFrames = 0;
    void endDraw(cTrans& trans) override
    {
        if (after)
            after(trans);
    }
    void firstFrame() override { ++firstFrames; }
};

// The showcase's paths once built: animation, texture and layout share one.
inline const SprLayoutPaths kShowcase{"SHOWCASE", "test\\layout\\showcase", "test\\layout\\showcase",
                                      "test\\layout\\showcase"};

// Builds the showcase sources into `folder` (a data root: nativePC/ and resource/).
inline void buildShowcase(const TestTempFolder& folder)
{
    const ContentBuildReport report = buildContent(QT_CONTENT_DIR "/../ui/testdata/showcase", folder / "data");
    ASSERT_TRUE(report.error.empty()) << report.error;
}

// An entry of sprite `sprite` at (x, y) of size factor 256.
inline sprMap entry(const char* name, u16 sprite, s32 x, s32 y, u32 color = 0xFFFFFFFF, u32 prio = 0)
{
    sprMap e;
    e.sprStr = name;
    e.sprId = sprite;
    e.posHDTV[0] = x;
    e.posHDTV[1] = y;
    e.color = color;
    e.prio = prio;
    return e;
}

// An animation of single-piece sprites, one per size given, cut side by side from a texture.
inline SprAnmData pieces(const std::vector<std::pair<u16, u16>>& sizes)
{
    SprAnmData data;
    u16 u = 0;
    for (auto [w, h] : sizes) {
        SprAnmPiece p;
        p.u = u;
        p.width = w;
        p.height = h;
        data.sprites.push_back({p});
        u = u16(u + w);
    }
    return data;
}

inline std::vector<u8> animationFile(const SprAnmData& data)
{
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(sprAnmWrite(data, bytes, error)) << error;
    return bytes;
}

inline std::vector<u8> layoutFile(const std::vector<sprMap>& entries)
{
    rSprLayoutXml layout;
    for (const sprMap& e : entries)
        layout.addEntry(e);
    std::vector<u8> bytes;
    EXPECT_TRUE(layout.convert(bytes)) << layout.lastError();
    return bytes;
}

} // namespace sprtest
