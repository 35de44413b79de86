#pragma once
// The editable camera list ("lcm.xml" in the resource folder): up to 256 named entries, each a
// camera motion keyed the way the content builder's text source keys a cut (render/
// camera_cut_bake.h). Loading reads the engine's XML object form and bakes every entry into the
// cuts it plays like any camera list; "Rebuild" bakes them again after an edit; convert() writes
// the "LCM" file the native folder holds.
//
//   <class name="CameraList" type="rCameraListXml" id="0">
//     <array name="mCameraList" type="classref" count="1">
//       <classref type="rCameraListXml::CameraInfo" id="1">
//         <string name="mName" value="Opening"/>
//         <classref name="mpCamera" type="rCameraListXml::CameraMotion" id="2">
//           <u32 name="mFovType" value="0"/>
//           <array name="mKey" type="classref" count="2">
//             <classref type="rCameraListXml::CameraKey" id="3">
//               <u32 name="mFrame" value="0"/>
//               <vector3 name="mPosition" x="0" y="1.6" z="6"/>
//               <vector3 name="mTarget" x="0" y="1" z="0"/>
//               <f32 name="mRoll" value="0"/>
//               <f32 name="mFov" value="50"/>
//               <string name="mEase" value="inout"/>
//             </classref>
//             ...
//
// An entry without a motion, or a motion without keys, is an empty cut.
#include <vector>

#include "foundation/string.h"
#include "render/camera_cut_bake.h"

class rCameraListXml : public rCameraList {
    RK_CLASS(rCameraListXml)

public:
    class CameraKey : public RkObject {
        RK_CLASS(CameraKey)
    public:
        void addProperties(RkPropertyList& list) override;
        u32 mFrame = 0;
        RkVec3 mPosition;
        RkVec3 mTarget;
        f32 mRoll = 0.0f;
        f32 mFov = 60.0f;
        RkString mEase{"linear"}; // rkCameraEaseName
    };

    // The source of one cut's frames.
    class CameraMotion : public RkObject {
        RK_CLASS(CameraMotion)
    public:
        void addProperties(RkPropertyList& list) override;
        // Appends a key (for code that builds a list).
        CameraKey* addKey(const CameraCutKey& key);
        // The keys as the baker takes them; false (with `error`) for an unknown ease.
        bool keys(std::vector<CameraCutKey>& out, std::string& error) const;
        u32 mFovType = 0;
        std::vector<RkObject*> mKeys; // CameraKey objects
    };

    class CameraInfo : public RkObject {
        RK_CLASS(CameraInfo)
    public:
        void addProperties(RkPropertyList& list) override;
        CameraMotion* motion() const { return rkCast<CameraMotion>(mpCamera); }
        // Frames the motion bakes into: its last key's frame + 1, 0 without keys.
        u32 frameNum() const;
        RkString mName;
        RkObject* mpCamera = nullptr; // a CameraMotion
    };

    rCameraListXml() { mAttr = 0x0f; }
    ~rCameraListXml() override;
    const char* getExtension() const override { return "lcm.xml"; }
    bool load(RkStream& stream) override;
    // The XML object form, under the root element "CameraList".
    bool save(RkStream& stream) override;
    // The "LCM" form of the entries as they stand (baked again first).
    bool convert(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // Appends an entry owning a new motion (for code that builds a list).
    CameraMotion* addCamera(const char* name, u32 fovType = 0);
    // Bakes every entry into the cuts; false (the cuts stay as they were, with lastError) when an
    // entry cannot be baked or there are more than 256.
    bool rebuild();

    std::vector<RkObject*> mCameraList; // CameraInfo objects

private:
    void deleteEntries();
};
