#include "resources/ySTF.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/yLog.h"

namespace {

// The active archive of the file layer; not owned.
ySTF* s_active = nullptr;

// STF layout constants.
constexpr uint32_t kHeaderSize = 24;      // magic and uninterpreted header bytes
constexpr uint32_t kDirStart = 28;        // header plus the directory size field
constexpr uint32_t kBlockHeadSize = 9;    // data block: byte, back-reference, size
constexpr uint8_t kMarker = 255;          // first byte of every directory record
constexpr uint8_t kTypeFile = 0;
constexpr uint8_t kTypeDir = 1;

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Bounded reader over the directory bytes. A read that does not fit moves the position
// to the end, so every later read fails as well: nothing past the end is ever touched.
struct DirReader {
    const uint8_t* data;  // the directory bytes
    uint32_t size;        // their count
    uint32_t pos;         // next byte to read

    bool Take(uint32_t n, const uint8_t*& out) {
        if (n > size - pos) {
            pos = size;
            return false;
        }
        out = data + pos;
        pos += n;
        return true;
    }
    bool U8(uint8_t& v) {
        const uint8_t* p;
        if (!Take(1, p)) return false;
        v = p[0];
        return true;
    }
    bool U16(uint16_t& v) {
        const uint8_t* p;
        if (!Take(2, p)) return false;
        v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return true;
    }
    bool U32(uint32_t& v) {
        const uint8_t* p;
        if (!Take(4, p)) return false;
        v = GetU32(p);
        return true;
    }
};

// The head that starts every directory record.
struct RecordHead {
    const uint8_t* name;  // name bytes inside the directory data
    uint16_t nameLength;  // their count
    uint8_t type;         // 1 = directory, 0 = file, anything else is malformed
};

// Reads a record head. False for a bad marker (the position is then just past it) or a
// head that runs over the end of the data.
bool ReadHead(DirReader& reader, RecordHead& head) {
    uint8_t marker;
    if (!reader.U8(marker) || marker != kMarker) return false;
    if (!reader.U16(head.nameLength)) return false;
    if (!reader.Take(head.nameLength, head.name)) return false;
    return reader.U8(head.type);
}

// Name bytes as plain text (the name ends at a NUL byte, should it hold one).
bool AssignName(yString& out, const RecordHead& head) {
    std::string text(reinterpret_cast<const char*>(head.name), head.nameLength);
    return out.Assign(text.c_str());
}

// Reads a directory record's head and entry count into node. False when the parse of
// node ends at once (bad marker, not a directory, or the data run out).
bool BeginDir(DirReader& reader, ySTFDir* node, uint32_t& count) {
    RecordHead head;
    if (!ReadHead(reader, head) || head.type != kTypeDir) return false;
    AssignName(node->name, head);
    return reader.U32(count);
}

// Whether a tree node's name can stand for one disk directory level.
bool IsPlainComponent(const yString& name) {
    const char* text = name.CStr();
    if (!text || !text[0]) return false;
    if (std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0) return false;
    return std::strpbrk(text, "\\/") == nullptr;
}

// A piece of a text as a string; empty pieces give an empty string.
void AssignPiece(yString& out, const char* text, size_t n) {
    std::string piece(text, n);
    out.Assign(piece.c_str());
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

ySTF::ySTF() = default;

ySTF::~ySTF() {
    Reset();
    if (s_active == this) s_active = nullptr;
}

ySTF* ySTF::Instance() { return s_active; }

void ySTF::SetInstance(ySTF* archive) { s_active = archive; }

void ySTF::Reset() {
    yArrayIter iter;
    for (void* p = m_handles.IterFirst(iter); p; p = m_handles.IterNext(iter)) {
        delete static_cast<ySTFHandle*>(p);
    }
    m_handles.Clear();
    FreeTree(m_root);
    m_root = nullptr;
    m_dir.reset();
    m_archive.Close();
}

bool ySTF::Load(const char* path, int /*mode*/) {
    // The archive file itself, never looked up inside an archive.
    Reset();
    if (!path || !path[0]) return false;
    if (!m_archive.Open(path, YF_READ | YF_DISK_ONLY)) return false;

    // The header and its magic.
    uint8_t header[kHeaderSize];
    if (m_archive.Read(header, kHeaderSize) != kHeaderSize || std::memcmp(header, "STF", 3) != 0) {
        yLog("ySTF:Load, invalid STF data file '%s'!", path);
        return false;
    }

    // The directory size, checked against what the file really holds before
    // anything is allocated for it.
    uint8_t sizeField[4];
    if (m_archive.Read(sizeField, 4) != 4) {
        yLog("ySTF:Load, invalid STF data file '%s'!", path);
        return false;
    }
    uint32_t dirSize = GetU32(sizeField);
    if (dirSize == 0) return true;
    if (static_cast<uint64_t>(kDirStart) + dirSize > m_archive.Size()) {
        yLog("ySTF:Load, invalid STF data file '%s'!", path);
        return false;
    }

    // The directory bytes.
    m_dir.reset(new (std::nothrow) uint8_t[dirSize]);
    if (!m_dir || m_archive.Read(m_dir.get(), dirSize) != dirSize) {
        yLog("ySTF:Load, invalid STF data file '%s'!", path);
        m_dir.reset();
        return false;
    }

    // The tree; the directory bytes are not needed afterwards.
    m_root = new (std::nothrow) ySTFDir;
    if (m_root) ParseDirectory(m_dir.get(), dirSize, m_root);
    m_dir.reset();

    // Files on disk under the root's name take precedence. A root whose name
    // is not one plain path component (empty after a bad root record, ".", "..", or
    // holding a separator) names no disk folder of its own: merging it would search
    // the wrong folders (an empty name gives "\*.*", the top of the file system).
    if (m_root && IsPlainComponent(m_root->name)) MergeDisk(m_root);
    return true;
}

void ySTF::ParseDirectory(const uint8_t* data, uint32_t size, ySTFDir* root) {
    if (!data || !root) return;
    DirReader reader{data, size, 0};

    // One frame per directory whose parse is in progress: the node and the entries
    // still to read. The walk is iterative, so deep nesting cannot exhaust the stack.
    struct Frame {
        ySTFDir* node;       // directory being filled
        uint32_t remaining;  // entry records still to read
    };
    std::vector<Frame> stack;

    uint32_t count = 0;
    if (!BeginDir(reader, root, count)) return;
    stack.push_back({root, count});

    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.remaining == 0) {
            stack.pop_back();
            continue;
        }
        frame.remaining--;
        ySTFDir* node = frame.node;

        // A bad marker, or a head that runs over, ends the parse of this directory.
        uint32_t start = reader.pos;
        RecordHead head;
        if (!ReadHead(reader, head)) {
            stack.pop_back();
            continue;
        }

        if (head.type == kTypeFile) {
            // File record: size, and the data offset when there are bytes at all.
            uint32_t fileSize = 0, offset = 0;
            if (!reader.U32(fileSize) || (fileSize > 0 && !reader.U32(offset))) {
                stack.pop_back();
                continue;
            }
            ySTFEntry* entry = new (std::nothrow) ySTFEntry;
            if (!entry) return;
            AssignName(entry->name, head);
            entry->size = fileSize;
            entry->offset = offset;
            if (node->files.Add(entry) == -1) {
                delete entry;
                return;
            }
        } else if (head.type == kTypeDir) {
            // Directory record: the node joins the tree first, then its own record is
            // read again from its start and its entries follow on this stack.
            ySTFDir* child = new (std::nothrow) ySTFDir;
            if (!child) return;
            child->parent = node;
            if (node->subdirs.Add(child) == -1) {
                delete child;
                return;
            }
            reader.pos = start;
            uint32_t childCount = 0;
            if (BeginDir(reader, child, childCount)) stack.push_back({child, childCount});
        } else {
            // Unknown type: the parse of this directory ends just past the type byte.
            stack.pop_back();
        }
    }
}

