/*
 * Exercises writing and reading through memory streams with small registered classes. tNode
 * carries one member of each built-in kind, a fixed array, an embedded leaf, two pointers and
 * mode-bound members; tBag, tShelf and tHuge cover arrays of objects, arrays that must not be
 * resized and list overflow. writeText and readText wrap the streams. gLiveNodes counts live
 * tNodes, so each test can check that a failed read deleted what it made and that a good one left
 * exactly what the test then deletes.
 */
#include "foundation/object_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/heap_allocator.h"
#include "foundation/memory_stream.h"
#include "foundation/property.h"
#include "foundation/string.h"

namespace {

// Raised by each tNode constructor and lowered by its destructor; tests compare it with a count
// taken before reading, since created nodes are only visible through it.
int gLiveNodes = 0;

// A single member with a default of 5, so an untouched leaf can be told from one the text filled.
class tLeaf : public RkObject {
    RK_CLASS(tLeaf)
public:
    u32 mValue = 5;
    void addProperties(RkPropertyList& list) override { list.add("mValue", RK_PT_U32, &mValue, this); }
};

// No members of its own; registered as a kind of tLeaf.
class tOtherLeaf : public tLeaf {
    RK_CLASS(tOtherLeaf)
};

class tNode : public RkObject {
    RK_CLASS(tNode)
public:
    tNode() { ++gLiveNodes; }
    ~tNode() override { --gLiveNodes; }

    bool mFlag = false;
    u8 mByte = 0;
    s16 mShort = 0;
    u32 mCount = 0;
    s32 mSigned = 0;
    u64 mBig = 0;
    s64 mTime = 0;
    f32 mReal = 0;
    f64 mDouble = 0;
    RkString mText;
    u32 mColor = 0;
    f32 mVector[4] = {};
    s32 mRect[4] = {};
    s16 mTable[3] = {};
    tLeaf mLeaf;
    tLeaf* mpLeaf = nullptr;
    tNode* mpNext = nullptr;
    u32 mConfigOnly = 0;
    u32 mBoth = 0;
    u32 mNotSaved = 0;

    // mConfigOnly is written only in Config mode, mBoth in both modes, mNotSaved in neither, and
    // the unmarked members only in Scene mode, as ModesChooseTheMembers checks.
    void addProperties(RkPropertyList& list) override
    {
        list.add("mFlag", RK_PT_BOOL, &mFlag, this);
        list.add("mByte", RK_PT_U8, &mByte, this);
        list.add("mShort", RK_PT_S16, &mShort, this);
        list.add("mCount", RK_PT_U32, &mCount, this);
        list.add("mSigned", RK_PT_S32, &mSigned, this);
        list.add("mBig", RK_PT_U64, &mBig, this);
        list.add("mTime", RK_PT_TIME, &mTime, this);
        list.add("mReal", RK_PT_F32, &mReal, this);
        list.add("mDouble", RK_PT_F64, &mDouble, this);
        list.add("mText", RK_PT_STRING, &mText, this);
        list.add("mColor", RK_PT_COLOR, &mColor, this);
        list.add("mVector", RK_PT_VECTOR4, &mVector, this);
        list.add("mRect", RK_PT_RECT, &mRect, this);
        // A fixed array of three s16 values; a text count larger than the elements it writes is
        // refused.
        list.addArray("mTable", RK_PT_S16, 0, this, mTable, 3);
        list.addObject("mLeaf", &mLeaf, this);
        list.addRef("mpLeaf", &mpLeaf, this);
        list.addRef("mpNext", &mpNext, this);
        list.add("mConfigOnly", RK_PT_U32, &mConfigOnly, this, RK_PA_CONFIG);
        list.add("mBoth", RK_PT_U32, &mBoth, this, RK_PA_CONFIG | RK_PA_SCENE_TOO);
        list.add("mNotSaved", RK_PT_U32, &mNotSaved, this, RK_PA_NOSAVE);
    }
};

// More members than the shared pool holds.
class tHuge : public RkObject {
    RK_CLASS(tHuge)
public:
    u32 mValue = 0;
    void addProperties(RkPropertyList& list) override
    {
        // kPoolSize + 1 entries overflow the list, so reading a tHuge fails at its first level
        // with "Too many members".
        for (u32 i = 0; i < RkPropertyList::kPoolSize + 1; ++i)
            list.add("mValue", RK_PT_U32, &mValue, this);
    }
};

class tBag : public RkObject {
    RK_CLASS(tBag)
public:
    RkArray mItems{true};
    void addProperties(RkPropertyList& list) override { list.addObject("mItems", &mItems, this); }
};

// A growable array of embedded leaves (as a sprite layout keeps its entries) and pointers that
// may name one of them or the shelf itself; neither pointer owns.
class tShelf : public RkObject {
    RK_CLASS(tShelf)
public:
    std::vector<tLeaf> mLeaves;
    tLeaf* mpPick = nullptr;
    tShelf* mpBack = nullptr;
    void addProperties(RkPropertyList& list) override
    {
        // The vector is listed as an array of embedded objects read in place, so a resize would
        // move every leaf that mpPick may name.
        list.addObjectVector<&tShelf::mLeaves, 100>("mLeaves", 0, this);
        list.addRef("mpPick", &mpPick, this);
        list.addRef("mpBack", &mpBack, this);
    }
};

} // namespace

