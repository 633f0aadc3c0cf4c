#include "resources/yFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>
#include <string>

#include "core/yLog.h"
#include "resources/yDataFolders.h"
#include "resources/ySTF.h"

// An open disk directory search: the directory stream, the directory's path (to stat
// each match) and the name pattern the matches must fit.
struct yFileSearch {
    DIR* dir = nullptr;     // the directory stream
    std::string directory;  // directory path with a trailing "/", "" for the current one
    std::string pattern;    // name pattern; "*" matches every name
    ~yFileSearch() {
        if (dir) closedir(dir);
    }
};

namespace {

// The disk form of a path: "\" becomes "/".
std::string DiskPath(const char* path) {
    std::string disk(path);
    for (char& c : disk) {
        if (c == '\\') c = '/';
    }
    return disk;
}

bool IsNullPath(const char* path) { return path == nullptr || path[0] == '\0'; }

// Whether the archive holds bytes of its own for path under an entry it leaves to the
// disk copy. Entries that only stand for disk files are empty and do not count.
bool ArchiveHolds(ySTF* archive, const yString& path) {
    const ySTFEntry* entry = archive->FindFile(path);
    return entry && entry->onDisk && entry->size > 0;
}

// Whether a name fits a search pattern. "*" and "*.*" match every name, as the
// platform's directory search does; other patterns use shell wildcards, case-sensitive
// like the disk names themselves.
bool NameMatches(const std::string& pattern, const char* name) {
    if (pattern == "*" || pattern == "*.*") return true;
    return fnmatch(pattern.c_str(), name, 0) == 0;
}

// The copy of a data path in the first active data folder that holds it as a regular
// file, opened as yFile::OpenRegularFile opens; -1 when no folder does or the path is
// not one the folders serve.
int OpenInDataFolders(const char* path, const char* operation) {
    const yDataFolders* folders = yDataFolders::Instance();
    std::string rest;
    if (!folders || !yDataFolders::BelowData(path, rest)) return -1;
    for (const std::string& folder : folders->Folders()) {
        if (folder.empty()) continue;
        const std::string candidate = folder.back() == '/' ? folder + rest : folder + "/" + rest;
        const int fd = yFile::OpenRegularFile(candidate.c_str(), operation);
        if (fd != -1) return fd;
    }
    return -1;
}

}  // namespace

yFile::yFile() = default;

yFile::yFile(const yString& path, int flags) { Open(path, flags); }

yFile::yFile(const char* path, int flags) { Open(path, flags); }

yFile::~yFile() {
    Close();
    FindClose();
}

bool yFile::Open(const yString& path, int flags) {
    // Reopening through the file's own path: Close empties it, so work on a copy.
    if (&path == &m_path) {
        yString copy(path);
        return Open(copy, flags);
    }
    Close();
    if (IsNullPath(path.CStr())) return false;

    // An archive entry first, unless the caller asks for the disk alone.
    ySTF* archive = ySTF::Instance();
    if (archive && !(flags & YF_DISK_ONLY)) {
        int32_t handle = archive->OpenEntry(path, flags);
        if (handle != -1) return AdoptEntry(archive, handle, path);
    }

    // Then the disk, for reading only.
    if (!(flags & YF_READ)) return false;
    if (!AdoptDisk(OpenRegularFile(DiskPath(path.CStr()).c_str(), "yFile:Open"))) {
        // The archive deferred to a disk copy that does not open under this spelling
        // (disk names are case-sensitive here, archive names are not): serve the
        // archive's bytes rather than lose the file.
        if (archive && !(flags & (YF_DISK_ONLY | YF_PREFER_ARCHIVE)) && ArchiveHolds(archive, path)) {
            int32_t handle = archive->OpenEntry(path, flags | YF_PREFER_ARCHIVE);
            if (handle != -1) return AdoptEntry(archive, handle, path);
        }
        // Last, the user's and the installed data folders.
        if (!AdoptDisk(OpenInDataFolders(path.CStr(), "yFile:Open"))) return false;
    }
    if (!m_path.Assign(path)) {
        Close();
        return false;
    }
    return true;
}

