/*
 * Builds motions from the motion source text. The Parser turns each statement into a Source of
 * global settings and per-motion Entry records. loadSkeleton turns the named character into a
 * MotionRig. buildMotions then makes each entry a MotionCycle, either from its keys in keyedCycle
 * or from a named generator, bakes it against the rig and files it under its number. Keyed values
 * are sampled through span and its three wrappers, which hold the first and last key's value
 * outside the keyed range. The two public builders share buildMotions and differ only in the
 * writer they hand the result to.
 */
#include "tools/motion_source.h"

#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "render/camera_cut_bake.h"
#include "tools/character_skeleton.h"
#include "tools/motion_cycles.h"
#include "tools/source_text.h"

namespace {

// One keyed value. A key fills only the fields its track reads: rotation for a joint, position for
// the pelvis, position and yaw for the root. Its ease shapes the stretch from this key up to the
// following one.
struct Key {
    u32 frame = 0;
    RkQuat rotation;
    RkVec3 position;
    f32 yaw = 0; // radians
    CameraEase ease = CameraEase::Linear;
};
using Keys = std::vector<Key>;

// One "motion" statement with the keys, plant flag and events given under it until the next
// motion. The source line is kept so errors found after parsing, such as a bad loop frame, can
// still name it.
struct Entry {
    u32 number = 0;
    u32 line = 0;
    std::string generator; // "keyed" for keyed poses
    // Takes the source's tempo as it stands when the motion statement is read, so a "tempo" line
    // after it leaves this motion alone.
    CycleSettings settings;
    // Minus one plays once; otherwise this is the frame a loop returns to. Only keyed motions read
    // it, and buildMotions checks it against the frame count.
    s32 loop = 0;
    bool plant = false;
    // Holds keyed joints only. A joint absent here is not named in the pose, so it keeps its bind
    // rotation.
    std::map<u8, Keys> rotations;
    Keys pelvis, root;
    std::vector<MotionSequenceEntry> events[lmt::kSequenceTracks];
};

struct Source {
    std::string skeleton = "standard";
    f32 tempo = 120;
    MotionBounds bounds;
    std::vector<Entry> motions;
};

// The value of keys at frame f.
const Key* span(const Keys& keys, f32 f, const Key*& next, f32& t)
{
    // Returns the key at or before f, with next and the eased fraction t toward next. next stays
    // null when f lies at or before the first key or at or after the last, so callers take the
    // returned key's value as it is.
    next = nullptr;
    t = 0;
    if (keys.empty())
        return nullptr;
    if (f <= f32(keys.front().frame))
        return &keys.front();
    // Strictly rising frames, enforced by the parser, keep the divisor above zero. Example: keys
    // at 0 (linear) and 30 with f = 15 give i = 0 and t = 15 / 30 = 0.5. At f = 30 the test fails
    // for i = 0, the loop ends, and the last key is returned whole.
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        if (f < f32(keys[i + 1].frame)) {
            next = &keys[i + 1];
            t = rkCameraEase(keys[i].ease, (f - f32(keys[i].frame)) / f32(keys[i + 1].frame - keys[i].frame));
            return &keys[i];
        }
    return &keys.back();
}
RkQuat rotationAt(const Keys& keys, f32 f)
{
    const Key* next;
    f32 t;
    const Key* k = span(keys, f, next, t);
    // Only an empty track gives the identity; keyed joints always have at least one key, because
    // the map entry is made by a key.
    return !k ? RkQuat::identity() : next ? rkSlerp(k->rotation, next->rotation, t) : k->rotation;
}
RkVec3 positionAt(const Keys& keys, f32 f)
{
    const Key* next;
    f32 t;
    const Key* k = span(keys, f, next, t);
    // An empty track gives a default vector, so a motion without pelvis keys has that pelvis
    // shift, and one without root keys stands at that position.
    return !k ? RkVec3{} : next ? rkLerp(k->position, next->position, t) : k->position;
}
f32 yawAt(const Keys& keys, f32 f)
{
    const Key* next;
    f32 t;
    const Key* k = span(keys, f, next, t);
    // Yaw is interpolated as a plain number of radians. Keys of 350 and 10 degrees therefore turn
    // back through 180 rather than across 0.
    return !k ? 0.0f : next ? rkLerp(k->yaw, next->yaw, t) : k->yaw;
}

class Parser {
public:
    // Each line's words go into w, which statement and its helpers read. Lines with no words
    // (blank or comment only) are skipped. The first failing statement stops the parse, with its
    // 1-based line number put before the reason.
    bool run(const std::string& text, Source& out, std::string& error)
    {
        std::istringstream in(text);
        std::string line;
        for (u32 number = 1; std::getline(in, line); ++number) {
            w = sourceWords(line);
            if (w.empty())
                continue;
            std::string why;
            if (!statement(out, number, why)) {
                error = "line " + std::to_string(number) + ": " + why;
                return false;
            }
        }
        return true;
    }

private:
    // Reads word i as a T. It is false when the line is too short or the word does not parse, so
    // callers need no separate length check.
    template <class T> bool number(size_t i, T& out) const { return i < w.size() && sourceNumber(w[i], out); }
    bool vec3(size_t i, RkVec3& out) const { return number(i, out.x) && number(i + 1, out.y) && number(i + 2, out.z); }

