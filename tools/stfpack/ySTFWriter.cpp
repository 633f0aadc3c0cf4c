/*
 * Builds a resource archive in memory from a tree of named nodes and writes it out as one file.
 * AddDir, AddFile and AddTree grow the tree under the root, and go through Walk, which finds or
 * creates the directories of a path. Build then turns the tree into bytes in two passes, the first
 * fixing offsets and the second emitting records and data blocks in the same order. WriteTo calls
 * Build itself, while Find answers from the layout the latest Build left behind, so it has to come
 * after one of them.
 */
#include "ySTFWriter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// One directory or file of the archive being built.
struct ySTFWriter::Node {
    std::string name;                            // name bytes of the record
    bool isDir = false;                          // directory record (else file record)
    std::string bytes;                           // file contents (files only)
    // Exact names are unique among siblings. Each node has its own allocation, so a Node pointer
    // stays valid when this vector grows.
    std::vector<std::unique_ptr<Node>> children; // entries in the order they were added
};

namespace {

constexpr uint32_t kDirStart = 28;       // header (24) plus the directory size field
constexpr uint32_t kBlockHeadSize = 9;   // data block: byte, back-reference, size
constexpr uint8_t kMarker = 255;
// The largest length the record's two-byte name length field can hold.
constexpr size_t kMaxName = 0xFFFF;

// Callers may pass a null error when they want only the result.
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Letter-case folding of archive names: "a"-"z" and the code page 437 umlauts.
std::string Fold(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        // Unsigned, because the umlaut codes lie above 127 and would compare as negative numbers
        // where char is signed.
        unsigned char b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
        else if (b == 132) b = 142;
        else if (b == 148) b = 153;
        else if (b == 129) b = 154;
        c = static_cast<char>(b);
    }
    return folded;
}

// Both slashes separate. Empty components are kept, so "a//b" gives "a", "", "b" and an empty path
// gives one empty part; Walk relies on this to refuse such paths and on the result having at least
// one element.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Low byte first: 0x1234 is written as 34 12. Higher bits are dropped, so the name lengths passed
// here must already be within kMaxName.
void PutU16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Size of one record, without the records nested in it: marker, name length, name,
// type, then the entry count (directories) or the size and, with bytes, the offset.
uint64_t RecordSize(size_t nameSize, bool isDir, uint64_t fileSize) {
    // A file "a.txt" of 10 bytes takes 1+2+5+1+4+4 = 17 bytes, and 13 when it is empty. The sum
    // must match what pass 2 of Build writes for the record, or every later offset is wrong.
    uint64_t size = 1 + 2 + static_cast<uint64_t>(nameSize) + 1 + 4;
    if (!isDir && fileSize > 0) size += 4;
    return size;
}

}  // namespace

ySTFWriter::ySTFWriter(const std::string& rootName) : m_root(new Node) {
    m_root->name = rootName;
    m_root->isDir = true;
}

// Defined here rather than in the class, since destroying the owned nodes needs the complete Node
// type.
ySTFWriter::~ySTFWriter() = default;

// Returns the directory reached, still owned by the tree, or null with error set. A failure leaves
// the tree unchanged: names are checked first, and a directory created on the way is empty, so no
// file can block the path below it.
ySTFWriter::Node* ySTFWriter::Walk(const std::string& path, bool makeLast, std::string* error,
                                   std::string& leaf) {
    // Every component must be a usable name.
    std::vector<std::string> parts = SplitPath(path);
    for (const std::string& part : parts) {
        if (part.empty()) {
            SetError(error, "empty name in '" + path + "'");
            return nullptr;
        }
        if (part.size() > kMaxName) {
            SetError(error, "name longer than 65535 bytes in '" + path + "'");
            return nullptr;
        }
    }

    // Walk down, creating directories on the way; the last component stays for the
    // caller unless makeLast asks for it as a directory too.
    Node* node = m_root.get();
    // For "a/b/c.txt" without makeLast this is 2: "a" and "b" are walked and "c.txt" goes back in
    // leaf.
    size_t dirs = makeLast ? parts.size() : parts.size() - 1;
    for (size_t i = 0; i < dirs; i++) {
        Node* next = nullptr;
        for (auto& child : node->children) {
            // The match is exact, so "Data" and "data" become two directories; the case-folded
            // comparison below only adds a warning.
            if (child->name == parts[i]) next = child.get();
        }
        if (next && !next->isDir) {
            SetError(error, "'" + parts[i] + "' in '" + path + "' is a file");
            return nullptr;
        }
        if (!next) {
            for (auto& child : node->children) {
                if (Fold(child->name) == Fold(parts[i])) {
                    m_warnings.push_back("'" + parts[i] + "' and '" + child->name +
                                         "' differ only in letter case; the archive serves the first");
                }
            }
            node->children.emplace_back(new Node);
            next = node->children.back().get();
            next->name = parts[i];
            next->isDir = true;
        }
        node = next;
    }
    leaf = makeLast ? std::string() : parts.back();
    return node;
}

