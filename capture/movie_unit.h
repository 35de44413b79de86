#pragma once
// The movie unit: plays a clip (rMovie) with its sound into a render-target texture. A player
// thread decodes ahead (capture/movie_player.h); each frame the unit takes the picture that is due,
// uploads its Y, U and V planes into the next of three texture sets, and draws it into the target
// through the technique "LwYUVDecoder". Its clock is the game's: the time it plays is the sum of
// its frame steps, so a paused game pauses the movie and a frame capture records it in step.
//
// States (mStatus): 0 idle, 1 open requested, 2 opening, 3 ready, 4 playing, 5 pausing, 6 paused,
// 7 stopping, 8 stopped, 9 shut down. "Play" starts from ready or stopped and resumes from paused;
// "Pause", "Stop" and "ShutDown" do what they say; setting "Movie" while idle, ready or stopped
// opens that clip.
#include <memory>

#include "capture/movie_player.h"
#include "render/device/device.h"
#include "scene/unit.h"

class rMovie;
class rRenderTargetTexture;
class rShader;

class uMovie : public cUnit {
    RK_CLASS(uMovie)

public:
    enum Status : u32 {
        IDLE = 0,
        OPEN_REQUESTED = 1,
        OPENING = 2,
        READY = 3,
        PLAYING = 4,
        PAUSING = 5,
        PAUSED = 6,
        STOPPING = 7,
        STOPPED = 8,
        SHUT_DOWN = 9,
    };
    static constexpr const char* kShaderPath = "system\\lwshader\\LwYUVDecoder";
    static constexpr u32 kTextureSets = 3;
    // Pictures taken from the player in one frame at most (the late ones are skipped).
    static constexpr u32 kFetchesPerFrame = 8;

    uMovie();
    ~uMovie() override;

    void init() override;
    void move() override;
    void draw(cDrawContext& context) override;
    void kill() override;
    void addProperties(RkPropertyList& list) override;

    // Commands ("Play", "Pause", "Stop", "ShutDown").
    void play();
    void pause();
    void stop();
    void shutDown();

    rMovie* movie() const { return mpMovie; }
    // Holds a reference; opens the clip when idle, ready or stopped.
    void setMovie(rMovie* movie);
    rRenderTargetTexture* renderTarget() const { return mpRenderTarget; }
    void setRenderTarget(rRenderTargetTexture* target);
    u32 volume() const { return mVolume; }
    void setVolume(u32 volume);
    u32 playerStatus() const;
    MoviePlayer* player() const { return mpPlayer.get(); }
    // The time the clip has played (ms) and whether a picture is up.
    f64 elapsedMs() const { return mElapsedMs; }
    bool pictureReady() const { return mPictureReady; }
    // The texture set the picture is in (Y, U, V), for tests and tools.
    RdTexture* texture(u32 set, u32 plane) const { return mTextures[set % kTextureSets][plane % 3]; }
    u32 currentSet() const { return mCurrentSet; }

    // Published members.
    u32 mPresentationMode = 0; // 0: at the presentation times; otherwise one picture a frame
    bool mLoop = false;
    bool mAudioEnable = true;
    u32 mVideoWidth = 0, mVideoHeight = 0;
    f32 mVideoFrameRate = 0.0f;
    u32 mAudioChannels = 0, mAudioSampleRate = 0, mAudioBitsPerSample = 0;
    u32 mDrawFrame = ~0u; // pictures shown, less one
    f32 mClipDuration = 0.0f;
    u32 mStatus = IDLE;

private:
    void closePlayer();
    void becomeReady();
    void showPictures();
    void upload();
    void makeTextures(u32 width, u32 height);
    void releaseTextures();
    void lookUpShader();
    void startSound();
    void enableSound(bool on);

    rMovie* mpMovie = nullptr;
    rRenderTargetTexture* mpRenderTarget = nullptr;
    rShader* mpShader = nullptr;
    s32 mTechniqueSlot = -1, mSamplerSlots[3] = {-1, -1, -1}, mScreenSlot = -1;
    std::unique_ptr<MoviePlayer> mpPlayer;
    RdTexture* mTextures[kTextureSets][3] = {};
    u32 mCurrentSet = 0;
    u32 mTextureWidth = 0, mTextureHeight = 0;
    MoviePlanes mStaging; // the picture last taken from the player
    bool mPictureReady = false;
    bool mSoundStarted = false;
    bool mBt709 = false, mFullRange = false; // the clip's colour matrix and levels
    f64 mElapsedMs = 0.0;
    u32 mVolume = 127;
    u32 mDrawnFrame = ~0u; // the render system's frame the unit last drew in
};