    // The global statements are skeleton, tempo, bounds and motion. Everything else applies to the
    // last motion given. Only "event" is open to generated motions; "plant" and "key" need a keyed
    // one.
    bool statement(Source& s, u32 line, std::string& why)
    {
        const std::string& name = w[0];
        if (name == "skeleton" && w.size() == 2) {
            s.skeleton = w[1];
            return true;
        }
        if (name == "tempo") {
            if (w.size() == 2 && number(1, s.tempo) && s.tempo >= 30 && s.tempo <= 300)
                return true;
            why = "\"tempo\" takes beats a minute, 30 to 300";
            return false;
        }
        if (name == "bounds") {
            if (w.size() == 3 && number(1, s.bounds.rotation) && number(2, s.bounds.translation) &&
                s.bounds.rotation > 0 && s.bounds.translation > 0)
                return true;
            why = "\"bounds\" takes two numbers above 0: radians and metres";
            return false;
        }
        if (name == "motion")
            return motion(s, line, why);
        if (s.motions.empty()) {
            why = "\"" + name + "\" belongs to a motion: give \"motion\" first";
            return false;
        }
        Entry& e = s.motions.back();
        if (name == "event")
            return event(e, why);
        if (e.generator != "keyed") {
            why = "\"" + name + "\" belongs to keyed motions";
            return false;
        }
        if (name == "plant" && w.size() == 1) {
            e.plant = true;
            return true;
        }
        if (name == "key")
            return key(e, why);
        why = "unknown statement \"" + name + "\"";
        return false;
    }

    // Settings come as name/value pairs from the fourth word on. ok starts false when a name has
    // no value after it. Example: "motion 1 walk speed 1.4" sets number 1, generator walk and
    // speed 1.4, while "motion 1 walk speed" fails on the missing value. The generator name itself
    // is not checked here.
    bool motion(Source& s, u32 line, std::string& why)
    {
        Entry e;
        e.line = line;
        e.settings.tempo = s.tempo;
        if (w.size() < 3 || !number(1, e.number) || e.number > 255) {
            why = "\"motion\" takes a number from 0 to 255 and a generator";
            return false;
        }
        // A second motion with the same number is refused, because buildMotions files motions by
        // number and the later one would replace the earlier.
        for (const Entry& other : s.motions)
            if (other.number == e.number) {
                why = "motion " + std::to_string(e.number) + " is given twice";
                return false;
            }
        e.generator = w[2];
        for (size_t i = 3; i < w.size(); i += 2) {
            const std::string& key = w[i];
            bool ok = i + 1 < w.size();
            if (key == "frames")
                ok = ok && number(i + 1, e.settings.frames) && e.settings.frames >= 1 && e.settings.frames <= 100000;
            else if (key == "speed")
                ok = ok && number(i + 1, e.settings.speed) && e.settings.speed > 0 && e.settings.speed < 20;
            else if (key == "angle")
                ok = ok && number(i + 1, e.settings.angle) && std::fabs(e.settings.angle) <= 720;
            else if (key == "tempo")
                ok = ok && number(i + 1, e.settings.tempo);
            else if (key == "beats")
                ok = ok && number(i + 1, e.settings.beats);
            else if (key == "loop" && e.generator == "keyed")
                ok = ok && number(i + 1, e.loop) && e.loop >= -1;
            else
                ok = false;
            if (!ok) {
                why = "\"" + key + "\" is not a setting of \"" + e.generator + "\" or its value is out of range";
                return false;
            }
        }
        // Key frames are checked against this count, and keyedCycle takes its length from it, so a
        // keyed motion whose frames stays 0 is refused.
        if (e.generator == "keyed" && e.settings.frames == 0) {
            why = "a keyed motion needs \"frames\"";
            return false;
        }
        s.motions.push_back(std::move(e));
        return true;
    }

