/*
 * Tests the settings catalogue against a real file in a temporary folder. A small test system
 * registers one item of each kind, and sApp loads and saves them through an RkRegistry pointed at
 * config.ini. The cases cover the written layout, bad values, having no file, two items sharing a
 * key, the catalogue's capacity, the items the program's own systems register, the resolution
 * setting, and game settings surviving a restart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/skeleton_main.h"
#include "foundation/file.h"
#include "foundation/registry.h"
#include "foundation/temp_folder_testing.h"

namespace {

using Item = sApp::Item;

// Value tables end with a null-name entry. kFlags values are bits, so 3 is A and B together.
const Item::Value kVolumes[] = {{"LOW", 0}, {"MEDIUM", 1}, {"HIGH", 2}, {nullptr, 0}};
const Item::Value kFlags[] = {{"A", 1}, {"B", 2}, {nullptr, 0}};

// A system that registers one setting of each kind, the way system constructors do.
struct Settings : RkObject {
    f32 speed = 2.0f;
    s32 volume = 2;
    s32 flags = 1;
    s32 voices = 64;
    bool vsync = false;
    explicit Settings(sApp& app)
    {
        app.addItem(Item::member("Speed", RK_PT_F32, this, &speed), Item::KIND_REAL, Item::GROUP_GAME)
            ->setRange(0.1f, 8.0f);
        app.addItem(Item::member("Volume", RK_PT_S32, this, &volume), Item::KIND_ENUM, Item::GROUP_GRAPHICS)
            ->setValues(kVolumes);
        app.addItem(Item::member("Flags", RK_PT_S32, this, &flags), Item::KIND_FLAGS, Item::GROUP_DEVELOP)
            ->setValues(kFlags);
        app.addItem(Item::member("Voices", RK_PT_S32, this, &voices), Item::KIND_INTEGER, Item::GROUP_SOUNDS)
            ->setRange(16, 128);
        // The fifth argument is the restart value, which the first test reads back as 1.
        app.addItem(Item::member("VSYNC", RK_PT_BOOL, this, &vsync), Item::KIND_SWITCH, Item::GROUP_DISPLAY, nullptr, 1);
    }
};

struct SettingsFile : ::testing::Test {
    TestTempFolder folder;
    RkRegistry registry;
    // Each registry is pointed at config.ini and marked as having a file; without the mark nothing
    // is read or written.
    SettingsFile() { use(registry); }
    void use(RkRegistry& r)
    {
        r.setPath((folder / "config.ini").c_str());
        r.setHasFile(true);
    }
    std::string text() const { return folder.read("config.ini"); }
};

TEST_F(SettingsFile, AStartWritesEveryItemInGroupOrderAndTheValuesComeBack)
{
    {
        sApp app(&registry);
        Settings system(app);
        app.loadSettings();
        EXPECT_TRUE(app.saveSettings());
        // Sections appear in group order, not registration order. Enumerations and switches are
        // written by name: volume 2 is HIGH, flags 1 is A, false is OFF.
        EXPECT_EQ(text(), "[GAME]\nSpeed=2.000000\n[GRAPHICS]\nVolume=HIGH\n[DISPLAY]\nVSYNC=OFF\n"
                          "[DEVELOP]\nFlags=A\n[SOUNDS]\nVoices=64\n");
        system.speed = 0.25f;
        system.volume = 0;
        system.flags = 3;
        system.voices = 100;
        system.vsync = true;
        // The new values are saved here, before the shell is destroyed, and a fresh registry and
        // shell then read them back.
        EXPECT_TRUE(app.saveSettings());
    }
    RkRegistry reread;
    use(reread);
    sApp app(&reread);
    Settings system(app);
    app.loadSettings();
    EXPECT_EQ(system.speed, 0.25f);
    EXPECT_EQ(system.volume, 0);
    EXPECT_EQ(system.flags, 3);
    EXPECT_EQ(system.voices, 100);
    EXPECT_TRUE(system.vsync);
    // The restart value comes from the registration, since the file holds only the value.
    EXPECT_EQ(app.item(4)->restart(), 1);
}

TEST_F(SettingsFile, BadValuesKeepTheValueAndTheRestOfTheFileStays)
{
    // The file mixes a comment, CRLF line ends, a lower-case section name, an unknown key, an
    // unknown name, an empty value, a number above the 16 to 128 range and a combination of flags.
    folder.write("config.ini", "; my notes\r\n[graphics]\r\nVolume = ultra\r\nOther=1\r\n[GAME]\r\nSpeed=\r\n"
                               "[SOUNDS]\r\nVoices=500\r\n[DEVELOP]\r\nFlags=A | B\r\n");
    sApp app(&registry);
    Settings system(app);
    app.loadSettings();
    // Each rejected value leaves its member as it was.
    EXPECT_EQ(system.volume, 2);
    EXPECT_EQ(system.speed, 2.0f);
    EXPECT_EQ(system.voices, 64);
    EXPECT_EQ(system.flags, 3); // several flags read back as written
    app.saveSettings();
    // Saving rewrites only the items' own lines. It keeps the comment, the unknown key, the
    // section's case, the flags line as written and the line ends, and appends the missing DISPLAY
    // section at the end.
    EXPECT_EQ(text(), "; my notes\r\n[graphics]\r\nVolume=HIGH\r\nOther=1\r\n[GAME]\r\nSpeed=2.000000\r\n"
                      "[SOUNDS]\r\nVoices=64\r\n[DEVELOP]\r\nFlags=A | B\r\n[DISPLAY]\r\nVSYNC=OFF\r\n");
}

TEST_F(SettingsFile, WithoutASettingsFileNothingIsReadOrWritten)
{
    RkRegistry none;
    none.setPath((folder / "config.ini").c_str()); // but never marked as the program's file
    sApp app(&none);
    Settings system(app);
    app.loadSettings();
    // Saving without a file still reports success.
    EXPECT_TRUE(app.saveSettings());
    EXPECT_FALSE(RkFile::exists((folder / "config.ini").c_str()));
}

// Two systems that publish one setting under the same key, as both effect systems do.
struct Twin : RkObject {
    s32 volume = 2;
    explicit Twin(sApp& app)
    {
        app.addItem(Item::member("EffectVolume", RK_PT_S32, this, &volume), Item::KIND_ENUM, Item::GROUP_GRAPHICS)
            ->setValues(kVolumes);
    }
};

TEST_F(SettingsFile, ItemsSharingAKeyNeverLoseAChange)
{
    folder.write("config.ini", "[GRAPHICS]\nEffectVolume=LOW\n");
    sApp app(&registry);
    // Both items are filled from the one LOW entry.
    Twin first(app), second(app);
    app.loadSettings();
    EXPECT_EQ(first.volume, 0);
    EXPECT_EQ(second.volume, 0);

    // A change through the first item: the second follows, the file holds it once.
    EXPECT_TRUE(app.item(0)->parse("MEDIUM"));
    EXPECT_EQ(second.volume, 1);
    app.saveSettings();
    EXPECT_EQ(text(), "[GRAPHICS]\nEffectVolume=MEDIUM\n");

    // A change made to the first system's member directly used to be overwritten on saving by
    // the second, unchanged item.
    struct Case {
        Twin& changed;
        s32 value;
        const char* file;
    } cases[] = {{first, 2, "[GRAPHICS]\nEffectVolume=HIGH\n"}, {second, 0, "[GRAPHICS]\nEffectVolume=LOW\n"}};
    // A direct change to either member is what gets saved, and the other member follows it.
    for (const Case& c : cases) {
        c.changed.volume = c.value;
        app.saveSettings();
        EXPECT_EQ(text(), c.file);
        EXPECT_EQ(first.volume, c.value);
        EXPECT_EQ(second.volume, c.value);
    }
}

TEST_F(SettingsFile, TheCatalogueIsFullAt256Items)
{
    sApp app(&registry);
    s32 value = 0;
    // The same key is accepted again and again until kMaxItems items exist. Past that, and for a
    // null key, addItem() returns null.
    for (u32 i = 0; i < sApp::kMaxItems; ++i)
        ASSERT_NE(app.addItem(Item::member("Key", RK_PT_S32, &app, &value), Item::KIND_INTEGER, Item::GROUP_ETC),
                  nullptr);
    EXPECT_EQ(app.addItem(Item::member("Key", RK_PT_S32, &app, &value), Item::KIND_INTEGER, Item::GROUP_ETC), nullptr);
    EXPECT_EQ(app.itemCount(), sApp::kMaxItems);
    EXPECT_EQ(app.addItem(Item::member(nullptr, RK_PT_S32, &app, &value), Item::KIND_INTEGER, Item::GROUP_ETC),
              nullptr);
}

TEST_F(SettingsFile, TheProgramsSystemsRegisterTheirSettings)
{
    sApp app(&registry);
    ASSERT_TRUE(app.createMain());
    // The expected JobThread value is the logical processor count capped at kMaxJobThreads.
    u32 threads = std::min(sMain::kMaxJobThreads, app.mainObject()->mCPULogicalProcessorNum);
    // Headless: no window, so no full screen; the render and shader systems' items sit with the others.
    std::string renderingThread = app.mainObject()->mCPULogicalProcessorNum >= 2 ? "ON" : "OFF";
    // The CPU section's values depend on the machine, so they are built from the main object's
    // processor count.
    EXPECT_EQ(text(), "[GAME]\nMouseBaseSpeed=2.000000\nLOOP=ON\n[GRAPHICS]\nFPS=OFF\nSLI=OFF\nHDR=MEDIUM\nMSAA=NONE\n"
                      "TextureFilter=ANISOTROPIC4X\nTextureDetail=HIGH\nMotionBlurQuality=LOW\nLighting=HIGH\n"
                      "FilterQuality=HIGH\nEffectQuality=HIGH\nEffectVolume=HIGH\n[DISPLAY]\nResolution=1280x720\nRefreshRate=60Hz\n"
                      "FullScreen=OFF\nVSYNC=OFF\nAdjustAspect=ON\n[SOUNDS]\nSeVoiceNum=128\nReverbQuality=HIGH\n"
                      "CategoryEQ=ON\nBGM VOLUME=127\n[CPU]\nJobThread=" +
                          std::to_string(threads) + "\nRenderingThread=" + renderingThread + "\n");
    // Registration order, which differs from the grouped file order; EffectVolume is registered
    // twice but written once.
    const char* order[] = {"JobThread",     "RenderingThread", "FPS",           "SLI",          "HDR",
                           "MSAA",          "Resolution",      "RefreshRate",   "FullScreen",   "VSYNC",
                           "AdjustAspect",  "TextureFilter",   "TextureDetail", "MotionBlurQuality",
                           "Lighting",      "FilterQuality",   "MouseBaseSpeed", "EffectQuality", "EffectVolume",
                           "EffectVolume",  "SeVoiceNum",      "ReverbQuality", "CategoryEQ",   "LOOP",
                           "BGM VOLUME"};
    ASSERT_EQ(app.itemCount(), std::size(order));
    for (u32 i = 0; i < std::size(order); ++i)
        EXPECT_STREQ(app.item(i)->key(), order[i]);

    // The job-thread count: out of range keeps the value, a valid one goes through the setter.
    Item* jobs = app.findItem("JobThread", Item::GROUP_CPU);
    // Zero and 99 fall outside the accepted range and leave the current count.
    for (const char* text : {"0", "99"}) {
        EXPECT_FALSE(jobs->parse(text)) << text;
        EXPECT_EQ(app.mainObject()->mJobThreadNum, threads) << text;
    }
    EXPECT_TRUE(jobs->parse("1"));
    EXPECT_EQ(app.mainObject()->mJobThreadNum, 1u);

    // Published under "Config", one page per group that has items, then "Windows".
    RkPropertyList list;
    app.addProperties(list);
    std::string pages;
    for (RkProperty* entry = list.first(); entry; entry = RkPropertyList::next(entry))
        if (entry->type == RK_PT_PAGEBEGIN)
            pages += std::string(entry->name) + ";";
    // Only groups with items get a page, so no develop page appears.
    EXPECT_EQ(pages, "Config;Item::GROUP_GAME;Item::GROUP_GRAPHICS;Item::GROUP_DISPLAY;Item::GROUP_SOUNDS;Item::GROUP_CPU;Windows;");
    EXPECT_NE(list.findEntry("mWindowRect", RK_PT_RECT), nullptr);
    EXPECT_NE(list.findEntry("MouseBaseSpeed", RK_PT_F32), nullptr);
}

TEST_F(SettingsFile, TheResolutionSettingSizesTheWindow)
{
    struct Case {
        const char* file;
        RkClientSize size;
    } cases[] = {
        {"[DISPLAY]\nResolution=800x600\n", {800, 600}},
        {"[DISPLAY]\nResolution=Unknown\n", {1280, 720}},
        {"[DISPLAY]\nResolution=16x16\n", {1280, 720}},
        {"", {1280, 720}},
    };
    for (const Case& c : cases) {
        folder.write("config.ini", c.file);
        RkRegistry settings;
        use(settings);
        sApp app(&settings);
        EXPECT_EQ(app.mWindowSize, c.size) << c.file;
    }
}

TEST_F(SettingsFile, TheMenusGameSettingsHoldAfterARestart)
{
    {
        sApp app(&registry);
        ASSERT_TRUE(app.createMain());
        app.mainObject()->mpGame->mDemoLoop = false; // as the configuration menu applies them
        app.mainObject()->mpGame->setBgmVolume(64);
        EXPECT_TRUE(app.saveSettings());
    }
    // The file is checked while no shell is alive, then a second shell loads it during
    // createMain().
    EXPECT_NE(text().find("LOOP=OFF\n"), std::string::npos) << text();
    EXPECT_NE(text().find("BGM VOLUME=64\n"), std::string::npos) << text();
    RkRegistry again;
    use(again);
    sApp app(&again);
    ASSERT_TRUE(app.createMain());
    EXPECT_FALSE(app.mainObject()->mpGame->mDemoLoop);
    EXPECT_EQ(app.mainObject()->mpGame->bgmVolume(), 64u);
}

} // namespace
