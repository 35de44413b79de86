#pragma once
// A sprite animation ("anm" in the native folder, ui/sprite_anim_format.h): loading reads the
// whole file and checks it; a damaged or empty file fails its load and leaves nothing behind.
#include <string>

#include "resource/resource.h"
#include "ui/sprite_anim_format.h"

class rSprAnm : public cResource {
    RK_CLASS(rSprAnm)

public:
    rSprAnm() { mAttr = ATTR_NATIVE; }
    const char* getExtension() const override { return "anm"; }
    bool load(RkStream& stream) override;
    void unload() override;

    const SprAnmData& data() const { return mData; }
    bool loaded() const { return mLoaded; }
    // Why the last load failed.
    const std::string& lastError() const { return mError; }

private:
    bool fail(std::string why);

    SprAnmData mData;
    bool mLoaded = false;
    std::string mError;
};
