// The user settings the render system publishes through the shell's settings catalogue.
#include "render/render_system.h"

namespace {

sRender* self(RkObject* owner) { return static_cast<sRender*>(owner); }

// One instantiation per bool member pointer gives a plain function that fits the getter slot of an
// item; `out` must point at a bool.
template <bool sRender::*Member> void getBool(RkObject* owner, void* out)
{
    *static_cast<bool*>(out) = self(owner)->*Member;
}
// Writes the member straight from the caller's bool and sets no bit in mPending, so no change is
// queued for the end of the frame.
template <bool sRender::*Member> void setBool(RkObject* owner, const void* in)
{
    self(owner)->*Member = *static_cast<const bool*>(in);
}

// The number paired with each name is the s32 that the HDR item's getter and setter exchange, and
// each table ends with a null-name entry. For HDR the number is also the bit tested in
// renderHdrAvailable(mCaps), so "HIGH" is checked as bit 3 and there is no entry for 2.
const RenderItemValue kHdrValues[] = {{"LOW", 0}, {"MEDIUM", 1}, {"HIGH", 3}, {nullptr, 0}};
// These numbers are stored unchanged into mStoredMsaaMode by setMsaaItem. They are not contiguous:
// 4 and 9 have no name.
const RenderItemValue kMsaaValues[] = {{"NONE", 0}, {"2X", 1},    {"4X", 2},     {"8X", 3},    {"C8X", 5},
                                       {"C8XQ", 6}, {"C16X", 7}, {"C16XQ", 8}, {"DF2X", 10}, {nullptr, 0}};

// Fills the key, kind, group, restart flag, type, getter, setter and owner, and leaves the
// remaining fields null. registerItems sets values, available or enabled on the returned copy
// where an item needs them.
RenderItem item(const char* key, u8 kind, u16 group, u8 restart, u16 type, RkProperty::Getter get,
                RkProperty::Setter set, RkObject* owner)
{
    return {key, kind, group, restart, type, get, set, owner, nullptr, nullptr, nullptr};
}

} // namespace

void sRender::setHdrItem(s32 mode)
{
    // The `mode < 0` test comes first, so a negative mode is never used as a shift count. Example:
    // with an availability mask of 0b1011, mode 3 passes and mode 2 is rejected. Choosing the mode
    // already in effect queues nothing.
    if (mode < 0 || !(renderHdrAvailable(mCaps) >> mode & 1) || u32(mode) == mHdrMode)
        return;
    mHdrMode = u32(mode);
    // Only the mode and a pending mark are recorded here; the device is not touched.
    mPending |= CHANGE_HDR;
}

s32 sRender::msaaItem() const
{
    // Shows the stored choice only while it is supported under the current HDR mode, otherwise
    // NONE. The stored value itself is kept, so the choice can reappear after a later HDR change.
    return renderMsaaSupported(mCaps, mHdrMode, mStoredMsaaMode) ? s32(mStoredMsaaMode) : s32(RENDER_MSAA_NONE);
}

void sRender::setMsaaItem(s32 mode)
{
    if (mode < 0)
        return;
    // Stored even when unsupported. A change is marked only if the mode is supported now and
    // differs from the mode in effect (mMsaaMode).
    mStoredMsaaMode = u32(mode);
    if (renderMsaaSupported(mCaps, mHdrMode, u32(mode)) && u32(mode) != mMsaaMode)
        mPending |= CHANGE_MSAA;
}

s32 sRender::resolutionItem() const
{
    // Uses the size that is wanted, not the one in effect, so the item follows a pending switch
    // between window and full screen.
    u32 w = mWantFullScreen ? mFullScreenWidth : mWindowWidth;
    u32 h = mWantFullScreen ? mFullScreenHeight : mWindowHeight;
    for (u32 i = 0; i < mModes.entryCount; ++i)
        if (mModes.entries[i].renderWidth == w && mModes.entries[i].renderHeight == h)
            return s32(i);
    // Also the result for an empty mode list.
    return -1; // "Unknown"
}

void sRender::setAdjustAspect(bool on)
{
    mAdjustAspect = on;
    // Recomputed at once, without a pending mark, which matches the restart flag of 0 given to the
    // AdjustAspect item.
    updatePresentRect();
}

void sRender::setResolutionItem(s32 index)
{
    if (index < 0 || u32(index) >= mModes.entryCount)
        return;
    const RenderModeEntry& e = mModes.entries[index];
    // The full-screen size follows the choice; a window takes it as its client size.
    mFullScreenWidth = e.renderWidth;
    mFullScreenHeight = e.renderHeight;
    // This runs after the full-screen size is written above. With mWantFullScreen set, it finds
    // the first entry of that new size. In a window it compares the window size with the entry,
    // and requestDisplay then stores the entry as the window size.
    if (resolutionItem() != index)
        requestDisplay(mWantFullScreen, e.renderWidth, e.renderHeight);
}

s32 sRender::refreshItem() const
{
    for (u32 i = 0; i < mModes.rateCount; ++i)
        if (mModes.rates[i].rate == mRefreshRate)
            return s32(i);
    // -1 when the current rate is not among mModes.rates, including when the list is empty.
    return -1;
}

void sRender::setRefreshItem(s32 index)
{
    if (index < 0 || u32(index) >= mModes.rateCount || mModes.rates[index].rate == mRefreshRate)
        return;
    // The mode list is rebuilt for the chosen rate before any change is marked.
    buildModeList(mModes.rates[index].rate);
    // Tests mFullScreen (in effect), not mWantFullScreen, so in a window no reset is queued for
    // the rate.
    if (mFullScreen)
        mPending |= CHANGE_REFRESH_RATE;
}