// Adding a directory that already exists succeeds and changes nothing.
bool ySTFWriter::AddDir(const std::string& path, std::string* error) {
    std::string leaf;
    return Walk(path, true, error, leaf) != nullptr;
}

bool ySTFWriter::AddFile(const std::string& path, const std::string& bytes, std::string* error) {
    // The record and the data block both store the size in 32 bits.
    if (bytes.size() > UINT32_MAX) {
        SetError(error, "'" + path + "' is larger than 4 GiB - 1");
        return false;
    }
    std::string leaf;
    Node* dir = Walk(path, false, error, leaf);
    if (!dir) return false;
    for (auto& child : dir->children) {
        // Files and directories share one set of names, so a directory called like the new file is
        // refused here too.
        if (child->name == leaf) {
            SetError(error, "'" + path + "' was added twice");
            return false;
        }
        if (Fold(child->name) == Fold(leaf)) {
            m_warnings.push_back("'" + leaf + "' and '" + child->name +
                                 "' differ only in letter case; the archive serves the first");
        }
    }
    dir->children.emplace_back(new Node);
    Node* file = dir->children.back().get();
    file->name = leaf;
    file->bytes = bytes;
    return true;
}

bool ySTFWriter::AddTree(const std::string& dir, std::string* error) {
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        SetError(error, "'" + dir + "' is not a folder");
        return false;
    }
    // Device and inode identify a folder whatever path or link led to it. The chain starts with
    // the top folder, so a link back to that one is caught as well.
    std::vector<std::pair<uint64_t, uint64_t>> chain{{info.st_dev, info.st_ino}};
    return AddTreeBelow(dir, "", chain, error);
}

bool ySTFWriter::AddTreeBelow(const std::string& diskDir, const std::string& archiveDir,
                              std::vector<std::pair<uint64_t, uint64_t>>& chain,
                              std::string* error) {
    // The folder's names, sorted, so that the archive is the same on every machine.
    DIR* listing = opendir(diskDir.c_str());
    if (!listing) {
        SetError(error, "cannot list '" + diskDir + "': " + std::strerror(errno));
        return false;
    }
    std::vector<std::string> names;
    while (struct dirent* match = readdir(listing)) {
        if (std::strcmp(match->d_name, ".") != 0 && std::strcmp(match->d_name, "..") != 0) {
            names.push_back(match->d_name);
        }
    }
    closedir(listing);
    // Byte order puts "Zed" before "alpha". It also settles which of two names differing only in
    // case is added first.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        std::string diskPath = diskDir + "/" + name;
        std::string archivePath = archiveDir.empty() ? name : archiveDir + "/" + name;
        // SplitPath would cut such a name into two components.
        if (name.find('\\') != std::string::npos) {
            m_warnings.push_back("skipped '" + diskPath + "': the name holds \"\\\"");
            continue;
        }
        struct stat info;
        // stat follows links, so a linked file or folder is packed as its target, and a dangling
        // link ends up here as a warning instead of stopping the run.
        if (stat(diskPath.c_str(), &info) != 0) {
            m_warnings.push_back("skipped '" + diskPath + "': " + std::strerror(errno));
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // A link back to a folder on the way down would never end.
            std::pair<uint64_t, uint64_t> id{info.st_dev, info.st_ino};
            if (std::find(chain.begin(), chain.end(), id) != chain.end()) {
                m_warnings.push_back("skipped '" + diskPath + "': it leads back to a folder above it");
                continue;
            }
            if (!AddDir(archivePath, error)) return false;
            chain.push_back(id);
            bool ok = AddTreeBelow(diskPath, archivePath, chain, error);
            // The chain holds just the folders on the current way down. Without this pop, a folder
            // reached twice through sibling links would be mistaken for a loop.
            chain.pop_back();
            if (!ok) return false;
        } else if (S_ISREG(info.st_mode)) {
            std::ifstream in(diskPath, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            // Copying through rdbuf leaves the state of the input stream alone, so this catches a
            // file that did not open. A read that stops early shows in the size comparison below.
            if (!in.good() && !in.eof()) {
                SetError(error, "cannot read '" + diskPath + "'");
                return false;
            }
            std::string contents = bytes.str();
            if (contents.size() != static_cast<uint64_t>(info.st_size)) {
                SetError(error, "cannot read '" + diskPath + "' completely");
                return false;
            }
            if (!AddFile(archivePath, contents, error)) return false;
        } else {
            m_warnings.push_back("skipped '" + diskPath + "': neither a file nor a folder");
        }
    }
    return true;
}

