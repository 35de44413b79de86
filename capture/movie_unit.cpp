/*
 * Shows an rMovie as a unit. move() drives a status machine: it creates a MoviePlayer, waits for
 * it to be ready and, while playing, takes due pictures into mStaging. Each picture is uploaded as
 * three L8 textures (Y, U, V) into the next set of a ring of kTextureSets sets. draw() renders the
 * newest set once a frame into the assigned render target through the LwYUVDecoder technique, with
 * a matrix and range variation, or clears the target when nothing is shown. play(), pause() and
 * stop() set statuses that move() completes once the player reports the matching state.
 */
#include "capture/movie_unit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "capture/movie_resource.h"
#include "foundation/main_system.h"
#include "render/render_system.h"
#include "render/shader_resource.h"
#include "render/shader_system.h"
#include "render/shaders/screen_techniques.h"
#include "render/textures/render_target_texture.h"
#include "render/textures/texture_host.h"
#include "render/trans_draw_context.h"
#include "resource/resource_system.h"
#include "sound/sound_system.h"

RK_REGISTER_CLASS(uMovie, cUnit)

namespace {

// The picture covers the target: no depth, no culling, every colour channel.
constexpr u32 kDrawState = u32(RdCull::None) << DS_CULL_SHIFT | DS_COLOR_WRITE_MASK;
// A clip at the game's own rate has pictures due exactly on frame times; rounding (times are whole
// milliseconds) must not make every other one a frame late.
constexpr f64 kDueSlackMs = 1.0;
// Sampler parameter names in plane order, matching mSamplerSlots and each texture set.
const char* const kSamplerNames[3] = {"LwYUVDecoderYSampler", "LwYUVDecoderUSampler", "LwYUVDecoderVSampler"};

// Moves a counted reference: the new resource gets its reference before the old one is released.
// Without the resource system only the pointer changes.
void holdResource(cResource*& member, cResource* value)
{
    if (member == value)
        return;
    sResource* resources = sResource::sInstance;
    if (value && resources)
        resources->addRef(value);
    if (member && resources)
        resources->release(member);
    member = value;
}

} // namespace

uMovie::uMovie()
{
    // Drawn in whichever scene comes first each frame, so in every mode and view.
    setTransMode(0xFF);
}

// The player is closed before the textures it fed are freed; the references taken by setMovie()
// and setRenderTarget() are then dropped.
uMovie::~uMovie()
{
    closePlayer();
    releaseTextures();
    cResource* none = nullptr;
    cResource* movie = mpMovie;
    holdResource(movie, none);
    mpMovie = nullptr;
    cResource* target = mpRenderTarget;
    holdResource(target, none);
    mpRenderTarget = nullptr;
    if (mpShader && sResource::sInstance)
        sResource::sInstance->release(mpShader);
}

void uMovie::kill()
{
    closePlayer();
    cUnit::kill();
}

void uMovie::init() { lookUpShader(); }

// Resolves the shader, the technique and the screen and sampler slots; a slot that is not found is
// negative, and draw() then only clears. Each sampler that is found is set to clamp with linear
// filtering.
void uMovie::lookUpShader()
{
    if (sResource* resources = sResource::sInstance; resources && !mpShader) {
        // A data tree without the shader (tools, tests) shows no picture rather than stopping.
        mpShader = static_cast<rShader*>(resources->getResourceIfPresent(&rShader::sClassInfo, kShaderPath));
        if (!mpShader)
            std::fprintf(stderr, "uMovie: the shader %s is not there; movies are not shown.\n", kShaderPath);
    }
    if (sShader* shaders = sShader::sInstance) {
        mTechniqueSlot = shaders->findTechnique("LwYUVDecoder");
        mScreenSlot = shaders->findParameter(kScreenSizeParameter, ShaderParamType::Float4, 1);
        for (u32 p = 0; p < 3; ++p) {
            mSamplerSlots[p] = shaders->findParameter(kSamplerNames[p], ShaderParamType::Sampler, 1);
            if (mSamplerSlots[p] >= 0)
                shaders->samplerState(shaders->parameter(u32(mSamplerSlots[p])).mSamplerState) =
                    ShaderSamplerState::make(RdTextureAddress::Clamp, RdTextureFilter::Linear, RdTextureFilter::Linear,
                                             RdTextureFilter::None);
        }
    }
}