    // Entries are appended in the order written, each following the one before on its track. Bits
    // and duration are not range-checked.
    bool event(Entry& e, std::string& why)
    {
        u32 track = 0;
        MotionSequenceEntry entry;
        if (w.size() == 4 && number(1, track) && track < lmt::kSequenceTracks && number(2, entry.bits) &&
            number(3, entry.duration)) {
            e.events[track].push_back(entry);
            return true;
        }
        why = "\"event\" takes a track (0 to 3), event bits and a duration in frames";
        return false;
    }

    // After the target, clauses may come in any order. Each clause consumes its own arguments. An
    // unreadable clause breaks the loop with i on it, so the error can quote it. Example: "key 60
    // root position 0 0 1.2 yaw 0" fills position and yaw for the root track.
    bool key(Entry& e, std::string& why)
    {
        Key k;
        // The frame may equal the frame count, because baked values run from frame 0 through the
        // frame count inclusive.
        if (w.size() < 3 || !number(1, k.frame) || k.frame > e.settings.frames) {
            why = "\"key\" takes a frame from 0 to the motion's frame count";
            return false;
        }
        Keys* keys = nullptr;
        bool hasRotation = false, hasPosition = false, hasYaw = false;
        size_t i = 2;
        u8 joint = 0;
        const bool isRoot = w[i] == "root";
        if (!isRoot && !(w[i] == "joint" && number(i + 1, joint))) {
            why = "a key is for \"root\" or \"joint <number>\"";
            return false;
        }
        i += isRoot ? 1 : 2;
        for (; i < w.size(); ++i) {
            if (w[i] == "rotate" && !isRoot) {
                RkVec3 d;
                if (!vec3(i + 1, d))
                    break;
                // The x, y and z degrees become one rotation, the product pitch × yaw × roll,
                // normalised against rounding drift.
                k.rotation = rkNormalize(rig::pitch(rig::degrees(d.x)) * rig::yaw(rig::degrees(d.y)) *
                                         rig::roll(rig::degrees(d.z)));
                hasRotation = true;
                i += 3;
            } else if (w[i] == "position") {
                if (!vec3(i + 1, k.position))
                    break;
                hasPosition = true;
                i += 3;
            } else if (w[i] == "yaw" && isRoot) {
                if (!number(i + 1, k.yaw))
                    break;
                // Stored in radians, the unit yawAt and the pose use.
                k.yaw = rig::degrees(k.yaw);
                hasYaw = true;
                i += 1;
            } else if (w[i] == "ease" && i + 1 < w.size() && rkCameraEaseFromName(w[i + 1].c_str(), k.ease)) {
                i += 1;
            } else {
                break;
            }
        }
        if (i < w.size()) {
            why = "cannot read \"" + w[i] + "\" and what follows (rotate x y z, position x y z, yaw degrees, ease name)";
            return false;
        }
        // The clauses decide the track. Root keys go to the root. A joint key with only a position
        // is the pelvis shift. A joint key with only a rotation goes to that joint. A joint key
        // with both or neither is refused.
        if (isRoot) {
            keys = &e.root;
        } else if (hasPosition && !hasRotation) {
            if (joint != rig::PELVIS) {
                why = "only the pelvis (joint 0) takes a position";
                return false;
            }
            keys = &e.pelvis;
        } else if (hasRotation && !hasPosition) {
            keys = &e.rotations[joint];
        } else {
            why = "a joint's key gives either \"rotate\" or (the pelvis) \"position\"";
            return false;
        }
        if (isRoot && !hasPosition && !hasYaw) {
            why = "a root key gives \"position\" and/or \"yaw\"";
            return false;
        }
        // Frames must rise strictly within a track. An equal frame is refused too, which keeps
        // span's divisor above zero.
        if (!keys->empty() && keys->back().frame >= k.frame) {
            why = "keys of one joint come in rising frames";
            return false;
        }
        // A root key that gives only one of position and yaw carries the other from the previous
        // root key. So "key 30 root yaw 90" turns in place rather than jumping to the default
        // position. The first root key has nothing before it and keeps the default for what it
        // omits.
        if (isRoot && !keys->empty()) {
            if (!hasPosition)
                k.position = keys->back().position;
            if (!hasYaw)
                k.yaw = keys->back().yaw;
        }
        keys->push_back(k);
        return true;
    }