// Registration with a base lets findClassByName and createByName reach each class from a text and
// lets isKindOf treat tOtherLeaf as a tLeaf.
RK_REGISTER_CLASS(tBag, RkObject)
RK_REGISTER_CLASS(tLeaf, RkObject)
RK_REGISTER_CLASS(tOtherLeaf, tLeaf)
RK_REGISTER_CLASS(tNode, RkObject)
RK_REGISTER_CLASS(tHuge, RkObject)
RK_REGISTER_CLASS(tShelf, RkObject)

namespace {

// A failed write is reported by EXPECT, and whatever the stream holds is still returned as raw
// bytes.
std::string writeText(RkObject* root, RkObjectFileMode mode = RkObjectFileMode::Scene, const char* banner = "Test")
{
    RkMemoryStream out;
    EXPECT_TRUE(rkWriteObjectFile(out, banner, root, mode));
    return std::string(reinterpret_cast<const char*>(out.data()), out.getSize());
}

// Reads from a memory stream over the string's bytes, in Scene mode unless told otherwise.
RkObject* readText(const std::string& text, RkObject* root, std::string* error = nullptr,
                   RkObjectFileMode mode = RkObjectFileMode::Scene)
{
    RkMemoryStream in(text.data(), text.size());
    return rkReadObjectFile(in, root, mode, error);
}

// The whole text of one leaf: an XML declaration, CRLF line ends, one tab per depth, the banner as
// the root's name and id 0 for the root.
TEST(ObjectFile, WritesTheExactText)
{
    tLeaf leaf;
    leaf.mValue = 42;
    EXPECT_EQ(writeText(&leaf, RkObjectFileMode::Scene, "Loomwork Scene 1.0"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<class name=\"Loomwork Scene 1.0\" type=\"tLeaf\" id=\"0\">\r\n"
              "\t<u32 name=\"mValue\" value=\"42\"/>\r\n"
              "</class>\r\n");

    tNode node;
    node.mText = "a<b\"c&d'e>\x1a";
    node.mReal = 1.5f;
    // Stored as 0x80FF4010 and written per channel: r 0xFF = 255, g 0x40 = 64, b 0x10 = 16, and
    // the top byte 0x80 = 128 as a.
    node.mColor = 0x80FF4010;
    std::string text = writeText(&node);
    // All five markup characters are escaped, and the control character 0x1a is written as a
    // character reference.
    EXPECT_NE(text.find("<string name=\"mText\" value=\"a&lt;b&quot;c&amp;d&apos;e&gt;&#x01a;\"/>"), std::string::npos);
    EXPECT_NE(text.find("<f32 name=\"mReal\" value=\"1.500000\"/>"), std::string::npos);
    EXPECT_NE(text.find("<color name=\"mColor\" r=\"255\" g=\"64\" b=\"16\" a=\"128\"/>"), std::string::npos);
    EXPECT_NE(text.find("\t<array name=\"mTable\" type=\"s16\" count=\"3\">\r\n\t\t<s16 value=\"0\"/>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\t</array>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<classref name=\"mpNext\" type=\"null\" id=\"0\"/>"), std::string::npos);
    // The embedded leaf takes id 1, the next after the root's 0; a null pointer is written with
    // type "null" and id 0.
    EXPECT_NE(text.find("<class name=\"mLeaf\" type=\"tLeaf\" id=\"1\">\r\n\t\t<u32 name=\"mValue\" value=\"5\"/>\r\n\t</class>"),
              std::string::npos);
}

// Two nodes share one leaf; reading into copy must make one new leaf and one new node and point
// both mpLeaf members at that single leaf.
TEST(ObjectFile, RoundTripKeepsValuesAndSharing)
{
    int before = gLiveNodes;
    {
        tNode a, b;
        tLeaf shared;
        shared.mValue = 77;
        a.mpLeaf = &shared;
        a.mpNext = &b;
        b.mpLeaf = &shared; // the same object reached twice
        a.mFlag = true;
        a.mByte = 200;
        a.mShort = -300;
        a.mCount = 4000000000u;
        a.mSigned = -123456;
        a.mBig = 18446744073709551615ull;
        a.mTime = 1234567890;
        a.mReal = 1e-30f; // six decimals would lose it
        a.mDouble = 1.7976931348623157e308;
        // Tabs, CR and LF, control characters, markup and non-ASCII bytes must all come back
        // unchanged.
        a.mText = "tab\there\r\nline\x01\x1f<&>\xc3\xa9";
        a.mColor = 0x01020304;
        a.mVector[0] = -0.25f;
        a.mVector[3] = 3.0f;
        a.mRect[2] = -7;
        a.mTable[1] = -2;
        a.mLeaf.mValue = 9;
        b.mCount = 5;

        std::string text = writeText(&a);
        tNode copy;
        std::string error;
        // copy's pointers start null, so every object behind them is created by the read.
        ASSERT_EQ(readText(text, &copy, &error), &copy) << error;
        EXPECT_EQ(copy.mFlag, true);
        EXPECT_EQ(copy.mByte, 200);
        EXPECT_EQ(copy.mShort, -300);
        EXPECT_EQ(copy.mCount, 4000000000u);
        EXPECT_EQ(copy.mSigned, -123456);
        EXPECT_EQ(copy.mBig, 18446744073709551615ull);
        EXPECT_EQ(copy.mTime, 1234567890);
        EXPECT_EQ(copy.mReal, 1e-30f);
        EXPECT_EQ(copy.mDouble, 1.7976931348623157e308);
        EXPECT_EQ(copy.mText, a.mText);
        EXPECT_EQ(copy.mColor, 0x01020304u);
        EXPECT_EQ(copy.mVector[0], -0.25f);
        EXPECT_EQ(copy.mVector[3], 3.0f);
        EXPECT_EQ(copy.mRect[2], -7);
        EXPECT_EQ(copy.mTable[1], -2);
        EXPECT_EQ(copy.mLeaf.mValue, 9u);
        ASSERT_NE(copy.mpNext, nullptr);
        ASSERT_NE(copy.mpLeaf, nullptr);
        EXPECT_EQ(copy.mpLeaf, copy.mpNext->mpLeaf); // shared again after reading
        EXPECT_EQ(copy.mpLeaf->mValue, 77u);
        EXPECT_EQ(copy.mpNext->mCount, 5u);
        EXPECT_EQ(copy.mpNext->mpNext, nullptr);
        // Writing the copy gives the same text, so ids and element order depend only on the graph.
        EXPECT_EQ(writeText(&copy), text);
        // Objects a successful read created belong to the caller; deleting these brings gLiveNodes
        // back to its count before the block.
        delete copy.mpLeaf;
        delete copy.mpNext;
    }
    EXPECT_EQ(gLiveNodes, before);
}

TEST(ObjectFile, ModesChooseTheMembers)
{
    tNode node;
    node.mConfigOnly = 1;
    node.mBoth = 2;
    node.mNotSaved = 3;
    std::string scene = writeText(&node, RkObjectFileMode::Scene);
    std::string config = writeText(&node, RkObjectFileMode::Config);
    EXPECT_EQ(scene.find("mConfigOnly"), std::string::npos);
    EXPECT_NE(scene.find("mBoth"), std::string::npos);
    EXPECT_NE(config.find("mConfigOnly"), std::string::npos);
    EXPECT_NE(config.find("mBoth"), std::string::npos);
    // mCount has no mode mark, so the Config text leaves it out.
    EXPECT_EQ(config.find("mCount"), std::string::npos);
    EXPECT_EQ(scene.find("mNotSaved"), std::string::npos);
    EXPECT_EQ(config.find("mNotSaved"), std::string::npos);

    tNode copy;
    ASSERT_TRUE(readText(config, &copy, nullptr, RkObjectFileMode::Config));
    EXPECT_EQ(copy.mConfigOnly, 1u);
    EXPECT_EQ(copy.mBoth, 2u);
    tNode sceneCopy;
    // The Config text read in Scene mode: of its two marked members only mBoth belongs to the
    // scene set.
    ASSERT_TRUE(readText(config, &sceneCopy, nullptr, RkObjectFileMode::Scene));
    EXPECT_EQ(sceneCopy.mConfigOnly, 0u); // outside the scene set: ignored
    EXPECT_EQ(sceneCopy.mBoth, 2u);
}

const char* kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<class name=\"T\" type=\"tNode\" id=\"0\">\r\n";

TEST(ObjectFile, NumbersConvertLikeStoredFilesExpect)
{
    tNode node;
    std::string text = std::string(kHead) +
                       "<u32 name=\"mCount\" value=\"12a\"/><s32 name=\"mSigned\" value=\"12a\"/>"
                       "<s32 name=\"mRect\" value=\"1\"/><unknown name=\"mCount\" value=\"3\"/>"
                       "<bool name=\"mFlag\" value=\"TRUE\"/><nothing name=\"x\"/></class>";
    ASSERT_TRUE(readText(text, &node));
    // The u32 conversion takes 'a' as a digit worth 'a' - '0' = 49, giving 12 * 10 + 49 = 169,
    // while the s32 conversion stops at 12. The s32 tag for the rect member, the unknown tag and
    // the element named x are dropped without failing the read.
    EXPECT_EQ(node.mCount, 12u * 10 + ('a' - '0'));
    EXPECT_EQ(node.mSigned, 12);
    EXPECT_FALSE(node.mFlag); // only the exact text "true"
}

// Each case reads into a fresh tNode and must return null with the expected words in the message,
// leave root.mpNext null and leave only root alive.
TEST(ObjectFile, BadTextFailsCleanly)
{
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"not XML", "<class name=", "not well-formed"},
        {"no element", "<?xml version=\"1.0\"?>", "No document element"},
        {"wrong root element", "<object name=\"T\" type=\"tNode\" id=\"0\"/>", "does not start"},
        {"unknown root class", "<class name=\"T\" type=\"tNothing\" id=\"0\"/>", "unknown class"},
        {"root of another class", "<class name=\"T\" type=\"tLeaf\" id=\"0\"/>", "not a tNode"},
        {"id out of range", std::string(kHead) + "<classref name=\"mpNext\" type=\"tNode\" id=\"70000\"/></class>",
         "out of range"},
        {"negative id", std::string(kHead) + "<classref name=\"mpNext\" type=\"tNode\" id=\"-1\"/></class>", "out of range"},
        {"missing id", std::string(kHead) + "<classref name=\"mpNext\" type=\"tNode\"/></class>", "lacks attributes"},
        {"missing value", std::string(kHead) + "<color name=\"mColor\" r=\"1\"/></class>", "lacks attributes"},
        {"array too long", std::string(kHead) + "<array name=\"mTable\" type=\"s16\" count=\"4\"/></class>",
         "cannot hold"},
        {"wrong kind", std::string(kHead) + "<classref name=\"mpLeaf\" type=\"tNode\" id=\"1\"/></class>",
         "cannot refer"},
        {"shared id of another kind",
         std::string(kHead) + "<classref name=\"mpNext\" type=\"tNode\" id=\"1\"/>"
                              "<classref name=\"mpLeaf\" type=\"tLeaf\" id=\"1\"/></class>",
         "cannot refer"},
        {"too many members", "<class name=\"T\" type=\"tHuge\" id=\"0\"/>", "Too many members"},
    };
    for (const Case& c : cases) {
        int before = gLiveNodes;
        tNode root;
        std::string error;
        // The tHuge text is read without a root, since with the tNode root the class check would
        // fail first; the tHuge the read makes is deleted by undo.
        RkObject* result = c.what == std::string("too many members") ? readText(c.text, nullptr, &error)
                                                                      : readText(c.text, &root, &error);
        EXPECT_EQ(result, nullptr) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(root.mpNext, nullptr) << c.what;
        // before + 1 is root itself: the tNode made for id 1 in the shared-id case must be gone
        // again.
        EXPECT_EQ(gLiveNodes, before + 1) << c.what << ": objects were left behind";
    }
}