void uMovie::setMovie(rMovie* movie)
{
    cResource* held = mpMovie;
    holdResource(held, movie);
    mpMovie = movie;
    // A new clip starts an open only when no playback is under way; otherwise the status is left
    // as it is. A null clip makes the unit IDLE.
    if (mStatus == IDLE || mStatus == READY || mStatus == STOPPED)
        mStatus = movie ? OPEN_REQUESTED : IDLE;
}

void uMovie::setRenderTarget(rRenderTargetTexture* target)
{
    cResource* held = mpRenderTarget;
    holdResource(held, target);
    mpRenderTarget = target;
}

void uMovie::setVolume(u32 volume)
{
    // Clamped to 127 and applied at once when the player has sound.
    mVolume = volume > 127 ? 127 : volume;
    if (mpPlayer && mpPlayer->hasSound())
        if (sSoundN* sound = sSoundN::sInstance)
            sound->setPcmInputVolume(mpPlayer->soundKey(), mVolume);
}

u32 uMovie::playerStatus() const { return mpPlayer ? u32(mpPlayer->state()) : 0; }

void uMovie::closePlayer()
{
    if (mpPlayer)
        mpPlayer->close();
    mpPlayer.reset();
    mPictureReady = false;
    mSoundStarted = false;
}

// ---- commands

void uMovie::play()
{
    if (!mpPlayer)
        return;
    // From READY or STOPPED playback starts over at clip time 0, and mDrawFrame wraps to 0 on the
    // first upload. From a pause it goes on and the sound input is enabled again.
    if (mStatus == READY || mStatus == STOPPED) {
        mElapsedMs = 0.0;
        mDrawFrame = ~0u;
        mPictureReady = false;
        mSoundStarted = false;
        mpPlayer->play();
        mStatus = PLAYING;
    } else if (mStatus == PAUSED || mStatus == PAUSING) {
        mpPlayer->play();
        enableSound(true);
        mStatus = PLAYING;
    }
}

void uMovie::pause()
{
    if (mStatus != PLAYING || !mpPlayer)
        return;
    mpPlayer->pause();
    enableSound(false); // the queued sound waits for the resume
    mStatus = PAUSING;
}

void uMovie::stop()
{
    if ((mStatus != PLAYING && mStatus != PAUSING && mStatus != PAUSED) || !mpPlayer)
        return;
    // STOPPING becomes STOPPED when move() sees the player READY again.
    mpPlayer->rewind();
    mSoundStarted = false;
    mPictureReady = false;
    mStatus = STOPPING;
}

void uMovie::shutDown()
{
    closePlayer();
    mStatus = SHUT_DOWN;
}

// ---- sound

void uMovie::startSound()
{
    sSoundN* sound = sSoundN::sInstance;
    if (mSoundStarted || !mpPlayer || !mpPlayer->hasSound() || !sound)
        return;
    // Sound starts only once the clip time reaches the first sound sample's time. A negative time
    // means none is known yet, so the check is repeated each frame.
    const s64 first = mpPlayer->firstSoundMs();
    if (first < 0 || mElapsedMs < f64(first))
        return;
    sound->setPcmInputVolume(mpPlayer->soundKey(), mVolume);
    sound->setPcmInputEnabled(mpPlayer->soundKey(), true);
    sound->startPcmInput(mpPlayer->soundKey());
    mSoundStarted = true;
}

void uMovie::enableSound(bool on)
{
    if (mpPlayer && mpPlayer->hasSound())
        if (sSoundN* sound = sSoundN::sInstance)
            sound->setPcmInputEnabled(mpPlayer->soundKey(), on);
}

// ---- textures

void uMovie::releaseTextures()
{
    TextureHost* host = TextureHost::current();
    for (auto& set : mTextures)
        for (RdTexture*& texture : set) {
            if (texture) {
                if (host)
                    host->releaseTexture(texture); // frames still in flight may draw with it
                else
                    texture->release();
            }
            texture = nullptr;
        }
    mTextureWidth = mTextureHeight = 0;
}

