/*
 * Turns lists of resource entries, or text manifests naming them, into packed archive bytes and
 * reference-list bytes. buildArchive checks every entry, compresses each entry's data on a pool of
 * threads into its own slot, then lays out a header, one fixed-size record per entry, and the
 * compressed payloads in entry order, with each record's offset pointing at its payload. The
 * manifest builders split lines with manifestLines, resolve class names through the runtime class
 * registry and read built files from the data tree. They then hand the result to buildArchive or
 * buildReferenceList. The extension table used by folder lines is built on first use and kept for
 * the rest of the process.
 */
#include "tools/archive_writer.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "foundation/memory_stream.h"
#include "resource/archive_compress_stream.h"
#include "resource/archive_format.h"
#include "resource/resource_system.h"

namespace fs = std::filesystem;

namespace {

// Compresses data into an in-memory stream. A short write or a failed finish returns false, and
// out is only assigned on success.
bool compress(const std::vector<u8>& data, std::vector<u8>& out)
{
    RkMemoryStream target;
    rArchive::CompressStream deflater(target);
    if (deflater.write(data.data(), data.size()) != data.size() || !deflater.finish())
        return false;
    out.assign(target.data(), target.data() + target.getSize());
    return true;
}

// The extension and folder a resource class's files have.
struct ClassFiles {
    // The class the files belong to; its id becomes the entry's classId.
    const RkClassInfo* type = nullptr;
    std::string extension;
    // Taken from ATTR_NATIVE; it selects the nativePC folder instead of the resource folder when
    // paths are built.
    bool native = false;
};

// Fills out only for a concrete resource class, by constructing a throwaway instance to read its
// extension and native flag. A null, non-resource or abstract type gives false.
bool classFiles(const RkClassInfo* type, ClassFiles& out)
{
    if (!type || !type->isKindOf(&cResource::sClassInfo) || type->isAbstract())
        return false;
    // A failed construction, or an instance that does not cast to cResource, gives false.
    cResource* instance = rkCast<cResource>(type->newInstance());
    if (!instance)
        return false;
    out = {type, instance->getExtension(), (instance->mAttr & cResource::ATTR_NATIVE) != 0};
    delete instance;
    return true;
}

// Extension to class, for the extensions exactly one concrete resource class uses.
std::map<std::string, ClassFiles> classesByExtension()
{
    // Keeps the last class seen for each extension, while uses counts every class that claimed it.
    std::map<std::string, ClassFiles> unique;
    std::map<std::string, int> uses;
    // Walks the class tree depth first from cResource, following child and then next-sibling
    // links. The lambda receives itself as a parameter so it can recurse.
    auto visit = [&](auto&& self, const RkClassInfo* c) -> void {
        ClassFiles files;
        if (classFiles(c, files) && !files.extension.empty()) {
            unique[files.extension] = files;
            ++uses[files.extension];
        }
        for (const RkClassInfo* child = c->child(); child; child = child->next())
            self(self, child);
    };
    visit(visit, &cResource::sClassInfo);
    // Drops extensions claimed by two or more classes, so a folder scan never has to choose
    // between them. For example, an extension used by two classes ends up with no entry.
    for (auto& [extension, count] : uses)
        if (count > 1)
            unique.erase(extension);
    return unique;
}

// Reads the whole file as bytes. A file that cannot be opened gives false, and after reading only
// a bad stream counts as failure, because reaching end of file is normal.
bool readFile(const fs::path& path, std::vector<u8>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Converts forward slashes to backslashes, the form stored in records and passed to makeKey; for
// example "a/b/c" becomes "a\b\c".
std::string enginePath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

} // namespace

bool buildArchive(const std::vector<ArchiveEntrySource>& entries, std::vector<u8>& out, std::string& error,
                  unsigned threads)
{
    // The entry count is stored as 16 bits in header bytes 6 and 7.
    if (entries.size() > 0xFFFF) {
        error = "an archive holds at most 65535 entries";
        return false;
    }
    // Duplicates are detected by the identity that entryIdentity derives from class id and path
    // together.
    std::set<std::string> identities;
    for (const ArchiveEntrySource& e : entries) {
        const char* why = nullptr;
        // isAcceptablePath reports its reason through why, and that reason is built into the
        // message.
        if (!sResource::isAcceptablePath(e.path.c_str(), &why)) {
            error = "entry path \"" + e.path + "\" is " + why;
            return false;
        }
        if (!identities.insert(arc::entryIdentity(e.classId, e.path.c_str())).second) {
            error = "entry " + e.path + " is listed twice";
            return false;
        }
        // The quality offset must lie in 0 to 7, and the inflated size must not exceed
        // kMaxInflatedSize.
        if (e.data.size() > arc::kMaxInflatedSize || e.qualityOffset > 7) {
            error = "entry " + e.path + " is too large or has a bad quality offset";
            return false;
        }
    }
    // Entries compress independently: spread them over the processors.
    std::vector<std::vector<u8>> compressed(entries.size());
    // Each thread claims the next unclaimed index with an atomic increment, so every entry is
    // compressed exactly once. Each thread writes only its own slot of compressed, so no lock is
    // needed.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    // A threads value of 0 means one thread per processor, and hardware_concurrency may itself
    // report 0, so the count is raised to at least 1.
    unsigned count = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < count; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < entries.size();)
                if (!compress(entries[i].data, compressed[i]))
                    failed = true;
        });
    // All threads are joined before compressed or failed is read.
    for (auto& thread : pool)
        thread.join();
    // A single failed entry aborts the whole archive, even when the others compressed.
    if (failed) {
        error = "an entry could not be compressed";
        return false;
    }

    // The first payload starts right after the header and the record table; with 3 entries it sits
    // at kHeaderSize + 3 * kRecordSize.
    u64 offset = arc::kHeaderSize + u64(arc::kRecordSize) * entries.size();
    // The header and record table are zero-filled, then the magic and the little-endian 16-bit
    // version and count are written.
    out.assign(size_t(offset), 0);
    rkStoreU32(out.data(), arc::kMagicPacked);
    out[4] = u8(arc::kVersion);
    out[5] = u8(arc::kVersion >> 8);
    out[6] = u8(entries.size());
    out[7] = u8(entries.size() >> 8);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Offsets are stored as u32, so the running end is checked for each entry before it is
        // narrowed.
        if (offset + compressed[i].size() > 0xFFFFFFFFu) {
            error = "the archive would pass 4 GiB";
            return false;
        }
        arc::Record record{};
        // The record is zero-initialised, so path bytes past the copied text stay zero.
        std::copy(entries[i].path.begin(), entries[i].path.end(), record.path);
        record.classId = entries[i].classId;
        record.compressedSize = u32(compressed[i].size());
        record.inflatedSize = u32(entries[i].data.size());
        record.qualityOffset = entries[i].qualityOffset;
        record.offset = u32(offset);
        // Record i is encoded at kHeaderSize + i * kRecordSize in the table reserved above.
        arc::encodeRecord(record, out.data() + arc::kHeaderSize + arc::kRecordSize * i);
        offset += compressed[i].size();
    }
    // Payloads are appended in entry order, matching the offsets assigned in the loop above.
    for (const auto& data : compressed)
        out.insert(out.end(), data.begin(), data.end());
    return true;
}