// Seventy nested references, ids 1 to 70, each naming the next node through mpNext.
TEST(ObjectFile, DeepNestingIsRefused)
{
    std::string text = kHead;
    for (int i = 0; i < 70; ++i)
        text += "<classref name=\"mpNext\" type=\"tNode\" id=\"" + std::to_string(i + 1) + "\">";
    for (int i = 0; i < 70; ++i)
        text += "</classref>";
    text += "</class>";
    int before = gLiveNodes;
    // root.mpNext already holds a tNode, so the first reference gives existing id 1 and fills it
    // rather than replacing it; ids 2 to 63 become new nodes, and the element with id 64, at depth
    // 64, fails.
    tNode existing;
    tNode root;
    root.mpNext = &existing;
    std::string error;
    EXPECT_EQ(readText(text, &root, &error), nullptr);
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
    EXPECT_EQ(root.mpNext, &existing); // the pointer the read changed is back
    // The 62 nodes made for ids 2 to 63 were deleted, leaving only existing and root.
    EXPECT_EQ(gLiveNodes, before + 2);
}

TEST(ObjectFile, ReadOnlyPointersAreNeverChanged)
{
    tLeaf held;
    // A read-only pointer and a read-only array of pointers, as systems publish their stacks.
    struct tOwner : RkObject {
        tLeaf* mpFixed = nullptr;
        tLeaf* mpStack[2] = {};
        void addProperties(RkPropertyList& l) override
        {
            l.addRef("mpFixed", &mpFixed, this, RK_PA_READONLY);
            l.addArray("mpStack", RK_PT_CLASSREF, RK_PA_READONLY, this, mpStack, 2);
        }
    } owner;
    owner.mpFixed = &held;
    // The root class RkObject accepts any object as root. The count of 5 is not applied to the
    // read-only array; its elements are matched as far as its two slots go and, holding null, skip
    // their contents.
    std::string text = "<class name=\"T\" type=\"RkObject\" id=\"0\">"
                       "<classref name=\"mpFixed\" type=\"tLeaf\" id=\"1\"><u32 name=\"mValue\" value=\"9\"/></classref>"
                       "<array name=\"mpStack\" type=\"classref\" count=\"5\">"
                       "<classref type=\"tLeaf\" id=\"2\"/><classref type=\"tLeaf\" id=\"3\"/></array></class>";
    int before = gLiveNodes;
    ASSERT_TRUE(readText(text, &owner));
    EXPECT_EQ(owner.mpFixed, &held);
    EXPECT_EQ(held.mValue, 9u); // the object it holds is still filled
    EXPECT_EQ(owner.mpStack[0], nullptr);
    EXPECT_EQ(owner.mpStack[1], nullptr);
    EXPECT_EQ(gLiveNodes, before);
}