void uMovie::makeTextures(u32 width, u32 height)
{
    // Kept when the size is unchanged and the first set exists; otherwise every set is rebuilt.
    // Any creation failure releases all of them, leaving none.
    if (width == mTextureWidth && height == mTextureHeight && mTextures[0][0])
        return;
    releaseTextures();
    TextureHost* host = TextureHost::current();
    RdDevice* device = host ? host->device() : nullptr;
    if (!device)
        return;
    const u32 sizes[3][2] = {{width, height},
                             {MovieReader::chromaWidth(width), MovieReader::chromaHeight(height)},
                             {MovieReader::chromaWidth(width), MovieReader::chromaHeight(height)}};
    for (auto& set : mTextures)
        for (u32 p = 0; p < 3; ++p)
            if (device->createTexture(sizes[p][0], sizes[p][1], 1, 0, RdFormat::L8, RdPool::Managed, &set[p]) !=
                RdResult::Ok) {
                std::fprintf(stderr, "uMovie: no textures for %u x %u pictures.\n", width, height);
                releaseTextures();
                return;
            }
    mTextureWidth = width;
    mTextureHeight = height;
}

void uMovie::upload()
{
    // Fills the next set in the ring, so a set that earlier frames may still draw with is not
    // rewritten at once.
    mCurrentSet = (mCurrentSet + 1) % kTextureSets;
    const std::vector<u8>* planes[3] = {&mStaging.y, &mStaging.u, &mStaging.v};
    for (u32 p = 0; p < 3; ++p) {
        RdTexture* texture = mTextures[mCurrentSet][p];
        if (!texture)
            return;
        const u32 w = texture->width(), h = texture->height();
        if (planes[p]->size() < size_t(w) * h)
            return; // a picture of another size than the clip said: not shown
        RdLockedRect locked;
        if (texture->lockRect(0, &locked, 0) != RdResult::Ok)
            return;
        // Rows are copied one by one because the locked pitch may be wider than the plane.
        for (u32 y = 0; y < h; ++y)
            std::memcpy(static_cast<u8*>(locked.bits) + size_t(y) * u32(locked.pitch), planes[p]->data() + size_t(y) * w, w);
        texture->unlock(0);
    }
    ++mDrawFrame;
    mPictureReady = true;
}

// ---- the frame

void uMovie::becomeReady()
{
    const MovieReader::Info& info = mpPlayer->info();
    mVideoWidth = info.width;
    mVideoHeight = info.height;
    mVideoFrameRate = info.frameRate;
    mClipDuration = info.duration;
    mBt709 = info.bt709;
    mFullRange = info.fullRange;
    const bool sound = mpPlayer->hasSound();
    mAudioChannels = sound ? info.channels : 0;
    mAudioSampleRate = sound ? MovieReader::kSoundRate : 0;
    mAudioBitsPerSample = sound ? info.bitsPerSample : 0;
    makeTextures(info.width, info.height);
    setVolume(mVolume);
    mStatus = READY;
}

// Runs each frame while playing. It stops the pass when the player has nothing left and the clip
// time has passed its end, starts the sound when due, takes the latest due picture and advances
// the clip time.
void uMovie::showPictures()
{
    // mElapsedMs is the clip's time at the start of this frame; the frame's step is added after.
    s64 next;
    if (!mpPlayer->peek(&next) && mpPlayer->ended() && mElapsedMs >= f64(mpPlayer->endTimeMs())) {
        mpPlayer->rewind();
        mSoundStarted = false;
        mStatus = STOPPING;
        return;
    }
    startSound();
    // The latest picture that is due; later ones stay with the player. With mPresentationMode
    // set, simply the next one, one a frame.
    bool taken = false;
    // Up to kFetchesPerFrame pictures are taken and only the last is uploaded, so a late frame
    // skips pictures rather than falling behind.
    for (u32 n = 0; n < kFetchesPerFrame; ++n) {
        s64 time;
        if (!mpPlayer->peek(&time))
            break; // the decoder lags: the last picture stays up
        // A picture is due up to 1 ms past the clip time; at 60 fps a picture stamped 17 ms is
        // taken at 16.67 ms.
        if (mPresentationMode == 0 && f64(time) > mElapsedMs + kDueSlackMs)
            break;
        if (!mpPlayer->take(mStaging, &time))
            break;
        taken = true;
        if (mPresentationMode != 0)
            break;
    }
    if (taken)
        upload();
    const f32 fps = sMain::sInstance ? sMain::sInstance->mFps : 30.0f;
    // mDeltaTime counts frames at mFps: 1.0 at 30 fps adds 33.3 ms. A zero, negative or non-finite
    // step adds nothing.
    if (fps > 0.0f && std::isfinite(mDeltaTime) && mDeltaTime > 0.0f)
        mElapsedMs += f64(mDeltaTime) * 1000.0 / f64(fps);
}

