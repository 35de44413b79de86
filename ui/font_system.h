#pragma once
// The font system: every text on screen is drawn from glyph textures, one textured quad per
// glyph, recorded into the caller's recorder in the SCREEN pass. Glyph textures come from font
// files (rFont, ui/font_resource.h) and from the runtime font, whose glyphs FreeType rasterises
// at start-up into textures the system makes (the installed IPA and DejaVu fonts, found through
// fontconfig; ui/font_faces.h).
//
// A caller names a font group (0-7) when it draws; a glyph texture serves every group whose bit
// is set in its group flag. Text is UTF-8 (code type 1) unless the group says Shift-JIS (0).
//
// Threads: drawText runs on whichever thread owns the recorder and reads the groups and slots
// without a lock. Registration (any thread that finishes loading a font) and generation fill a
// slot completely under the system lock and only then publish its group flag with a release
// store; drawing reads the flag with an acquire load, so it sees a slot whole or not at all.
// Emptying a slot (unregistering, clearing) must not overlap drawing that may use it: fonts are
// released and groups cleared outside the frame's recording.
#include <vector>

#include "foundation/system.h"
#include "render/commands/trans.h"
#include "render/commands/trans_texture_ref.h"
#include "ui/font_format.h"
#include "ui/font_text.h"

class rFont;
class rShader;
class rTexture;
class GlyphRasterizer;

class sFont : public cSystem {
    QT_SYSTEM_BODY(sFont)

public:
    static constexpr u32 kGroups = 8;
    static constexpr u32 kResourceSlots = 16;
    static constexpr u32 kRuntimeSlots = 16;
    static constexpr u32 kSlots = kResourceSlots + kRuntimeSlots;
    static constexpr u32 kGenerators = 2;
    static constexpr const char* kShaderPath = "system\\lwshader\\LwFont";
    static constexpr u32 kVertexStride = 32;
    static constexpr u32 kDrawState = 0x27D042A1; // the default with depth writes off
    static constexpr u32 kBlend = 0x01210625;     // source alpha over, alpha written as 0
    static constexpr u32 kMaxTextureSize = 4096;  // the runtime font's largest texture side

    // The metrics a group's text is drawn with unless the caller gives its own.
    class FontGroup : public RkObject {
        RK_CLASS(FontGroup)
    public:
        u8 mGroupNo = 0;
        u8 mFontWidth = 0;  // character width in pixels when the caller passes 0
        u8 mFontHeight = 0; // line height in pixels when the caller passes 0
        u8 mCodeType = 0;   // 0 Shift-JIS, 1 UTF-8; anything else draws nothing
        void addProperties(RkPropertyList& list) override;
        // Published with release stores, read with acquire loads (drawing reads without a lock).
        void publish(u8 width, u8 height, u8 codeType);
        void read(u8* width, u8* height, u8* codeType) const;
    };

    // One glyph texture and its glyph table.
    class TextureBase : public RkObject {
        RK_ABSTRACT_CLASS(TextureBase)
    public:
        u16 mGroupFlag = 0; // bit n: serves group n
        u8 mStorageType = 0;
        u8 mCodeType = 0;
        u32 mGlyphNum = 0;
        u32 mGlyphCapacity = 0;
        s32 TexWidth = 1024, TexHeight = 1024;
        s32 mFontWidth = 27, mFontHeight = 27; // cell size in texels
        bool mProportional = true;

        virtual TransTextureRef getTexture() const = 0;
        void addProperties(RkPropertyList& list) override;

        // The group flag as drawing sees it: 0 until the slot is complete.
        u16 groupFlag() const;
        bool serves(u32 group) const { return groupFlag() >> group & 1; }
        // The first glyph of a code, with its index in the table; null when there is none.
        const FontGlyph* find(u16 code, u32* entry = nullptr) const;
        const FontGlyph* glyphs() const { return mpGlyphs; }
        u32 cellsPerPage() const { return fontCellsPerPage(TexWidth, TexHeight, mFontWidth, mFontHeight); }
        // The left and top texel of a glyph's cell.
        void cellOrigin(u32 cell, s32* left, s32* top) const;

        // The slot is complete (glyphs set): the flag goes up last.
        void publish(u16 flag);
        // The flag comes down first, then the glyphs go.
        void withdraw();
        // The glyph table and its lookup index.
        void setGlyphs(const FontGlyph* glyphs, u32 count);

    private:
        const FontGlyph* mpGlyphs = nullptr;
        std::vector<u32> mIndex; // code << 16 | entry, sorted: the first entry of a code first
    };

    // A glyph texture of a font file.
    class ResourceTexture : public TextureBase {
        RK_CLASS(ResourceTexture)
    public:
        rFont* mpFont = nullptr;
        rTexture* mpTexture = nullptr; // one reference held
        u32 mEntryIndex = 0;

