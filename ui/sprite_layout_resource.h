#pragma once
// Sprite layouts: "sprmap" files in the native folder ("LWS" binary object files,
// foundation/binary_object_file.h, whose root is an rSprLayout) and their editable text form
// "sprmap.xml" in the resource folder, the engine's XML object form under the banner
// "rSprLayout":
//
//   <class name="rSprLayout" type="rSprLayoutXml" id="0">
//     <class name="mSprMapHead" type="sprMapHead" id="1">
//       <u16 name="version" value="1"/>
//       <u8 name="sprListId" value="0"/>
//       <u32 name="sprNum" value="1"/>
//     </class>
//     <array name="mpSprMap" type="class" count="1">
//       <class type="sprMap" id="2">
//         <bool name="isDisp" value="true"/>
//         <string name="sprStr" value="title"/>
//         <u16 name="sprId" value="0"/>
//         ...
//         <point name="posHDTV" x="640" y="360"/>
//         <size name="scaleHDTV" w="256" h="256"/>
//       </class>
//     </array>
//   </class>
//
// Members an entry leaves out keep their defaults (ui/sprite_map.h). The head's entry count must
// match the entries: a layout whose head and entries disagree fails to load.
#include <string>
#include <vector>

#include "resource/resource.h"
#include "ui/sprite_map.h"

class rSprLayout : public cResource {
    RK_CLASS(rSprLayout)

public:
    static constexpr u32 kMaxEntries = 4096;
    static constexpr u64 kMaxFileSize = 16u << 20;

    rSprLayout() { mAttr = 0x12; }
    const char* getExtension() const override { return "sprmap"; }
    bool load(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    u32 entryCount() const { return u32(mpSprMap.size()); }
    const sprMap& entry(u32 index) const { return mpSprMap[index]; }
    sprMap& entry(u32 index) { return mpSprMap[index]; }
    // Appends an entry (for code that builds a layout); the head's count follows.
    sprMap& addEntry(const sprMap& entry);
    // Why the last load failed.
    const std::string& lastError() const { return mError; }

    sprMapHead mSprMapHead;
    std::vector<sprMap> mpSprMap;

protected:
    bool fail(std::string why);
    // After a read: the head's count and the entries agree.
    bool checkCount();
    std::string mError;
};

class rSprLayoutXml : public rSprLayout {
    RK_CLASS(rSprLayoutXml)

public:
    rSprLayoutXml() { mAttr = 0x0f; }
    const char* getExtension() const override { return "sprmap.xml"; }
    bool load(RkStream& stream) override;
    // The XML text form.
    bool save(RkStream& stream) override;
    // The "sprmap" file of the layout as it stands.
    bool convert(RkStream& stream) override;
    // The same into bytes.
    bool convert(std::vector<u8>& out);
};