// A "null" type and an unknown class both clear the pointer; the unknown class's children are
// skipped, so the leaf it held before keeps its default 5.
TEST(ObjectFile, NullAndUnknownReferencesReadAsNull)
{
    tLeaf leaf;
    tNode node;
    node.mpLeaf = &leaf;
    std::string text = std::string(kHead) + "<classref name=\"mpLeaf\" type=\"null\" id=\"0\"/></class>";
    ASSERT_TRUE(readText(text, &node));
    EXPECT_EQ(node.mpLeaf, nullptr);
    node.mpLeaf = &leaf;
    text = std::string(kHead) + "<classref name=\"mpLeaf\" type=\"tGone\" id=\"3\"><u32 name=\"mValue\" value=\"1\"/></classref></class>";
    ASSERT_TRUE(readText(text, &node));
    EXPECT_EQ(node.mpLeaf, nullptr);
    EXPECT_EQ(leaf.mValue, 5u);
}

// The first leaf is listed twice in mItems, so reading must share it again under one id.
TEST(ObjectFile, OwningArraysOfReferencesRoundTrip)
{
    tBag bag;
    for (u32 v : {1u, 2u, 3u}) {
        auto* leaf = new tLeaf;
        leaf->mValue = v;
        bag.mItems.add(leaf);
    }
    bag.mItems.add(bag.mItems[0]); // the first leaf twice
    bag.mItems.mAutoDelete = false; // it cannot own one leaf twice
    std::string text = writeText(&bag);
    EXPECT_NE(text.find("<u32 name=\"mLength\" value=\"4\"/>"), std::string::npos);

    tBag copy;
    // Reading into copy creates the three leaves; with mAutoDelete off, the loop below deletes
    // each distinct leaf once.
    copy.mItems.mAutoDelete = false;
    std::string error;
    ASSERT_TRUE(readText(text, &copy, &error)) << error;
    ASSERT_EQ(copy.mItems.length(), 4u);
    EXPECT_EQ(copy.mItems[0], copy.mItems[3]);
    EXPECT_EQ(static_cast<tLeaf*>(copy.mItems[2])->mValue, 3u);
    for (u32 i = 0; i < 3; ++i) {
        delete copy.mItems[i];
        delete bag.mItems[i];
    }
}