    std::vector<std::string> w;
};

// "standard" builds from a default CharacterDescription without reading anything. Any other path
// must come through the reader, which may be empty, and parse as a character source. Each
// character joint becomes a model joint whose length is the distance from its position to its tip.
// MotionRig::build then refuses a skeleton lacking the pelvis or legs.
bool loadSkeleton(const std::string& path, const MotionSkeletonReader& read, MotionRig& rig, std::string& error)
{
    CharacterDescription description;
    if (path != "standard") {
        std::string text;
        if (!read || !read(path, text)) {
            error = "no character source \"" + path + "\"";
            return false;
        }
        if (!parseCharacterSource(text, description, error)) {
            error = path + ": " + error;
            return false;
        }
    }
    const CharacterSkeleton skeleton = buildCharacterSkeleton(description);
    std::vector<ModelSourceJoint> joints;
    for (const CharacterJoint& c : skeleton.joints) {
        ModelSourceJoint j;
        j.number = c.number;
        j.parent = c.parent;
        j.symmetry = c.mirror;
        j.position = c.position;
        j.length = rkDistance(c.tip, c.position);
        joints.push_back(j);
    }
    return rig.build(joints, error);
}

MotionCycle keyedCycle(const Entry& e, const MotionRig& rig)
{
    MotionCycle cycle;
    cycle.frames = e.settings.frames;
    cycle.loopFrame = e.loop;
    // Planted feet stay where they stand on the path at frame 0.
    const RkVec3 start = positionAt(e.root, 0);
    const f32 startYaw = yawAt(e.root, 0);
    RkVec3 ankles[2];
    for (u32 s = 0; s < 2; ++s)
        ankles[s] = start + rkRotate(rig.bind(rig::side(rig::FOOT_L, s)), rig::yaw(startYaw));
    // The lambda captures the entry, ankles and yaw by copy, so sampling the cycle does not depend
    // on the Source that holds the entry.
    cycle.pose = [e, ankles, startYaw](f32 f) {
        MotionPose p;
        for (const auto& [joint, keys] : e.rotations)
            p.rotations[joint] = rotationAt(keys, f);
        p.pelvisShift = positionAt(e.pelvis, f);
        p.rootPosition = positionAt(e.root, f);
        p.rootYaw = yawAt(e.root, f);
        // With plant set, every frame asks for the same ankle points and the same foot heading,
        // while the root and pelvis follow their keys.
        if (e.plant) {
            p.solveFeet = true;
            for (u32 s = 0; s < 2; ++s) {
                p.ankle[s] = ankles[s];
                p.footYaw[s] = startYaw;
            }
        }
        return p;
    };
    return cycle;
}

// Everything is parsed first. The skeleton is then loaded once and shared by every motion in the
// source.
bool buildMotions(const std::string& text, const MotionSkeletonReader& read, Source& source,
                  std::vector<std::optional<MotionSource>>& motions, std::string& error)
{
    if (!Parser().run(text, source, error))
        return false;
    MotionRig rig;
    if (!loadSkeleton(source.skeleton, read, rig, error))
        return false;
    for (const Entry& e : source.motions) {
        MotionCycle cycle;
        if (e.generator == "keyed") {
            // Minus one plays once. Any other loop frame must lie below the frame count: 60 frames
            // accept 0 to 59.
            if (e.loop >= 0 && u32(e.loop) >= e.settings.frames) {
                error = "line " + std::to_string(e.line) + ": the loop frame is not below the frame count";
                return false;
            }
            cycle = keyedCycle(e, rig);
        } else if (!makeMotionCycle(e.generator, e.settings, rig, cycle, error)) {
            error = "line " + std::to_string(e.line) + ": " + error;
            return false;
        }
        // Events are copied after baking, unchanged and in the order written.
        MotionSource m = bakeMotion(rig, cycle);
        for (u32 s = 0; s < lmt::kSequenceTracks; ++s)
            m.sequences[s] = e.events[s];
        // The output is indexed by motion number and grows to the highest number seen. Numbers not
        // given stay empty optionals. Example: motions 0 and 20 give 21 slots, with 1 to 19 empty.
        if (motions.size() <= e.number)
            motions.resize(e.number + 1);
        motions[e.number] = std::move(m);
    }
    return true;
}

} // namespace

bool buildMotionListSource(const std::string& text, const MotionSkeletonReader& read, std::vector<u8>& out,
                           std::string& error)
{
    Source source;
    std::vector<std::optional<MotionSource>> motions;
    return buildMotions(text, read, source, motions, error) && writeMotionList(motions, source.bounds, out, error);
}

bool buildMotionFileSource(const std::string& text, const MotionSkeletonReader& read, std::vector<u8>& out,
                           std::string& error)
{
    Source source;
    std::vector<std::optional<MotionSource>> motions;
    if (!buildMotions(text, read, source, motions, error))
        return false;
    // The count is checked after building, so errors in the text are reported first. Indexing by
    // the motion's own number is sound because buildMotions filled exactly that slot.
    if (source.motions.size() != 1) {
        error = "a motion file holds exactly one motion";
        return false;
    }
    return writeMotionFile(*motions[source.motions[0].number], source.bounds, out, error);
}