// Writes a header followed by each id as two little-endian 32-bit halves, low half first; id
// 0x0000000100000002 stores 2 and then 1.
bool buildReferenceList(const std::vector<u64>& ids, std::vector<u8>& out, std::string& error)
{
    if (ids.size() > 0xFFFF) {
        error = "a reference list holds at most 65535 ids";
        return false;
    }
    out.assign(arc::kHeaderSize + 8 * ids.size(), 0);
    rkStoreU32(out.data(), arc::kMagicReferences);
    out[4] = u8(arc::kVersion);
    out[6] = u8(ids.size());
    out[7] = u8(ids.size() >> 8);
    for (size_t i = 0; i < ids.size(); ++i) {
        rkStoreU32(out.data() + arc::kHeaderSize + 8 * i, u32(ids[i]));
        rkStoreU32(out.data() + arc::kHeaderSize + 8 * i + 4, u32(ids[i] >> 32));
    }
    return true;
}

namespace {

// Each meaningful line of a manifest, split into words, with its number for messages.
std::vector<std::pair<int, std::vector<std::string>>> manifestLines(const std::string& manifest)
{
    std::vector<std::pair<int, std::vector<std::string>>> lines;
    std::stringstream in(manifest);
    std::string line;
    // Line numbers count every line, including blank and comment lines, so messages point at the
    // real manifest line.
    for (int number = 1; std::getline(in, line); ++number) {
        std::stringstream words(line);
        std::vector<std::string> parts;
        for (std::string w; words >> w;)
            parts.push_back(w);
        // Only the first word is checked for a leading '#', so a '#' inside a later word is kept.
        // parts[0] is never empty, because >> yields only non-empty words.
        if (!parts.empty() && parts[0][0] != '#')
            lines.push_back({number, parts});
    }
    return lines;
}

} // namespace