// Avail is listed but not saved; read through the list it is the capacity less the used size,
// 65536 - 160 = 65376.
TEST(ObjectFile, AllocatorsPublishTheirStatistics)
{
    RkHeapAllocator heap(0, "Listed", 1 << 16);
    void* p = heap.alloc(100, 16);
    std::string text = writeText(&heap);
    EXPECT_NE(text.find("<cstring name=\"mName\" value=\"Listed\"/>"), std::string::npos);
    EXPECT_NE(text.find("<u32 name=\"mUsedSize\" value=\"160\"/>"), std::string::npos);
    EXPECT_EQ(text.find("Avail"), std::string::npos); // computed entries are not saved
    RkPropertyList list;
    heap.addProperties(list);
    u32 avail = 0;
    ASSERT_TRUE(list.findEntry("Avail")->get(avail));
    EXPECT_EQ(avail, (1u << 16) - 160);
    heap.free(p);
}

// A memory stream over a const buffer cannot be written, so the write fails at once and fills
// error.
TEST(ObjectFile, UnwritableStreamWritesNothing)
{
    char buffer[16] = {};
    RkMemoryStream readOnly(static_cast<const void*>(buffer), sizeof buffer);
    tLeaf leaf;
    std::string error;
    EXPECT_FALSE(rkWriteObjectFile(readOnly, "T", &leaf, RkObjectFileMode::Scene, &error));
    EXPECT_FALSE(error.empty());
}

