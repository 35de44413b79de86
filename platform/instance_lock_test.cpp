/*
 * Checks that a second InstanceLock on the same file is refused until the first releases, and that
 * a missing parent folder gives Failed with the path in the error text.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

TEST(InstanceLock, OnlyOneHolderAtATime)
{
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qvt-lock-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "app.lock").string();
    std::string error;

    platform::InstanceLock first, second;
    EXPECT_EQ(first.acquire(path, error), platform::InstanceLock::Result::Acquired);
    // flock locks belong to the open file, so a second open in this same process is refused too.
    EXPECT_EQ(second.acquire(path, error), platform::InstanceLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.acquire(path, error), platform::InstanceLock::Result::Acquired);

    platform::InstanceLock third;
    EXPECT_EQ(third.acquire((folder / "missing" / "app.lock").string(), error),
              platform::InstanceLock::Result::Failed);
    // The message includes the path, so "missing" must appear in it.
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    second.release();
    std::filesystem::remove_all(folder);
}

} // namespace