bool buildArchiveFromManifest(const std::string& manifest, const std::string& dataRoot, std::vector<u8>& out,
                              std::string& error)
{
    std::vector<ArchiveEntrySource> entries;
    const fs::path root(dataRoot);
    // Maps a manifest path to its built file: backslashes become slashes, the top folder follows
    // the native flag and the class extension is appended. A non-native class with extension x at
    // a\b reads <root>/resource/a/b.x, while the entry keeps the backslash path.
    auto addFile = [&](const ClassFiles& files, const std::string& path, u32 quality, const std::string& where) {
        std::string relative = path;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        fs::path file = root / (files.native ? "nativePC" : "resource") / (relative + "." + files.extension);
        ArchiveEntrySource entry{enginePath(path), files.type->id(), {}, quality};
        if (!readFile(file, entry.data)) {
            error = where + "no built file " + file.string();
            return false;
        }
        entries.push_back(std::move(entry));
        return true;
    };
    for (auto& [number, words] : manifestLines(manifest)) {
        std::string where = "line " + std::to_string(number) + ": ";
        if (words[0] == "folder" && words.size() == 2) {
            // Static, so the class tree is walked once per process, on the first folder line.
            static const auto byExtension = classesByExtension();
            std::error_code ec;
            std::vector<std::pair<std::string, ClassFiles>> found;
            // Both top folders are scanned, but a file counts only when its top folder matches its
            // class's native flag.
            for (const char* top : {"nativePC", "resource"}) {
                fs::path folder = root / top / words[1];
                if (!fs::is_directory(folder, ec))
                    continue;
                // An error from the directory walk ends that folder's scan without setting error.
                for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
                     it.increment(ec)) {
                    if (!it->is_regular_file())
                        continue;
                    std::string relative = fs::relative(it->path(), root / top).generic_string();
                    // The extension starts at the first dot of the last component, so "x/a.b.c"
                    // gives "b.c". When there is no slash, rfind's npos plus one wraps to 0 and
                    // the search starts at the beginning.
                    size_t dot = relative.find('.', relative.rfind('/') + 1);
                    if (dot == std::string::npos)
                        continue;
                    auto match = byExtension.find(relative.substr(dot + 1));
                    if (match != byExtension.end() && match->second.native == (std::string(top) == "nativePC"))
                        found.push_back({relative.substr(0, dot), match->second});
                }
            }
            // Sorting by path makes the entry order independent of directory iteration order.
            std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [path, files] : found)
                if (!addFile(files, path, arc::kNoQualityOffset, where))
                    return false;
            continue;
        }
        // Any line that is not a two-word folder line must be <class> <path> [quality offset].
        if (words.size() < 2 || words.size() > 3) {
            error = where + "expected <class> <path> [quality offset] or folder <folder>";
            return false;
        }
        ClassFiles files;
        if (!classFiles(RkClassInfo::findClassByName(words[0].c_str()), files)) {
            error = where + words[0] + " is not a resource class";
            return false;
        }
        u32 quality = arc::kNoQualityOffset;
        // from_chars rejects text that does not start with a number; the 0 to 7 range is enforced
        // later by buildArchive.
        if (words.size() == 3 &&
            std::from_chars(words[2].data(), words[2].data() + words[2].size(), quality).ec != std::errc()) {
            error = where + "the quality offset must be a number from 0 to 7";
            return false;
        }
        if (!addFile(files, words[1], quality, where))
            return false;
    }
    // Uses the default thread count, one per processor.
    return buildArchive(entries, out, error);
}

// Accepts only <class> <path> lines, with no folder form. Each key comes from makeKey on the
// backslash path.
bool buildReferenceListFromManifest(const std::string& manifest, std::vector<u8>& out, std::string& error)
{
    std::vector<u64> ids;
    for (auto& [number, words] : manifestLines(manifest)) {
        // Looking up words[0] before the size check is fine, because manifestLines never yields an
        // empty line.
        const RkClassInfo* type = RkClassInfo::findClassByName(words[0].c_str());
        if (words.size() != 2 || !type || !type->isKindOf(&cResource::sClassInfo)) {
            error = "line " + std::to_string(number) + ": expected <resource class> <path>";
            return false;
        }
        ids.push_back(sResource::makeKey(type, enginePath(words[1]).c_str()));
    }
    return buildReferenceList(ids, out, error);
}