void sRender::registerItems()
{
    RenderItemCatalogue* catalogue = shell().items;
    // Without a catalogue, no item is registered.
    if (!catalogue)
        return;
    using I = RenderItem;
    // The fourth argument is the restart value. It is 0 for the items that act at once
    // (RenderingThread, FPS, AdjustAspect) and 1 for the others.
    catalogue->addItem(item("RenderingThread", I::KIND_ON_OFF, I::GROUP_CPU, 0, RK_PT_BOOL,
                            getBool<&sRender::mParallelRendering>, setBool<&sRender::mParallelRendering>, this));
    catalogue->addItem(item("FPS", I::KIND_ON_OFF, I::GROUP_GRAPHICS, 0, RK_PT_BOOL, getBool<&sRender::mShowFps>,
                            setBool<&sRender::mShowFps>, this));
    catalogue->addItem(item(
        "SLI", I::KIND_ON_OFF, I::GROUP_GRAPHICS, 1, RK_PT_BOOL, getBool<&sRender::mSli>,
        [](RkObject* o, const void* in) {
            bool on = *static_cast<const bool*>(in);
            // Only a real change sets CHANGE_SLI, so setting the same value again queues nothing.
            if (on != self(o)->mSli) {
                self(o)->mSli = on;
                self(o)->mPending |= CHANGE_SLI;
            }
        },
        this));

    RenderItem hdr = item(
        "HDR", I::KIND_ENUMERATION, I::GROUP_GRAPHICS, 1, RK_PT_S32,
        [](RkObject* o, void* out) { *static_cast<s32*>(out) = s32(self(o)->mHdrMode); },
        [](RkObject* o, const void* in) { self(o)->setHdrItem(*static_cast<const s32*>(in)); }, this);
    hdr.values = kHdrValues;
    // Returns the same bitmask that setHdrItem tests, so the listed values and the accepted values
    // agree.
    hdr.available = [](RkObject* o) { return renderHdrAvailable(self(o)->mCaps); };
    catalogue->addItem(hdr);

    RenderItem msaa = item(
        "MSAA", I::KIND_ENUMERATION, I::GROUP_GRAPHICS, 1, RK_PT_S32,
        [](RkObject* o, void* out) { *static_cast<s32*>(out) = self(o)->msaaItem(); },
        [](RkObject* o, const void* in) { self(o)->setMsaaItem(*static_cast<const s32*>(in)); }, this);
    msaa.values = kMsaaValues;
    // Depends on mHdrMode, so the MSAA values on offer follow the HDR mode that was last set.
    msaa.available = [](RkObject* o) { return renderMsaaAvailable(self(o)->mCaps, self(o)->mHdrMode); };
    catalogue->addItem(msaa);

    RenderItem resolution = item(
        "Resolution", I::KIND_ENUMERATION, I::GROUP_DISPLAY, 1, RK_PT_S32,
        [](RkObject* o, void* out) { *static_cast<s32*>(out) = self(o)->resolutionItem(); },
        [](RkObject* o, const void* in) { self(o)->setResolutionItem(*static_cast<const s32*>(in)); }, this);
    // Unlike HDR and MSAA, the names come from a member of sRender rather than a constant table.
    resolution.values = mResolutionValues;
    catalogue->addItem(resolution);

    RenderItem refresh = item(
        "RefreshRate", I::KIND_ENUMERATION, I::GROUP_DISPLAY, 1, RK_PT_S32,
        [](RkObject* o, void* out) { *static_cast<s32*>(out) = self(o)->refreshItem(); },
        [](RkObject* o, const void* in) { self(o)->setRefreshItem(*static_cast<const s32*>(in)); }, this);
    refresh.values = mRefreshValues;
    // Enabled only while full screen is wanted, in line with setRefreshItem, which marks a change
    // only in full screen.
    refresh.enabled = [](RkObject* o) { return self(o)->mWantFullScreen; };
    catalogue->addItem(refresh);

    RenderItem fullScreen = item(
        "FullScreen", I::KIND_ON_OFF, I::GROUP_DISPLAY, 1, RK_PT_BOOL,
        [](RkObject* o, void* out) { *static_cast<bool*>(out) = self(o)->mWantFullScreen; },
        [](RkObject* o, const void* in) {
            bool on = *static_cast<const bool*>(in);
            // Passing 0 and 0 keeps the stored window and full-screen sizes. requestDisplay still
            // marks the display size and placement for the reset.
            if (on != self(o)->mWantFullScreen)
                self(o)->requestDisplay(on, 0, 0);
        },
        this);
    // Without a shell window, requestDisplay would turn a full-screen request into a window
    // anyway.
    fullScreen.enabled = [](RkObject*) { return shell().window != nullptr; };
    catalogue->addItem(fullScreen);

    catalogue->addItem(item(
        "VSYNC", I::KIND_ON_OFF, I::GROUP_DISPLAY, 1, RK_PT_BOOL,
        [](RkObject* o, void* out) { *static_cast<bool*>(out) = self(o)->mPresentInterval != 0; },
        [](RkObject* o, const void* in) { self(o)->setPresentInterval(*static_cast<const bool*>(in) ? 1 : 0); },
        this));
    catalogue->addItem(item(
        "AdjustAspect", I::KIND_ON_OFF, I::GROUP_DISPLAY, 0, RK_PT_BOOL, getBool<&sRender::mAdjustAspect>,
        [](RkObject* o, const void* in) { self(o)->setAdjustAspect(*static_cast<const bool*>(in)); },
        this));
}
