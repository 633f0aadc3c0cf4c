#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Builds resource archives in the STF format that ySTF reads:
//   24-byte header ("STF", then zeros), the 4-byte directory size D, the directory
//   (one record for the root, nesting every directory and file record in the order
//   they were added), then one data block per non-empty file, in record order:
//   a 0 byte, the offset of the file's own record, the size again, the bytes.
// All integers little-endian.
//
// Used by the stfpack tool and by the tests, which build their archive fixtures with it.
class ySTFWriter {
public:
    // Where a record and its data block landed in the last Build (offsets from the
    // start of the archive).
    struct Placement {
        uint32_t record = 0;  // the record's marker byte
        uint32_t data = 0;    // the data block (0 for directories and empty files)
        uint32_t size = 0;    // file size in bytes (0 for directories)
    };

    // rootName is the first component of every archive path ("data").
    explicit ySTFWriter(const std::string& rootName);
    ~ySTFWriter();
    ySTFWriter(const ySTFWriter&) = delete;
    ySTFWriter& operator=(const ySTFWriter&) = delete;

    // Adds a file at path below the root ("gfx/icon.bmp"; "\" and "/" separate alike),
    // creating the directories on the way. False (error set) for an empty component,
    // a name over 65535 bytes, a file over 4 GiB - 1, a path already taken, or a
    // component that is a file.
    bool AddFile(const std::string& path, const std::string& bytes, std::string* error = nullptr);
    // Adds an (empty) directory at path below the root; an existing one is fine.
    bool AddDir(const std::string& path, std::string* error = nullptr);
    // Adds everything below the disk folder dir (sorted by name, so the archive does not
    // depend on the order the disk lists them). Symbolic links are followed; a folder
    // that is already being packed further up is skipped; names holding "\" are
    // skipped (the file layer could not reach them), as is anything that is neither
    // a file nor a folder. Skips are noted in Warnings().
    bool AddTree(const std::string& dir, std::string* error = nullptr);

    // The archive bytes. False (error set) when an offset would pass 4 GiB.
    bool Build(std::string& out, std::string* error = nullptr);
    // Builds and writes the archive to a file (a failed write removes it).
    bool WriteTo(const std::string& file, std::string* error = nullptr);

    // Placement of path ("data/gfx/icon.bmp", "data" for the root; "/" separated, the
    // letter case as added) in the last Build; null when there is none.
    const Placement* Find(const std::string& path) const;

    // Notes collected while adding: skipped disk entries and sibling names that differ
    // only in letter case (the reader serves the first of them).
    const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    struct Node;

    Node* Walk(const std::string& path, bool makeLast, std::string* error, std::string& leaf);
    bool AddTreeBelow(const std::string& diskDir, const std::string& archiveDir,
                      std::vector<std::pair<uint64_t, uint64_t>>& chain, std::string* error);

    std::unique_ptr<Node> m_root;                  // the root directory
    std::map<std::string, Placement> m_layout;     // placements of the last Build
    std::vector<std::string> m_warnings;           // notes for the user
};
