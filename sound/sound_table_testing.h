#pragma once
// Test helpers of the sound tables: a data root in a temporary folder with a resource system over
// it (tables written there load as the program loads them), and small tables of every kind.
#include <memory>
#include <string>
#include <vector>

#include "foundation/temp_folder_testing.h"
#include "resource/resource_system.h"
#include "sound/scs_format.h"
#include "sound/sds_format.h"
#include "sound/spc_format.h"
#include "sound/srd_format.h"
#include "sound/srq_format.h"
#include "sound/stq_format.h"

namespace soundtest {

class TableWorld {
public:
    TableWorld() : resources(std::make_unique<sResource>(folder.path().c_str())) {}
    ~TableWorld() { resources.reset(); }

    // Writes `bytes` to nativePC/<relative> (or resource/<relative> with `native` false).
    void write(const std::string& relative, const std::vector<u8>& bytes, bool native = true) const
    {
        folder.write((native ? "nativePC/" : "resource/") + relative, std::string(bytes.begin(), bytes.end()));
    }
    void writeText(const std::string& relative, const std::string& text) const { folder.write("resource/" + relative, text); }
    // A counted reference, loaded at once; null when it does not load.
    template <class T> T* load(const std::string& path) { return resources->get<T>(path.c_str()); }
    void release(cResource* resource) { resources->release(resource); }

    TestTempFolder folder;
    std::unique_ptr<sResource> resources;
};

// A whole ADPCM file of a sine of `frames` frames (one channel, 48 kHz).
std::vector<u8> adpcmFile(u32 frames, f32 hz = 440.0f);

// A package of `programs` programs (ids 0, 1, ...) with one split each (split id 0) playing
// source p; `attackMs` and `releaseMs` shape every split.
std::vector<u8> packageFile(u32 programs, u32 frames = 48000, u32 attackMs = 0, u32 releaseMs = 0);

// Tables with something in every field.
SoundSpeakerTables speakerTables();
SoundRequestImage requestImage();
SoundStreamRequestImage streamImage();
SoundCurveSetImage curveSet();
SoundDirectionalSetImage directionalSet();
std::vector<SoundRandomEntry> randomEntries();

} // namespace soundtest