void uMovie::move()
{
    // A player that closed by itself shuts the unit down from any status.
    if (mpPlayer && mpPlayer->state() == MoviePlayer::CLOSED && mStatus != SHUT_DOWN) {
        closePlayer(); // it said why
        mStatus = SHUT_DOWN;
        return;
    }
    switch (mStatus) {
    case OPEN_REQUESTED:
        closePlayer();
        if (!mpMovie) {
            mStatus = IDLE;
            break;
        }
        // Each open makes a new player; the old one was closed just above.
        mpPlayer = std::make_unique<MoviePlayer>(mpMovie, mLoop, mAudioEnable);
        mStatus = OPENING;
        break;
    case OPENING:
        if (mpPlayer->state() == MoviePlayer::READY)
            becomeReady();
        break;
    case PLAYING:
        mpPlayer->setLoop(mLoop);
        showPictures();
        break;
    case PAUSING:
        if (mpPlayer->state() == MoviePlayer::PAUSED)
            mStatus = PAUSED;
        break;
    case STOPPING:
        if (mpPlayer->state() == MoviePlayer::READY)
            mStatus = STOPPED;
        break;
    default: break;
    }
}

void uMovie::draw(cDrawContext& context)
{
    sRender* render = sRender::sInstance;
    rRenderTargetTexture* target = mpRenderTarget;
    RdTexture* color = target ? target->deviceTexture() : nullptr;
    // Nothing is drawn without a target texture, and only the first draw call of a render frame
    // goes on.
    if (!render || !color || mDrawnFrame == render->frameCount())
        return;
    mDrawnFrame = render->frameCount(); // once a frame, in the first scene that asks
    cTrans& trans = transOf(context);
    // One sub-scene is reserved for drawing into the movie's target; when none is free the target
    // is left as it is this frame.
    const u32 sub = trans.takeSubScenes(1);
    if (sub == cTrans::kNoSubScene || !trans.beginSubScene(sub, trans.sceneKind(), "Movie", nullptr))
        return;
    const u32 w = color->width(), h = color->height();
    const RdRect whole{0, 0, s32(w), s32(h)};
    cTrans::Target to;
    to.deviceColor = color;
    to.depth = false;
    trans.setPass(PASS_BEGIN);
    trans.recordTarget(to);
    trans.setViewport({0, 0, w, h, 0.0f, 1.0f});
    trans.recordScissor(whole);

    // Pictures are shown while playing or paused. Otherwise, or when the technique, screen quad,
    // textures or any sampler slot is missing, the target is cleared.
    const bool showing = mPictureReady && (mStatus == PLAYING || mStatus == PAUSING || mStatus == PAUSED);
    cTrans::Technique* technique = mTechniqueSlot >= 0 ? render->technique(mTechniqueSlot) : nullptr;
    RdTexture* const* set = mTextures[mCurrentSet];
    if (!showing || !technique || !render->screenQuad().ready() || !set[0] || mSamplerSlots[0] < 0 ||
        mSamplerSlots[1] < 0 || mSamplerSlots[2] < 0) {
            trans.recordClear(RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        trans.endSubScene();
        return;
    }
    // Variations: "Matrix" (BT601, BT709) varies fastest, then "Range" (Limited, Full).
    const u32 variation = (mBt709 ? 1u : 0u) + (mFullRange ? 2u : 0u);
    trans.setPass(PASS_SOLID);
    trans.setDrawState(kDrawState);
    trans.setBlend(BLEND_DEFAULT);
    trans.setTechnique(technique, 0, variation);
    for (u32 p = 0; p < 3; ++p)
        trans.setSampler(u32(mSamplerSlots[p]), set[p]);
    if (mScreenSlot >= 0) {
        f32 size[4];
        rdScreenSize(w, h, size);
        trans.setFloats(u32(mScreenSlot), size, 1);
    }
    // Two triangles of the screen quad's strip cover the whole viewport.
    trans.draw(render->screenQuad().geometry(), RdPrimitive::TriangleStrip, 0, 2);
    trans.endSubScene();
}