        TransTextureRef getTexture() const override;
        void addProperties(RkPropertyList& list) override;
        bool empty() const { return mpFont == nullptr; }
        void fill(rFont& font, u32 entry, const FontEntry& source, rTexture* texture);
        // The "clear" event: the slot serves nothing and lets its texture go.
        void clear();
    };

    // A glyph texture made at run time.
    class RuntimeTexture : public TextureBase {
        RK_CLASS(RuntimeTexture)
    public:
        cTrans::Texture* mpFontTex = nullptr; // owned

        TransTextureRef getTexture() const override { return {mpFontTex, nullptr}; }
        void addProperties(RkPropertyList& list) override;
        bool empty() const { return !mpFontTex && mTable.empty(); }
        // The "clear" event: frees the glyph table and the texture.
        void clear();

    private:
        friend class sFont;
        std::vector<FontGlyph> mTable;
    };

    // The settings of one runtime font.
    class Generator : public RkObject {
        RK_CLASS(Generator)
    public:
        u32 mFontType = 1;      // ui/font_faces.h
        u16 mFontGroup = 0;     // the group its textures serve
        u8 mFontSize = 27;      // cell size in pixels (square); the group's width and height
        u32 TexSizeMax = 1024;  // side of a full texture
        u8 mStorageType = 1;
        u8 mCodeType = 1;       // keys: 0 Shift-JIS codes, 1 Unicode code points
        f32 mFilterBloom = 1.5f;
        bool mFilterEnable = false;
        u32 mFontQuality = 0;   // kept for the tools; FreeType always renders anti-aliased
        sFont* mpOwner = nullptr;
        void addProperties(RkPropertyList& list) override;
    };

    // One batch of a text: the glyphs of one page of one texture.
    class DrawWork : public RkObject {
        RK_CLASS(DrawWork)
    public:
        u32 mPage = 0;
        TextureBase* mpTexture = nullptr;
    };

    struct Size {
        s32 width = 0, height = 0;
        bool operator==(const Size&) const = default;
    };

    sFont();
    ~sFont() override;

    // Draws zero-terminated text at (x, y) (viewport pixels) into the recorder's SCREEN pass with
    // the 20-bit priority, colour 0xAARRGGBB, a group's glyphs and a style; a width or height of
    // 0 takes the group's. The size of what was drawn; (0, 0) when nothing was.
    Size drawText(const char* text, cTrans& trans, f32 x, f32 y, u32 priority, u32 color, u16 group,
                  const TextStyle& style, f32 charWidth = 0.0f, f32 lineHeight = 0.0f);
    // The size the text would take, drawn at (x, y) on a viewport of the given size.
    Size measureText(const char* text, u16 group, const TextStyle& style, f32 charWidth = 0.0f,
                     f32 lineHeight = 0.0f, f32 x = 0.0f, f32 y = 0.0f, u32 viewportWidth = 1280,
                     u32 viewportHeight = 720) const;

    // Places a loaded font's entries in free resource slots; false (nothing changes) when there
    // are fewer free slots than entries.
    bool registerFont(rFont& font);
    void unregisterFont(rFont& font);
    // Empties the runtime slots that serve only group g (others stop serving it) and forgets
    // the group's metrics. Resource slots are not touched.
    void clearGroup(u32 group);
    // Builds the runtime font of a generator's group; false when no glyph could be made.
    bool generate(Generator& generator);

    // The slot of a glyph texture: resource slots 0-15, then runtime slots 16-31.
    const TextureBase& slot(u32 index) const;
    const FontGroup& group(u32 index) const { return mFontGroup[index % kGroups]; }
    FontGroup& group(u32 index) { return mFontGroup[index % kGroups]; }

    void addProperties(RkPropertyList& list) override;

    FontGroup mFontGroup[kGroups];
    ResourceTexture mResourceTex[kResourceSlots];
    RuntimeTexture mRuntimeTex[kRuntimeSlots];
    Generator mGenerator[kGenerators];

private:
    struct Layout;
    // Decodes and places a text; false when the group draws nothing.
    bool layout(const char* text, u16 group, const TextStyle& style, f32 x, f32 y, f32 charWidth, f32 lineHeight,
                u32 viewportWidth, u32 viewportHeight, Layout& out) const;
    const FontGlyph* lookup(u16 code, u32 group, u32* slot, u32* entry) const;
    TextureBase& slotAt(u32 index);
    bool fillRuntimeSlot(RuntimeTexture& slot, const Generator& generator, GlyphRasterizer& rasterizer,
                         u32 width, u32 height, u32 first, u32 count);
    void lookUpShader();

    rShader* mpShader = nullptr;
    cTrans::VertexDecl* mpDeclaration = nullptr;
    s32 mTechniqueSlot = -1, mColorSlot = -1, mRevColorSlot = -1, mSamplerSlot = -1;
};
