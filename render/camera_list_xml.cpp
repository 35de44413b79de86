/*
 * The editable camera list and the three object classes its text holds: keys, motions and named
 * entries, each exposing its fields as properties so the engine's object-file reader and writer
 * can fill and save them. load() unloads, reads the text into mCameraList (entries point at
 * motions, motions hold keys) and then calls rebuild(). rebuild() turns each motion's keys into
 * baker keys through CameraMotion::keys, bakes them with rkBakeCameraCut into the cut at the
 * entry's own index, and hands the whole set to setCuts. deleteEntries frees the objects by
 * walking from the list through childrenOf; convert() rebuilds and then encodes.
 */
#include "render/camera_list_xml.h"

#include "foundation/object_file.h"
#include "foundation/property_object_array.h"
#include "render/camera_list_format.h"

RK_REGISTER_CLASS(rCameraListXml, rCameraList)
RK_REGISTER_CLASS(rCameraListXml::CameraKey, RkObject)
RK_REGISTER_CLASS(rCameraListXml::CameraMotion, RkObject)
RK_REGISTER_CLASS(rCameraListXml::CameraInfo, RkObject)

namespace {

// The object lists the objects of a camera list hold, if any.
std::vector<RkObject*>* childrenOf(RkObject* object)
{
    if (auto* list = rkCast<rCameraListXml>(object))
        return &list->mCameraList;
    if (auto* motion = rkCast<rCameraListXml::CameraMotion>(object))
        return &motion->mKeys;
    return nullptr;
}

} // namespace

// ---- the objects of the text form

void rCameraListXml::CameraKey::addProperties(RkPropertyList& list)
{
    list.add("mFrame", RK_PT_U32, &mFrame, this);
    list.add("mPosition", RK_PT_VECTOR3, &mPosition, this);
    list.add("mTarget", RK_PT_VECTOR3, &mTarget, this);
    list.add("mRoll", RK_PT_F32, &mRoll, this);
    list.add("mFov", RK_PT_F32, &mFov, this);
    list.add("mEase", RK_PT_STRING, &mEase, this);
}

void rCameraListXml::CameraMotion::addProperties(RkPropertyList& list)
{
    list.add("mFovType", RK_PT_U32, &mFovType, this);
    // The keys are saved under the property name "mKey", as in the header's example text, while
    // the field is mKeys.
    rkAddObjectArray<CameraMotion, &CameraMotion::mKeys>(list, "mKey", this);
}

rCameraListXml::CameraKey* rCameraListXml::CameraMotion::addKey(const CameraCutKey& key)
{
    // The new key lives only in mKeys, so it is freed with its motion when the list's
    // deleteEntries walk reaches that motion.
    auto* k = new CameraKey;
    k->mFrame = key.frame;
    k->mPosition = key.position;
    k->mTarget = key.target;
    k->mRoll = key.roll;
    k->mFov = key.fov;
    k->mEase = rkCameraEaseName(key.ease);
    mKeys.push_back(k);
    return k;
}

bool rCameraListXml::CameraMotion::keys(std::vector<CameraCutKey>& out, std::string& error) const
{
    // Cleared first because rebuild reuses one vector for every camera.
    out.clear();
    for (RkObject* object : mKeys) {
        const auto* k = rkCast<CameraKey>(object);
        if (!k) {
            // out.size() is this key's index in mKeys, since every earlier key was pushed before
            // it.
            error = "key " + std::to_string(out.size()) + " is not a camera key";
            return false;
        }
        CameraCutKey key;
        key.frame = k->mFrame;
        key.position = k->mPosition;
        key.target = k->mTarget;
        key.roll = k->mRoll;
        key.fov = k->mFov;
        // The ease is stored as a name and mapped back here; an unknown one such as "bounce" fails
        // as key 1: unknown ease "bounce".
        if (!rkCameraEaseFromName(k->mEase.c_str(), key.ease)) {
            error = "key " + std::to_string(out.size()) + ": unknown ease \"" + k->mEase.c_str() + "\"";
            return false;
        }
        out.push_back(key);
    }
    return true;
}

u32 rCameraListXml::CameraInfo::frameNum() const
{
    const CameraMotion* m = motion();
    if (!m || m->mKeys.empty())
        return 0;
    const auto* last = rkCast<CameraKey>(m->mKeys.back());
    // Uses the last key rather than the largest frame, which matches only when keys are in order
    // (the baker refuses otherwise); a frame of kMaxFrames or more gives 0, so the + 1 cannot wrap
    // at 0xFFFFFFFF. Keys ending at frame 30 give 31.
    return last && last->mFrame < lcm::kMaxFrames ? last->mFrame + 1 : 0;
}

