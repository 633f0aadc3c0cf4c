#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/yArray.h"
#include "core/yString.h"
#include "resources/yFile.h"

// A directory node of the archive tree.
struct ySTFDir {
    ySTFDir* parent = nullptr;  // containing directory, null for the root
    yString name;               // directory name (the root's name starts every path)
    yArray subdirs;             // ySTFDir pointers, owned by the archive
    yArray files;               // ySTFEntry pointers, owned by the archive
};

// A file entry of the archive tree.
struct ySTFEntry {
    yString name;              // file name without its directory
    uint32_t size = 0;         // size in bytes; 0 for entries added from disk
    bool onDisk = false;       // a disk file with this path existed when the archive loaded
    uint32_t offset = 0;       // offset of the data block in the archive file
    int32_t openCount = 0;     // number of open handles on this entry
    uint8_t* data = nullptr;   // the file's bytes, null until loaded
    bool ownsData = false;     // data were loaded by OpenEntry and are freed on last close
};

// One open entry.
struct ySTFHandle {
    ySTFEntry* entry = nullptr;  // the entry this handle reads
    uint32_t position = 0;       // read position in the entry's data
};

// The resource archive ("resource.dat", STF format). Load reads the archive's directory
// into a tree, merges the matching disk tree into it (files present on disk are marked,
// files only on disk become empty marked entries), and then serves entries by path.
// An entry's bytes are read from the archive when it is opened and freed when its last
// handle closes. Entries marked as present on disk are left to the disk copy unless
// YF_PREFER_ARCHIVE is given.
//
// Archive paths start with the root's name ("data\gfx\icon.bmp"); "\" and "/" are alike
// and names compare without regard to letter case.
//
// A malformed archive never fails loudly beyond one log line: the tree keeps what could
// be read and files come from disk. No locks: main thread only.
class ySTF {
public:
    ySTF();
    ~ySTF();  // Reset; also clears the active archive if it is this one
    ySTF(const ySTF&) = delete;
    ySTF& operator=(const ySTF&) = delete;

    // The active archive used by yFile, null while none. The framework sets it after
    // loading "resource.dat" and clears it at shutdown; it does not own it.
    static ySTF* Instance();
    static void SetInstance(ySTF* archive);

    // Reset, then reads the archive at path (mode 0: the directory now, each file's
    // bytes when it is opened; other modes are read as mode 0). False when the file
    // cannot be opened or its header or directory is invalid ("ySTF:Load, invalid STF
    // data file '%s'!" is logged then); true otherwise, also when a malformed record
    // cut the tree short.
    bool Load(const char* path, int mode);

    // Frees every handle, the tree with loaded data, and closes the archive file.
    void Reset();

    // Opens the entry at path. -1 when no entry resolves, when the entry is marked on
    // disk and flags lack YF_PREFER_ARCHIVE, or when its data block cannot be read.
    int32_t OpenEntry(const yString& path, int flags);
    // Releases a handle; the entry's data are freed when its last handle closes.
    // Unknown handles are ignored.
    void CloseEntry(int32_t handle);
    // False for an unknown handle or a position at or past the entry's size.
    bool SeekEntry(int32_t handle, uint32_t position);
    // Copies min(n, size - position) bytes and advances; 0 for an unknown handle or a
    // null buffer.
    uint32_t ReadEntry(int32_t handle, void* buffer, uint32_t n);
    // The whole entry; size = 0 and null for an unknown handle or an empty entry.
    // keep = true: the entry's own data (valid while the handle is open); keep = false:
    // a copy the caller frees with delete[].
    uint8_t* ReadAllEntry(int32_t handle, uint32_t& size, bool keep);
    // Size of the entry behind a handle; 0 for an unknown handle.
    uint32_t EntrySize(int32_t handle) const;
    // True when an entry resolves and is not marked on disk, or flags hold
    // YF_PREFER_ARCHIVE.
    bool ExistsEntry(const yString& path, int flags);

    // The directory node at path; the root for "", null when nothing resolves or no
    // tree is loaded. A trailing separator is accepted.
    ySTFDir* FindDir(const char* path);
    // The file entry at path, or null.
    ySTFEntry* FindFile(const yString& path);
    // Merges the disk directory tree under node's path into the tree (run by Load on
    // the root). Below node, each disk folder is searched under its own spelling, so
    // a disk "GFX" merges into the archive's "gfx" although disk names are
    // case-sensitive. Links are followed, but a folder that leads back to one on the
    // way down (the same device and inode, as "data/a -> ." does) is skipped: the walk
    // would never end. A node path with a name that is not one plain folder name
    // (empty, ".", "..", holding a separator) is not merged.
    void MergeDisk(ySTFDir* node);

    // The root node, null while nothing is loaded.
    ySTFDir* Root() const { return m_root; }

    // Parses a directory record (the bytes that follow the 28-byte header) into root.
    // Never reads outside [data, data + size); a malformed or truncated record ends the
    // parse of the directory that holds it, and what was read stays in the tree. The
    // parse is iterative, so nesting depth is bounded only by the data.
    static void ParseDirectory(const uint8_t* data, uint32_t size, ySTFDir* root);
    // Frees a tree built by ParseDirectory or Load: every node, entry and loaded data
    // buffer, iteratively.
    static void FreeTree(ySTFDir* root);

private:
    bool LoadEntryData(ySTFEntry* entry);
    // Device and inode of a disk folder.
    using DiskId = std::pair<uint64_t, uint64_t>;
    // Merges below node; walking holds the folders from the merge's start down to
    // diskPath, which is the last of them.
    void MergeDiskAt(ySTFDir* node, const std::string& diskPath, std::vector<DiskId>& walking);
    ySTFHandle* GetHandle(int32_t handle) const;

    yString m_scratch;                 // scratch text for building node paths
    ySTFDir* m_root = nullptr;         // the tree, null when nothing was loaded
    yArray m_handles;                  // ySTFHandle pointers; their ids are entry handles
    yFile m_archive;                   // the archive file, open while loaded (YF_READ + YF_DISK_ONLY)
    std::unique_ptr<uint8_t[]> m_dir;  // directory buffer, freed once the tree is built
};
