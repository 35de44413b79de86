#pragma once
// For the timeline tests: a running engine (serial move lines) whose data root is a temporary
// folder, with timelines put there by the content builder's writer and loaded through the
// resource system.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/fake_frame_clock.h"
#include "app/skeleton_main.h"
#include "foundation/temp_folder_testing.h"
#include "scene/scheduler_resource.h"
#include "tools/scheduler_source.h"
#include "tools/scheduler_writer.h"

struct TimelineFixture : ::testing::Test {
    TestTempFolder root;
    FakeFrameClock clock;
    std::unique_ptr<sSkeletonMain> main = std::make_unique<sSkeletonMain>(&clock);
    sResource& resources = *main->mpResource;
    sUnit& units = *main->mpUnit;

    TimelineFixture()
    {
        resources.setRootDirectory(root.path().c_str());
        main->mpArea->requestJump(nullptr); // no title or menus: the lines hold only the test's units
        for (sUnit::MoveLine& line : units.mMoveLine)
            line.mParallel = false;
    }

    // The file of a resource path under the native folder.
    static std::string nativeFile(std::string path, const char* extension)
    {
        for (char& c : path)
            if (c == '\\')
                c = '/';
        return "nativePC/" + path + "." + extension;
    }

    std::vector<u8> build(const SchedulerSource& source)
    {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_TRUE(writeScheduler(source, bytes, error)) << error;
        return bytes;
    }
    void installBytes(const std::vector<u8>& bytes, const char* path)
    {
        root.write(nativeFile(path, "sdl"), std::string(bytes.begin(), bytes.end()));
    }
    rScheduler* load(const char* path) { return resources.get<rScheduler>(path); }
    // Writes, then loads `source` as `path`.
    rScheduler* install(const SchedulerSource& source, const char* path = "event\\test")
    {
        installBytes(build(source), path);
        return load(path);
    }

    void frame()
    {
        clock.advanceSeconds(1.0 / 30);
        main->move();
    }
};