// The reader keeps the address of every object it reads by id, some of them elements of an array
// their owner keeps. Each text below, made from the writer's text of a shelf whose pointer names
// its one leaf, lists that array again before the pointer; a new count would move the leaves and
// leave the kept address on freed memory, which the pointer's id then reaches (before the reader
// refused such texts, AddressSanitizer stopped at it).
TEST(ObjectFile, AnArrayIsNeverResizedUnderObjectsReadFromIt)
{
    tShelf source;
    source.mLeaves.resize(1);
    source.mLeaves[0].mValue = 7;
    source.mpPick = &source.mLeaves[0];
    source.mpBack = &source;
    const std::string written = writeText(&source);
    // The writer gives the shelf id 0 and its one leaf, the array's embedded element, id 1, which
    // is what mpPick names.
    const std::string pick = "\t<classref name=\"mpPick\" type=\"tLeaf\" id=\"1\"/>";
    ASSERT_NE(written.find(pick), std::string::npos) << written;
    // Three leaves with fresh ids 2 to 4; elementCount sees three children, so only the rule
    // against resizing can refuse the count.
    const std::string threeLeaves = "<array name=\"mLeaves\" type=\"class\" count=\"3\"><class type=\"tLeaf\" id=\"2\"/>"
                                    "<class type=\"tLeaf\" id=\"3\"/><class type=\"tLeaf\" id=\"4\"/></array>";
    // Puts the inserted text just before mpPick, after the leaves have been read and before id 1
    // is resolved.
    auto beforePick = [&](const std::string& inserted) {
        std::string text = written;
        return text.insert(text.find(pick), inserted);
    };
    // In the second case mpBack with id 0 names the shelf itself, so its members, the array among
    // them, are read a second time; in the third the same count refills leaf 0 with 9 and gives it
    // id 2 as well.
    struct Case {
        const char* what;
        std::string text;
        const char* message; // null: the text loads
    } cases[] = {
        {"the array listed again with more leaves", beforePick(threeLeaves),
         "Array mLeaves cannot be resized to 3 elements: objects in it were read already."},
        {"the shelf read again through a reference, with more leaves",
         beforePick("<classref name=\"mpBack\" type=\"tShelf\" id=\"0\">" + threeLeaves + "</classref>"),
         "Array mLeaves cannot be resized to 3 elements: objects in it were read already."},
        {"the array listed again with as many leaves",
         beforePick("<array name=\"mLeaves\" type=\"class\" count=\"1\"><class type=\"tLeaf\" id=\"2\">"
                    "<u32 name=\"mValue\" value=\"9\"/></class></array>"),
         nullptr},
    };
    for (const Case& c : cases) {
        // A fresh shelf each time: its pointers start null, so any pointer found set afterwards
        // was set by the read.
        tShelf shelf;
        std::string error;
        RkObject* result = readText(c.text, &shelf, &error);
        if (!c.message) { // refilled in place: the pointer names the leaf where it is
            EXPECT_EQ(result, &shelf) << c.what << ": " << error;
            ASSERT_EQ(shelf.mLeaves.size(), 1u) << c.what;
            EXPECT_EQ(shelf.mLeaves[0].mValue, 9u) << c.what;
            EXPECT_EQ(shelf.mpPick, &shelf.mLeaves[0]) << c.what;
            EXPECT_EQ(shelf.mpBack, &shelf) << c.what;
            continue;
        }
        EXPECT_EQ(result, nullptr) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(shelf.mpPick, nullptr) << c.what; // the pointers the read set are back
        EXPECT_EQ(shelf.mpBack, nullptr) << c.what;
    }
}

} // namespace
