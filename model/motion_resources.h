#pragma once
// Motion resources: rMotionList ("lmt", numbered motions that model units play through their
// motion slots) and rMotion ("mot", one motion of the same shape for other users). Both read
// the whole file through model/motion_reader.h and keep nothing of a file that fails its checks
// (the reason in lastError(), and on standard error for resource-system loads).
#include <memory>
#include <string>
#include <vector>

#include "model/motion_data.h"
#include "resource/resource.h"

class cMotionContainer : public cResource {
    RK_ABSTRACT_CLASS(cMotionContainer)

public:
    cMotionContainer() { mAttr = ATTR_NATIVE; }
    bool load(RkStream& stream) override;
    void unload() override { mMotions.clear(); }

    // Reads a whole file held in memory, as load() does; a resource read this way outside the
    // resource system is ready at once.
    bool loadBytes(const u8* data, u64 size);

    u32 motionCount() const { return u32(mMotions.size()); }
    // Null when the number names no motion.
    const MotionData* motion(u32 number) const { return number < mMotions.size() ? mMotions[number].get() : nullptr; }
    const std::string& lastError() const { return mError; }

protected:
    virtual std::string read(const RkBinaryView& file, std::vector<std::unique_ptr<MotionData>>& out) = 0;

private:
    bool parse(const u8* data, u64 size);

    std::vector<std::unique_ptr<MotionData>> mMotions;
    std::string mError;
};

class rMotionList : public cMotionContainer {
    RK_CLASS(rMotionList)

public:
    const char* getExtension() const override { return "lmt"; }

protected:
    std::string read(const RkBinaryView& file, std::vector<std::unique_ptr<MotionData>>& out) override;
};

// Its one motion is number 0.
class rMotion : public cMotionContainer {
    RK_CLASS(rMotion)

public:
    const char* getExtension() const override { return "mot"; }

protected:
    std::string read(const RkBinaryView& file, std::vector<std::unique_ptr<MotionData>>& out) override;
};
