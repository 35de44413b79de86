/*
 * Tests the area tree on bare class records: filling the node table to its limit, refusing links
 * that would close a loop, and reporting path depths, including depths longer than the output
 * array.
 */
#include "scene/area_tree.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for area classes: the tree only keys its nodes by class record.
RkClassInfo gRoot;
// Four spare records, so that index kMaxNodes exists for the place that must fail.
RkClassInfo gRecords[cAreaTree::kMaxNodes + 4];

struct AreaTree : ::testing::Test {
    cAreaTree tree;
    AreaTree() { tree.reset(&gRoot); }
};

TEST_F(AreaTree, TableHoldsItsLimitAndNoMore)
{
    using Result = cAreaTree::PlaceResult;
    // 511 children plus the root make exactly kMaxNodes nodes.
    for (u32 i = 0; i + 1 < cAreaTree::kMaxNodes; ++i)
        ASSERT_EQ(tree.place(&gRecords[i], "a", &gRoot), Result::kPlaced) << i;
    EXPECT_EQ(tree.nodeCount(), cAreaTree::kMaxNodes);
    EXPECT_EQ(tree.place(&gRecords[cAreaTree::kMaxNodes], "over", &gRoot), Result::kTableFull);
    EXPECT_EQ(tree.find(&gRecords[cAreaTree::kMaxNodes]), nullptr);
    EXPECT_EQ(tree.nodeCount(), cAreaTree::kMaxNodes);

    tree.reset(&gRoot);
    EXPECT_EQ(tree.nodeCount(), 1u);
    EXPECT_EQ(tree.root().mpChild, nullptr);
}

TEST_F(AreaTree, RefusesLinksThatWouldCloseALoop)
{
    using Result = cAreaTree::PlaceResult;
    RkClassInfo* a = &gRecords[0];
    RkClassInfo* b = &gRecords[1];
    RkClassInfo* c = &gRecords[2];
    EXPECT_EQ(tree.place(a, "a", a), Result::kLoop);
    EXPECT_EQ(tree.nodeCount(), 1u); // nothing is left behind
    EXPECT_EQ(tree.place(b, "b", a), Result::kPlaced);
    EXPECT_EQ(tree.place(c, "c", b), Result::kPlaced);
    // The ancestors of c run c, b, a, so linking a under c would close a loop. b, already under a,
    // is refused a second place.
    EXPECT_EQ(tree.place(a, "a", c), Result::kLoop);
    EXPECT_EQ(tree.place(b, "b", &gRoot), Result::kAlreadyPlaced);
    const cAreaTree::AreaInfo* path[8];
    // a is known only as b's parent and has no parent itself, so the walk up from c stops short of
    // the root.
    EXPECT_EQ(tree.pathTo(c, path, 8), -1); // a never reached the root
    EXPECT_EQ(tree.place(a, "a", &gRoot), Result::kPlaced);
    ASSERT_EQ(tree.pathTo(c, path, 8), 3);
    EXPECT_EQ(path[0]->mpClass, a);
    EXPECT_EQ(path[1]->mpClass, b);
    EXPECT_EQ(path[2]->mpClass, c);
}

TEST_F(AreaTree, PathReportsItsDepthEvenWhenTooLongToHold)
{
    RkClassInfo* parent = &gRoot;
    for (u32 i = 0; i < 10; ++i) {
        tree.place(&gRecords[i], "deep", parent);
        parent = &gRecords[i];
    }
    const cAreaTree::AreaInfo* path[8] = {};
    // Ten deep with room for eight: the depth is reported and the array is left as it was.
    EXPECT_EQ(tree.pathTo(&gRecords[9], path, 8), 10);
    EXPECT_EQ(path[0], nullptr); // untouched
    EXPECT_EQ(tree.pathTo(&gRoot, path, 8), 0);
    EXPECT_EQ(tree.pathTo(&gRecords[100], path, 8), -1);
}

} // namespace