void rCameraListXml::CameraInfo::addProperties(RkPropertyList& list)
{
    list.add("mName", RK_PT_STRING, &mName, this);
    list.add("mpCamera", RK_PT_CLASSREF, &mpCamera, this);
    // Computed on each read, never saved, and with no setter.
    list.addAccessor("FrameNum", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<CameraInfo*>(o)->frameNum(); },
                     nullptr);
}

// ---- the list

rCameraListXml::~rCameraListXml() { deleteEntries(); }

void rCameraListXml::deleteEntries()
{
    // Entries, their motions and keys, each once, however the text shared them.
    std::vector<RkObject*> motions;
    // mpCamera is set to null so no entry points at a motion once the walk has freed it.
    for (RkObject* object : mCameraList)
        if (auto* info = rkCast<CameraInfo>(object); info && info->mpCamera) {
            motions.push_back(info->mpCamera);
            info->mpCamera = nullptr;
        }
    rkDeleteReachedObjects(this, [&motions, this](RkObject* object) -> std::vector<RkObject*>* {
        if (object == this) {
            // The motions are reached from the list as well as the entries.
            mCameraList.insert(mCameraList.end(), motions.begin(), motions.end());
            motions.clear();
        }
        return childrenOf(object);
    });
}

void rCameraListXml::unload()
{
    // clear() drops the baked cuts, so cutCount() is 0 afterwards.
    deleteEntries();
    clear();
}

void rCameraListXml::addProperties(RkPropertyList& list)
{
    rkAddObjectArray<rCameraListXml, &rCameraListXml::mCameraList>(list, "mCameraList", this);
    // The event ignores rebuild's result; a failure is left in lastError.
    list.addEvent("Rebuild", this, [](RkObject* o) { static_cast<rCameraListXml*>(o)->rebuild(); });
}

rCameraListXml::CameraMotion* rCameraListXml::addCamera(const char* name, u32 fovType)
{
    auto* info = new CameraInfo;
    info->mName = name;
    auto* motion = new CameraMotion;
    motion->mFovType = fovType;
    info->mpCamera = motion;
    mCameraList.push_back(info);
    return motion;
}

bool rCameraListXml::rebuild()
{
    // Refused before the cuts vector is sized from the count.
    if (mCameraList.size() > lcm::kMaxCuts)
        return refuse(std::to_string(mCameraList.size()) + " cameras, more than " + std::to_string(lcm::kMaxCuts));
    // One default, frameless cut per entry, so camera i always bakes into cut i, and entries
    // skipped below stay empty cuts.
    std::vector<Cut> cuts(mCameraList.size());
    std::vector<CameraCutKey> keys;
    for (size_t i = 0; i < mCameraList.size(); ++i) {
        const auto* info = rkCast<CameraInfo>(mCameraList[i]);
        // For example "camera 0 (Opening)"; an object that is not an entry has no name to add.
        const std::string where =
            "camera " + std::to_string(i) + (info ? std::string(" (") + info->mName.c_str() + ")" : "");
        if (!info)
            return refuse(where + " is not a camera entry");
        const CameraMotion* motion = info->motion();
        // A null mpCamera is an empty cut, but one pointing at another type is an error.
        if (info->mpCamera && !motion)
            return refuse(where + ": its camera is not a camera motion");
        if (!motion || motion->mKeys.empty())
            continue; // an empty cut
        std::string error;
        if (!motion->keys(keys, error) || !rkBakeCameraCut(keys, motion->mFovType, cuts[i], error))
            return refuse(where + ": " + error);
    }
    // A refusal from setCuts goes through refuse with setCuts' own message.
    return setCuts(std::move(cuts)) || refuse(lastError());
}

bool rCameraListXml::load(RkStream& stream)
{
    // Unloading first means a failed load keeps nothing of a list held before.
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        // Objects the reader created before failing are freed here.
        deleteEntries();
        return fail("the text cannot be read: " + error);
    }
    if (!rebuild()) {
        // No baked cuts remain after a failed rebuild; the message is rebuild's.
        clear();
        return false;
    }
    return true;
}

bool rCameraListXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "CameraList", this, RkObjectFileMode::Scene);
}

// Bakes again so the written file matches the entries as they stand, not the cuts of an earlier
// bake.
bool rCameraListXml::convert(RkStream& stream) { return rebuild() && encode(stream); }
