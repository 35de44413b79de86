#pragma once
// Writes archives: "ARC" files whose entries are compressed in parallel, and "ARCS" reference
// lists of resource ids.
#include <string>
#include <vector>

#include "foundation/types.h"

struct ArchiveEntrySource {
    std::string path;  // the resource path, without extension
    u32 classId = 0;
    std::vector<u8> data;
    u32 qualityOffset = 2; // 2: the archive's own quality
};

// `threads` 0 means one per processor.
bool buildArchive(const std::vector<ArchiveEntrySource>& entries, std::vector<u8>& out, std::string& error,
                  unsigned threads = 0);
bool buildReferenceList(const std::vector<u64>& ids, std::vector<u8>& out, std::string& error);

// Manifests in the content tree ("<name>.arc.txt", "<name>.arcs.txt"): one entry a line,
//   <class> <path> [quality offset]      a resource already in the data tree
//   folder <folder>                       every file below that folder of the data tree whose
//                                         extension belongs to exactly one resource class
// `dataRoot` is the data tree being built, where the entries' files are found.
bool buildArchiveFromManifest(const std::string& manifest, const std::string& dataRoot, std::vector<u8>& out,
                              std::string& error);
bool buildReferenceListFromManifest(const std::string& manifest, std::vector<u8>& out, std::string& error);