bool yFile::Open(const char* path, int flags) {
    // The text is copied before Close, which empties the path it may point into.
    if (IsNullPath(path)) {
        Close();
        return false;
    }
    yString text(path);
    return Open(text, flags);
}

bool yFile::AdoptEntry(ySTF* archive, int32_t handle, const yString& path) {
    if (!m_path.Assign(path)) {
        archive->CloseEntry(handle);
        return false;
    }
    m_entry = handle;
    m_entryArchive = archive;
    return true;
}

bool yFile::AdoptDisk(int fd) {
    if (fd == -1) return false;
    FILE* stream = fdopen(fd, "rb");
    if (!stream) {
        close(fd);
        return false;
    }
    m_stream = stream;
    return true;
}

bool yFile::ReadAtMost(int fd, size_t limit, std::string* text) {
    text->assign(limit + 1, '\0');
    size_t size = 0;
    bool failed = false;
    while (size < text->size()) {
        const ssize_t n = read(fd, &(*text)[size], text->size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        size += size_t(n);
    }
    close(fd);
    text->resize(size);
    return !failed;
}

int yFile::OpenRegularFile(const char* path, const char* operation) {
    if (IsNullPath(path)) return -1;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd == -1) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        yLog("%s, '%s' is not a regular file!", operation ? operation : "yFile:OpenRegularFile", path);
        return -1;
    }
    // Reads of a regular file never wait anyway; the flag goes so that the descriptor
    // behaves as any other.
    const int status = fcntl(fd, F_GETFL);
    if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

void yFile::Close() {
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_entry != -1) {
        // The entry goes back to the archive that served it, even if another archive
        // has become active since.
        if (m_entryArchive) m_entryArchive->CloseEntry(m_entry);
        m_entry = -1;
        m_entryArchive = nullptr;
    }
    m_kept.reset();
    m_keptSize = 0;
    m_path.Clear();
}

bool yFile::Seek(uint32_t position) {
    if (m_entry != -1) return m_entryArchive->SeekEntry(m_entry, position);
    if (m_stream) return std::fseek(m_stream, static_cast<long>(position), SEEK_SET) == 0;
    return false;
}

uint32_t yFile::Read(void* buffer, uint32_t n) {
    if (!buffer || n == 0) return 0;
    if (m_entry != -1) return m_entryArchive->ReadEntry(m_entry, buffer, n);
    if (m_stream) return static_cast<uint32_t>(std::fread(buffer, 1, n, m_stream));
    return 0;
}

uint32_t yFile::Size() const {
    if (m_entry != -1) return m_entryArchive->EntrySize(m_entry);
    if (m_stream) {
        struct stat info;
        if (fstat(fileno(m_stream), &info) != 0 || info.st_size < 0) return 0;
        if (static_cast<uint64_t>(info.st_size) > UINT32_MAX) return UINT32_MAX;
        return static_cast<uint32_t>(info.st_size);
    }
    return 0;
}

uint8_t* yFile::ReadAll(uint32_t& size, bool keep) {
    size = 0;
    if (m_entry != -1) return m_entryArchive->ReadAllEntry(m_entry, size, keep);
    if (!m_stream) return nullptr;

    // A kept buffer is handed out again without reading.
    if (keep && m_kept) {
        size = m_keptSize;
        return m_kept.get();
    }

    // Measure: the position at the end is the file size.
    long remembered = std::ftell(m_stream);
    if (remembered < 0) return nullptr;
    long end = -1;
    if (std::fseek(m_stream, 0, SEEK_END) == 0) end = std::ftell(m_stream);
    if (end <= 0 || static_cast<unsigned long>(end) > UINT32_MAX) {
        std::fseek(m_stream, remembered, SEEK_SET);
        return nullptr;
    }

    // Read the whole file, then put the position back where it was.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(end)]);
    uint32_t got = 0;
    if (buffer && std::fseek(m_stream, 0, SEEK_SET) == 0) {
        got = static_cast<uint32_t>(std::fread(buffer.get(), 1, static_cast<size_t>(end), m_stream));
    }
    std::fseek(m_stream, remembered, SEEK_SET);
    if (!buffer || got == 0) return nullptr;

    size = got;
    if (keep) {
        m_kept = std::move(buffer);
        m_keptSize = got;
        return m_kept.get();
    }
    return buffer.release();
}