bool ySTFWriter::Build(std::string& out, std::string* error) {
    // Pointers handed out by Find end here. The tree itself is only read, so Build can run again
    // after more entries are added.
    m_layout.clear();
    out.clear();

    // Pass 1: place every record, then every data block after the directory. Records
    // are visited depth-first in order, with their archive paths.
    struct Item {
        const Node* node;   // the record's node
        std::string path;   // its archive path, "/" separated
        uint64_t record;    // offset of its marker byte
    };
    std::vector<Item> order;
    uint64_t dirSize = 0;
    std::vector<std::pair<const Node*, std::string>> pending{{m_root.get(), m_root->name}};
    while (!pending.empty()) {
        auto [node, path] = pending.back();
        pending.pop_back();
        // Walk has checked the other names; the root's name comes straight from the constructor
        // and is first checked here.
        if (node->name.size() > kMaxName) {
            SetError(error, "name longer than 65535 bytes: '" + path + "'");
            return false;
        }
        if (node->children.size() > UINT32_MAX) {
            SetError(error, "too many entries in '" + path + "'");
            return false;
        }
        // Offsets are summed in 64 bits, so passing 4 GiB is noticed below instead of wrapping
        // round.
        order.push_back({node, path, kDirStart + dirSize});
        dirSize += RecordSize(node->name.size(), node->isDir, node->bytes.size());
        // Pushed last to first, so the stack yields the first child next. A directory record
        // stores only its entry count, so its entries must follow it directly in this order.
        for (size_t i = node->children.size(); i-- > 0;) {
            pending.push_back({node->children[i].get(), path + "/" + node->children[i]->name});
        }
    }
    // With root "data" holding "a.txt" of 10 bytes, the records sit at 28 and 40, dirSize is 12+17
    // = 29, and the first block starts at 57.
    uint64_t end = kDirStart + dirSize;
    for (const Item& item : order) {
        Placement placement;
        placement.record = static_cast<uint32_t>(item.record);
        if (!item.node->isDir) {
            placement.size = static_cast<uint32_t>(item.node->bytes.size());
            if (placement.size > 0) {
                if (end > UINT32_MAX) {
                    SetError(error, "the archive would pass 4 GiB");
                    return false;
                }
                // The offset of the block's head, not of the contents, which begin kBlockHeadSize
                // bytes later: 66 for a block at 57.
                placement.data = static_cast<uint32_t>(end);
                end += kBlockHeadSize + placement.size;
            }
        }
        if (item.record > UINT32_MAX) {
            SetError(error, "the archive would pass 4 GiB");
            return false;
        }
        // Keys begin with the root's name: a file added as "a.txt" under root "data" is found as
        // "data/a.txt".
        m_layout[item.path] = placement;
    }

    // Pass 2: header, directory size, records, data blocks.
    out.reserve(static_cast<size_t>(end));
    out.append("STF");
    // 3+21 bytes make the 24-byte header; the size field after it brings the first record to
    // kDirStart.
    out.append(21, '\0');
    PutU32(out, static_cast<uint32_t>(dirSize));
    for (const Item& item : order) {
        const Node* node = item.node;
        out += static_cast<char>(kMarker);
        PutU16(out, static_cast<uint32_t>(node->name.size()));
        out += node->name;
        out += static_cast<char>(node->isDir ? 1 : 0);
        if (node->isDir) {
            PutU32(out, static_cast<uint32_t>(node->children.size()));
        } else {
            PutU32(out, static_cast<uint32_t>(node->bytes.size()));
            if (!node->bytes.empty()) PutU32(out, m_layout[item.path].data);
        }
    }
    // Blocks must come in the order pass 1 placed them, skipping directories and empty files just
    // as it did, or the offsets already written would miss them.
    for (const Item& item : order) {
        const Node* node = item.node;
        if (node->isDir || node->bytes.empty()) continue;
        out += '\0';
        // The back-reference to the file's record; with the leading byte and the size it makes up
        // the 9 bytes of kBlockHeadSize.
        PutU32(out, static_cast<uint32_t>(item.record));
        PutU32(out, static_cast<uint32_t>(node->bytes.size()));
        out += node->bytes;
    }
    return true;
}

bool ySTFWriter::WriteTo(const std::string& file, std::string* error) {
    std::string bytes;
    // Building comes before opening, so a failed build leaves an existing output file untouched.
    if (!Build(bytes, error)) return false;
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        SetError(error, "cannot create '" + file + "': " + std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose flushes what is still buffered, so a full disk may show only now.
    if (std::fclose(out) != 0) written = false;
    if (!written) {
        // A partly written archive is not left behind.
        std::remove(file.c_str());
        SetError(error, "cannot write '" + file + "'");
        return false;
    }
    return true;
}

// Null for an unknown path. The lookup is exact, in letter case too, and expects "/" between
// components.
const ySTFWriter::Placement* ySTFWriter::Find(const std::string& path) const {
    auto it = m_layout.find(path);
    return it == m_layout.end() ? nullptr : &it->second;
}
