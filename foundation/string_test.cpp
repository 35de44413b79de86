/*
 * Tests the shared string. Null and empty inputs give no block, and copies share one block with an
 * exact count. Embedded zeros are kept, and copies made and dropped on four threads at once leave
 * the count back at one.
 */
#include "foundation/string.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(String, EmptyIsNoBlock)
{
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        RkString s(text);
        EXPECT_TRUE(s.empty());
        EXPECT_STREQ(s.c_str(), "");
        EXPECT_EQ(s.length(), 0u);
        EXPECT_EQ(s.refCount(), 0u);
        s.release(); // harmless
    }
    RkString cut("abc", 0);
    EXPECT_TRUE(cut.empty());
}

TEST(String, CopiesShareOneCountedBlock)
{
    RkString a("engine");
    EXPECT_EQ(a.refCount(), 1u);
    EXPECT_EQ(a.length(), 6u);
    {
        RkString b = a;
        RkString c;
        c = b;
        EXPECT_EQ(a.c_str(), c.c_str()); // the same bytes, not a copy
        // a, b and c each hold the one block; the move below hands c's reference to moved, so the
        // count stays 3.
        EXPECT_EQ(a.refCount(), 3u);
        RkString moved = std::move(c);
        EXPECT_TRUE(c.empty()); // NOLINT: checking the moved-from state on purpose
        EXPECT_EQ(a.refCount(), 3u);
    }
    EXPECT_EQ(a.refCount(), 1u);
    a = a; // NOLINT: self-assignment keeps the block
    EXPECT_EQ(a, "engine");
    // The source points into the block being replaced, which works because assign copies before it
    // releases.
    a.assign(a.c_str() + 2); // from its own bytes
    EXPECT_EQ(a, "gine");
    a = "";
    EXPECT_TRUE(a.empty());
}

TEST(String, KeepsBytesAfterAZero)
{
    RkString s("a\0b", 3);
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s.view(), std::string_view("a\0b", 3));
    EXPECT_FALSE(s == "a");
}

TEST(String, CountsStayRightWhenThreadsCopyAndDropTogether)
{
    RkString shared("shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                RkString copy = shared;
                // 22 is the length of the shared text; each copy adds and drops one reference,
                // 80000 pairs in all.
                EXPECT_EQ(copy.length(), 22u);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.refCount(), 1u);
}

} // namespace
