/*
 * Loads the motion resources. load() reads a whole stream up to a size cap, loadBytes() takes
 * bytes already in memory, and both go through parse(), which hands decoding to the subclass's
 * read(). A failed parse drops every motion held before and keeps the reason in mError.
 */
#include "model/motion_resources.h"

#include <cstdio>

#include "foundation/binary_view.h"
#include "model/motion_reader.h"

RK_REGISTER_ABSTRACT_CLASS(cMotionContainer, cResource)
RK_REGISTER_CLASS(rMotionList, cMotionContainer)
RK_REGISTER_CLASS(rMotion, cMotionContainer)

namespace {

// Far beyond any motion the program plays; a count read from a file never asks for more.
constexpr u64 kMaxFileSize = u64(64) << 20;

} // namespace

bool cMotionContainer::load(RkStream& stream)
{
    std::vector<u8> bytes;
    std::string error;
    // The 64 MiB cap bounds what reading a stream may allocate before any check runs.
    if (!rkReadWholeStream(stream, kMaxFileSize, bytes, error)) {
        mMotions.clear();
        mError = error;
        std::fprintf(stderr, "Motion %s: %s\n", mPath, mError.c_str());
        return false;
    }
    return parse(bytes.data(), bytes.size());
}

bool cMotionContainer::loadBytes(const u8* data, u64 size)
{
    if (!parse(data, size))
        return false;
    // A resource with no path did not come from the resource system, so it is marked ready here.
    if (!mPath[0])
        addState(STATE_READY);
    return true;
}

bool cMotionContainer::parse(const u8* data, u64 size)
{
    std::vector<std::unique_ptr<MotionData>> motions;
    mError = read(RkBinaryView(data, size), motions);
    if (!mError.empty()) {
        mMotions.clear();
        // Named resources report to standard error; unnamed ones lose their ready state instead.
        if (mPath[0])
            std::fprintf(stderr, "Motion %s: %s\n", mPath, mError.c_str());
        else
            clearState(STATE_READY);
        return false;
    }
    // Motions are replaced only after the whole read succeeds.
    mMotions = std::move(motions);
    return true;
}

std::string rMotionList::read(const RkBinaryView& file, std::vector<std::unique_ptr<MotionData>>& out)
{
    return rkReadMotionList(file, out);
}

std::string rMotion::read(const RkBinaryView& file, std::vector<std::unique_ptr<MotionData>>& out)
{
    auto motion = std::make_unique<MotionData>();
    std::string why = rkReadMotionFile(file, *motion);
    if (why.empty())
        out.push_back(std::move(motion));
    return why;
}