bool yFile::Exists(const yString& path, int flags) { return Exists(path.CStr(), flags); }

bool yFile::Exists(const char* path, int flags) {
    if (IsNullPath(path)) return false;
    ySTF* archive = ySTF::Instance();
    if (archive && !(flags & YF_DISK_ONLY)) {
        yString text(path);
        if (archive->ExistsEntry(text, flags)) return true;
    }
    // A disk file exists when it opens for reading as a regular file.
    const int fd = OpenRegularFile(DiskPath(path).c_str(), "yFile:Exists");
    if (fd != -1) {
        close(fd);
        return true;
    }
    // As in Open: an archive entry whose disk copy is spelled differently still counts.
    if (archive && !(flags & (YF_DISK_ONLY | YF_PREFER_ARCHIVE))) {
        yString text(path);
        if (ArchiveHolds(archive, text)) return true;
    }
    // Then the data folders, as in Open.
    const int folderFd = OpenInDataFolders(path, "yFile:Exists");
    if (folderFd == -1) return false;
    close(folderFd);
    return true;
}

bool yFile::IsDirectory(const yString& path) { return IsDirectory(path.CStr()); }

bool yFile::IsDirectory(const char* path) {
    if (IsNullPath(path)) return false;
    // A directory that could be made the current one: it exists and may be searched.
    std::string disk = DiskPath(path);
    struct stat info;
    if (stat(disk.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return access(disk.c_str(), X_OK) == 0;
}

bool yFile::DiskIdentity(const char* path, uint64_t& device, uint64_t& inode) {
    device = inode = 0;
    if (IsNullPath(path)) return false;
    struct stat info;
    if (stat(DiskPath(path).c_str(), &info) != 0) return false;
    device = static_cast<uint64_t>(info.st_dev);
    inode = static_cast<uint64_t>(info.st_ino);
    return true;
}

const yFileInfo* yFile::FindFirst(const char* pattern) {
    FindClose();
    if (IsNullPath(pattern)) return nullptr;

    // Split the pattern into its directory and the name pattern after the last separator.
    std::string disk = DiskPath(pattern);
    std::unique_ptr<yFileSearch> search(new (std::nothrow) yFileSearch);
    if (!search) return nullptr;
    size_t slash = disk.rfind('/');
    if (slash == std::string::npos) {
        search->pattern = disk;
    } else {
        search->directory = disk.substr(0, slash + 1);
        search->pattern = disk.substr(slash + 1);
    }
    if (search->pattern.empty()) return nullptr;

    search->dir = opendir(search->directory.empty() ? "." : search->directory.c_str());
    if (!search->dir) return nullptr;
    m_search = std::move(search);
    if (!FillNext()) {
        FindClose();
        return nullptr;
    }
    return &m_found;
}

const yFileInfo* yFile::FindNext() {
    if (!m_search) return nullptr;
    if (!FillNext()) {
        FindClose();
        return nullptr;
    }
    return &m_found;
}

void yFile::FindClose() { m_search.reset(); }

bool yFile::FillNext() {
    // Skip to the next name that fits the pattern and describe it.
    while (struct dirent* match = readdir(m_search->dir)) {
        if (!NameMatches(m_search->pattern, match->d_name)) continue;
        if (!m_found.name.Assign(match->d_name)) return false;
        m_found.isDirectory = false;
        m_found.size = 0;
        struct stat info;
        std::string full = m_search->directory + match->d_name;
        if (stat(full.c_str(), &info) == 0) {
            m_found.isDirectory = S_ISDIR(info.st_mode);
            if (!m_found.isDirectory && info.st_size > 0) {
                m_found.size = static_cast<uint64_t>(info.st_size) > UINT32_MAX
                                   ? UINT32_MAX
                                   : static_cast<uint32_t>(info.st_size);
            }
        }
        return true;
    }
    return false;
}
