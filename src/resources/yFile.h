#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/yString.h"

// Open flags of yFile (a bit set, passed as an integer).
enum : int {
    YF_READ = 1,             // open for reading; disk files are opened with mode "rb"
    YF_DISK_ONLY = 32,       // do not consult the active archive
    YF_PREFER_ARCHIVE = 64,  // use the archive's entry even when a disk copy exists
};

// One match of a disk directory search (yFile::FindFirst / FindNext).
struct yFileInfo {
    yString name;             // the entry's name as found, without its directory
    bool isDirectory = false; // the entry is a directory
    uint32_t size = 0;        // size in bytes (0 for directories; saturates at 4 GiB - 1)
};

struct yFileSearch;  // open disk directory search (defined in yFile.cpp)
class ySTF;

// The one way to read a data file. A yFile opens a path either as an entry of the
// active resource archive (ySTF::Instance()) or, failing that, from disk, and offers
// the same reading operations for both; the caller never learns which source served it.
//
// Paths accept "\" and "/" alike; "\" becomes "/" before the disk is touched. Disk
// names are case-sensitive, archive names are not. A path below "data" that neither
// the archive nor the disk under the current folder serves is looked up last in the
// active data folders (yDataFolders: the user's own, then the installed data); the
// file's Path() stays the caller's path whichever folder served it.
//
// Buffers returned by ReadAll with keep = false belong to the caller and are freed
// with delete[]. With keep = true they belong to the file object (or to the archive)
// and stay valid until Close.
//
// Failures are reported by the result alone (false, null, 0). Only a disk name that
// is there but is not a regular file is logged (see OpenRegularFile).
// Main thread only, but for OpenRegularFile, which any thread may call.
class yFile {
public:
    yFile();
    yFile(const yString& path, int flags);
    yFile(const char* path, int flags);
    ~yFile();  // Close, then FindClose

    yFile(const yFile&) = delete;
    yFile& operator=(const yFile&) = delete;

    // Closes whatever was open, then opens path: first as an archive entry (an archive
    // is active and YF_DISK_ONLY is not set), else from disk when YF_READ is set.
    // An entry the archive leaves to its disk copy is still served from the archive
    // when that disk copy does not open under this spelling (disk names are
    // case-sensitive, archive names are not). Failing all that, with YF_READ, a data
    // path comes from the first active data folder that holds it. A null or empty
    // path, or a disk path that names anything but a regular file (a directory, a
    // FIFO, a device) gives false; a failed open leaves the file closed.
    bool Open(const yString& path, int flags);
    bool Open(const char* path, int flags);

    // Closes the stream or the archive entry and frees the kept buffer. Harmless when
    // nothing is open.
    void Close();

    bool IsOpen() const { return m_entry != -1 || m_stream != nullptr; }

    // Path of the open file; empty while nothing is open.
    const yString& Path() const { return m_path; }

    // Absolute position from the start. Archive entries refuse a position at or past
    // their size; disk files accept any position the C runtime accepts. False when
    // not open.
    bool Seek(uint32_t position);

    // Reads up to n bytes into buffer; returns the count read (0 when not open or
    // buffer is null).
    uint32_t Read(void* buffer, uint32_t n);

    // The whole file. size is set to its length (0 on failure). Null when not open,
    // for an empty file, or when the file cannot be read. keep = true: the buffer
    // stays owned by the file (a second call returns the same buffer without reading
    // again). keep = false: a new buffer the caller frees with delete[]; the read
    // position of the file is left where it was.
    uint8_t* ReadAll(uint32_t& size, bool keep);

    // Size in bytes of the open file (archive entry or disk file); 0 when not open.
    uint32_t Size() const;

    // True when the active archive serves path (see ySTF::ExistsEntry) and YF_DISK_ONLY
    // is not set, otherwise when the disk file can be opened for reading (directories
    // do not count), or when Open would fall back to the archive or to a data folder
    // as described there.
    static bool Exists(const yString& path, int flags);
    static bool Exists(const char* path, int flags);

    // The one way a disk file is opened by name for reading. Opens path (already in its
    // disk form) without blocking, so that a FIFO or a device never holds the caller up,
    // and keeps it only when what was opened is a regular file; anything else (a FIFO, a
    // device, a socket, a directory) is closed again and refused with a log line naming
    // the caller's operation. A name that is not there, or cannot be opened, gives -1
    // without a log line (callers log what that means to them). The descriptor returned
    // blocks again as usual, is close-on-exec, and belongs to the caller.
    static int OpenRegularFile(const char* path, const char* operation);
    // Reads fd to its end, but at most limit + 1 bytes, into *text (so a text longer
    // than limit shows as one byte too many), and closes fd. False when a read fails;
    // *text then holds what came before it.
    static bool ReadAtMost(int fd, size_t limit, std::string* text);

    // True when path names a directory that could be entered (the current directory
    // is not changed). A null or empty path gives false.
    static bool IsDirectory(const yString& path);
    static bool IsDirectory(const char* path);

    // Which disk object path names, links followed: its device and inode. Two paths
    // name the same file or folder exactly when both agree. False when nothing is there.
    static bool DiskIdentity(const char* path, uint64_t& device, uint64_t& inode);

    // Ends any search in progress and starts a disk search over pattern, a directory
    // followed by a name pattern ("data\*.*"; "*.*" and "*" match every name, other
    // patterns use shell wildcards). Returns the first match, or null when nothing
    // matches (no search is left open then). "." and ".." are reported like any name.
    // The record stays owned by the file and is overwritten by FindNext.
    const yFileInfo* FindFirst(const char* pattern);
    // The next match, or null at the end (the search is then closed) or when no search
    // is open.
    const yFileInfo* FindNext();
    // Ends the search, if any.
    void FindClose();

private:
    // Keeps an entry the archive opened for path; closes it again when the path
    // cannot be stored.
    bool AdoptEntry(ySTF* archive, int32_t handle, const yString& path);
    // Keeps a descriptor that OpenRegularFile gave as the disk stream; false for -1.
    bool AdoptDisk(int fd);
    bool FillNext();

    yString m_path;                         // path of the open file; empty when closed
    FILE* m_stream = nullptr;               // the disk file, or null
    int32_t m_entry = -1;                   // open archive entry handle, -1 when none
    ySTF* m_entryArchive = nullptr;         // the archive that handed out m_entry
    std::unique_ptr<uint8_t[]> m_kept;      // whole-file buffer kept by ReadAll (disk only)
    uint32_t m_keptSize = 0;                // its size in bytes
    yFileInfo m_found;                      // record filled by FindFirst / FindNext
    std::unique_ptr<yFileSearch> m_search;  // open disk directory search, or null
};