void ySTF::FreeTree(ySTFDir* root) {
    if (!root) return;
    std::vector<ySTFDir*> pending{root};
    while (!pending.empty()) {
        ySTFDir* node = pending.back();
        pending.pop_back();
        yArrayIter iter;
        for (void* p = node->subdirs.IterFirst(iter); p; p = node->subdirs.IterNext(iter)) {
            pending.push_back(static_cast<ySTFDir*>(p));
        }
        for (void* p = node->files.IterFirst(iter); p; p = node->files.IterNext(iter)) {
            ySTFEntry* entry = static_cast<ySTFEntry*>(p);
            if (entry->ownsData) delete[] entry->data;
            delete entry;
        }
        delete node;
    }
}

ySTFDir* ySTF::FindDir(const char* path) {
    // Null, empty, nothing loaded.
    if (!path) return nullptr;
    if (!path[0]) return m_root;
    if (!m_root) return nullptr;

    // The first component names the root.
    const char* p = path;
    const char* end = p;
    while (*end && !IsSeparator(*end)) end++;
    yString component;
    AssignPiece(component, p, static_cast<size_t>(end - p));
    if (!component.EqualsNoCase(m_root->name)) return nullptr;

    // One subdirectory per further component; an empty remainder after a
    // separator ends the walk.
    ySTFDir* node = m_root;
    while (*end) {
        p = end + 1;
        if (!*p) break;
        end = p;
        while (*end && !IsSeparator(*end)) end++;
        AssignPiece(component, p, static_cast<size_t>(end - p));
        ySTFDir* next = nullptr;
        yArrayIter iter;
        for (void* d = node->subdirs.IterFirst(iter); d; d = node->subdirs.IterNext(iter)) {
            ySTFDir* sub = static_cast<ySTFDir*>(d);
            if (component.EqualsNoCase(sub->name)) {
                next = sub;
                break;
            }
        }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

ySTFEntry* ySTF::FindFile(const yString& path) {
    // The last component.
    yString name;
    if (!path.GetFileName(name)) return nullptr;

    // The directory part, as the path without that component and the separator
    // before it.
    const uint32_t nameStart = path.FileNameStart();
    std::string dirPart(path.CStr(), nameStart > 0 ? nameStart - 1 : 0);
    ySTFDir* dir = FindDir(dirPart.c_str());
    if (!dir) return nullptr;

    // The first file of that name.
    yArrayIter iter;
    for (void* p = dir->files.IterFirst(iter); p; p = dir->files.IterNext(iter)) {
        ySTFEntry* entry = static_cast<ySTFEntry*>(p);
        if (name.EqualsNoCase(entry->name)) return entry;
    }
    return nullptr;
}

bool ySTF::ExistsEntry(const yString& path, int flags) {
    ySTFEntry* entry = FindFile(path);
    return entry && (!entry->onDisk || (flags & YF_PREFER_ARCHIVE));
}

ySTFHandle* ySTF::GetHandle(int32_t handle) const {
    return static_cast<ySTFHandle*>(m_handles.Get(handle));
}

bool ySTF::LoadEntryData(ySTFEntry* entry) {
    // The block head and the bytes must lie inside the archive file before anything
    // is allocated for them.
    uint64_t blockEnd = static_cast<uint64_t>(entry->offset) + kBlockHeadSize + entry->size;
    if (!m_archive.IsOpen() || blockEnd > m_archive.Size()) return false;

    // Block head: an uninterpreted byte, the back-reference (not checked) and the size,
    // which must agree with the directory.
    uint8_t blockHead[kBlockHeadSize];
    if (!m_archive.Seek(entry->offset) ||
        m_archive.Read(blockHead, kBlockHeadSize) != kBlockHeadSize ||
        GetU32(blockHead + 5) != entry->size) {
        return false;
    }

    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[entry->size]);
    if (!data || m_archive.Read(data.get(), entry->size) != entry->size) return false;
    entry->data = data.release();
    entry->ownsData = true;
    return true;
}

int32_t ySTF::OpenEntry(const yString& path, int flags) {
    // An entry that resolves and is not left to its disk copy.
    ySTFEntry* entry = FindFile(path);
    if (!entry) return -1;
    if (entry->onDisk && !(flags & YF_PREFER_ARCHIVE)) return -1;

    // The handle.
    ySTFHandle* handle = new (std::nothrow) ySTFHandle;
    if (!handle) return -1;
    handle->entry = entry;
    entry->openCount++;

    // The entry's bytes, read on the first open.
    if (!entry->data && entry->size != 0 && !LoadEntryData(entry)) {
        yLog("ySTF:OpenEntry, invalid data block for '%s'!", path.CStr());
        entry->openCount--;
        delete handle;
        return -1;
    }

    // The id is the handle given out.
    int32_t id = m_handles.Add(handle);
    if (id == -1) {
        delete handle;
        if (--entry->openCount == 0 && entry->ownsData) {
            delete[] entry->data;
            entry->data = nullptr;
            entry->ownsData = false;
        }
    }
    return id;
}

void ySTF::CloseEntry(int32_t handle) {
    ySTFHandle* record = GetHandle(handle);
    if (!record) return;
    ySTFEntry* entry = record->entry;
    if (entry->openCount > 0) entry->openCount--;
    if (entry->openCount == 0 && entry->ownsData) {
        delete[] entry->data;
        entry->data = nullptr;
        entry->ownsData = false;
    }
    m_handles.Release(handle);
    delete record;
}

bool ySTF::SeekEntry(int32_t handle, uint32_t position) {
    ySTFHandle* record = GetHandle(handle);
    if (!record || position >= record->entry->size) return false;
    record->position = position;
    return true;
}

uint32_t ySTF::ReadEntry(int32_t handle, void* buffer, uint32_t n) {
    ySTFHandle* record = GetHandle(handle);
    if (!record || !buffer || !record->entry->data) return 0;
    uint32_t left = record->entry->size - record->position;
    uint32_t count = n < left ? n : left;
    if (count > 0) std::memcpy(buffer, record->entry->data + record->position, count);
    record->position += count;
    return count;
}

uint8_t* ySTF::ReadAllEntry(int32_t handle, uint32_t& size, bool keep) {
    size = 0;
    ySTFHandle* record = GetHandle(handle);
    if (!record || record->entry->size == 0 || !record->entry->data) return nullptr;
    ySTFEntry* entry = record->entry;
    if (keep) {
        size = entry->size;
        return entry->data;
    }
    uint8_t* copy = new (std::nothrow) uint8_t[entry->size];
    if (!copy) return nullptr;
    std::memcpy(copy, entry->data, entry->size);
    size = entry->size;
    return copy;
}

uint32_t ySTF::EntrySize(int32_t handle) const {
    ySTFHandle* record = GetHandle(handle);
    return record ? record->entry->size : 0;
}

void ySTF::MergeDisk(ySTFDir* node) {
    if (!node) return;

    // The node's path from the root down, joined with "\". Only nodes whose
    // names are all plain components stand for a disk folder.
    std::vector<const ySTFDir*> chain;
    for (const ySTFDir* d = node; d; d = d->parent) {
        if (!IsPlainComponent(d->name)) return;
        chain.push_back(d);
    }
    // Every folder on the way down to the node counts as being walked, so that a link
    // below it back to any of them is skipped.
    std::string nodePath;
    std::vector<DiskId> walking;
    for (size_t i = chain.size(); i-- > 0;) {
        if (!nodePath.empty()) nodePath += '\\';
        nodePath += chain[i]->name.CStr();
        DiskId id;
        if (yFile::DiskIdentity(nodePath.c_str(), id.first, id.second)) walking.push_back(id);
    }
    MergeDiskAt(node, nodePath, walking);
}

void ySTF::MergeDiskAt(ySTFDir* node, const std::string& nodePath, std::vector<DiskId>& walking) {
    // Every match of "<path>\*.*". Below the node the disk's own spelling of
    // each folder is followed: disk names are case-sensitive here, and a disk folder
    // "GFX" is the one that merges into the archive's "gfx".
    yFile search;
    std::string pattern = nodePath + "\\*.*";
    for (const yFileInfo* found = search.FindFirst(pattern.c_str()); found; found = search.FindNext()) {
        // A disk name holding "\" cannot be reached through the file layer, which turns
        // every "\" into a folder separator; it must not shadow an archive path.
        const char* name = found->name.CStr();
        if (!name || std::strchr(name, '\\')) continue;
        std::string childPath = nodePath + '\\' + name;
        m_scratch.Assign(childPath.c_str());
        if (!found->isDirectory) {
            // A file: mark the archive's copy, or add an empty entry that stands for it.
            ySTFEntry* entry = FindFile(m_scratch);
            if (entry) {
                entry->onDisk = true;
                continue;
            }
            entry = new (std::nothrow) ySTFEntry;
            if (!entry) continue;
            entry->name.Assign(found->name);
            entry->onDisk = true;
            if (node->files.Add(entry) == -1) delete entry;
        } else if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
            // A directory: a link back to a folder on the way down is skipped (it
            // would repeat that folder's tree at every level); otherwise find or add
            // its node and merge below it.
            DiskId id;
            if (!yFile::DiskIdentity(childPath.c_str(), id.first, id.second)) continue;
            if (std::find(walking.begin(), walking.end(), id) != walking.end()) continue;
            ySTFDir* sub = FindDir(m_scratch.CStr());
            if (!sub) {
                sub = new (std::nothrow) ySTFDir;
                if (!sub) continue;
                sub->parent = node;
                sub->name.Assign(found->name);
                if (node->subdirs.Add(sub) == -1) {
                    delete sub;
                    continue;
                }
            }
            walking.push_back(id);
            MergeDiskAt(sub, childPath, walking);
            walking.pop_back();
        }
    }

    // Close the search.
    search.FindClose();
}
