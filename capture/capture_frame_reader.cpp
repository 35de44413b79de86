/*
 * Reads one image of the frame presented last into system memory. targetTexture picks the texture
 * and which of its copies to read, and read hands a callback to the render system's device thread.
 * That callback recreates the system-memory copy `mCopy` only when its size or format no longer
 * matches the source, then copies the image into it. Afterwards read takes the pointer, pitch,
 * size and format from that copy. `mPixels` points into `mCopy`, so release clears both together.
 */
#include "capture/capture_frame_reader.h"

#include "render/render_system.h"

bool CaptureFrameReader::knownTarget(u32 target)
{
    return target == CAPTURE_TARGET_DEPTH_IMAGE || target == CAPTURE_TARGET_REDUCED || target == CAPTURE_TARGET_FRAME;
}

cTrans::TextureBase* CaptureFrameReader::targetTexture(const sRender& render, u32 target, u32* copy)
{
    u32 shownCopy = 0;
    // The presented frame's copy index is passed back for every target, including the reduced and
    // depth images.
    cTrans::Texture* shown = render.presentedFrameTexture(&shownCopy);
    *copy = shownCopy;
    const RenderFrameTargets& t = render.frameTargets();
    switch (target) {
    case CAPTURE_TARGET_FRAME: return shown;
    case CAPTURE_TARGET_REDUCED: return t.mpScreenQTexture;
    case CAPTURE_TARGET_DEPTH_IMAGE: return t.mpScreenZTexture;
    default: return nullptr;
    }
}

void CaptureFrameReader::release()
{
    if (mCopy)
        mCopy->release();
    mCopy = nullptr;
    mPixels = nullptr;
    mWidth = mHeight = 0;
    mPitch = 0;
}

bool CaptureFrameReader::read(sRender& render, u32 target, std::string& error)
{
    u32 copy = 0;
    cTrans::TextureBase* texture = targetTexture(render, target, &copy);
    // A missing texture and a texture with no device texture for that copy both end as the same
    // "no image" error.
    RdTexture* source = texture ? texture->deviceTexture(copy) : nullptr;
    if (!source) {
        error = "the frame has no image to read";
        return false;
    }
    // The callback receives only a void pointer, so this struct carries its inputs and outputs.
    // `ran` stays false if the device never runs it, and `result` stays InvalidCall, so that case
    // is reported as a failure.
    struct Task {
        CaptureFrameReader* self;
        RdTexture* source;
        RdResult result = RdResult::InvalidCall;
        bool ran = false;
    } task{this, source};
    render.runOnDevice(
        [](RdDevice& device, void* arg) {
            auto* t = static_cast<Task*>(arg);
            CaptureFrameReader& r = *t->self;
            t->ran = true;
            const RdTexture& s = *t->source;
            // The copy kept from earlier reads is reused only when its width, height and format
            // all match the source. Otherwise it is released and made anew below.
            if (r.mCopy && (r.mCopy->width() != s.width() || r.mCopy->height() != s.height() ||
                            r.mCopy->format() != s.format()))
                r.release();
            if (!r.mCopy) {
                // One mip level in the system-memory pool, so the CPU can read it once the device
                // has copied into it.
                t->result = device.createTexture(s.width(), s.height(), 1, 0, s.format(), RdPool::SystemMemory, &r.mCopy);
                if (t->result != RdResult::Ok)
                    return;
            }
            t->result = device.getRenderTargetData(s.surface(0), r.mCopy->surface(0));
        },
        &task);
    // `mCopy` is checked too, because a failed create leaves it null.
    if (!task.ran || task.result != RdResult::Ok || !mCopy) {
        error = std::string("reading the frame back failed (") + rdResultName(task.result) + ")";
        return false;
    }
    // The view fields are set only after a successful copy, so a failed read leaves them as the
    // previous read set them.
    mPixels = mCopy->levelContents(0);
    mPitch = mCopy->levelLayout(0).rowPitch;
    mWidth = mCopy->width();
    mHeight = mCopy->height();
    mFormat = mCopy->format();
    if (!mPixels) {
        error = "the frame's copy has no memory";
        return false;
    }
    return true;
}
