// Fuzzes the archive reader: the directory parser straight from memory, then the whole
// load from a file (header checks, parse, disk merge) followed by opening and reading
// every entry of the tree, through the archive and through the file layer.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/yFile.h"
#include "resources/ySTF.h"
#include "yFuzzPaths.h"

namespace {

std::string g_folder;                    // private working folder of the fuzzer
const char* const kArchive = "fuzz.stf";  // the input, as a file in that folder

void RemoveFolder() {
    std::remove(kArchive);
    if (!g_folder.empty() && chdir("/") == 0) rmdir(g_folder.c_str());
}

// Visits every node iteratively; for each file entry calls visit with its path.
template <typename Visit>
void WalkTree(ySTFDir* root, Visit visit) {
    std::vector<std::pair<ySTFDir*, std::string>> pending{{root, root->name.CStr() ? root->name.CStr() : ""}};
    while (!pending.empty()) {
        auto [node, path] = pending.back();
        pending.pop_back();
        yArrayIter iter;
        for (void* p = node->files.IterFirst(iter); p; p = node->files.IterNext(iter)) {
            const ySTFEntry* entry = static_cast<const ySTFEntry*>(p);
            visit(path + "/" + (entry->name.CStr() ? entry->name.CStr() : ""));
        }
        for (void* p = node->subdirs.IterFirst(iter); p; p = node->subdirs.IterNext(iter)) {
            ySTFDir* sub = static_cast<ySTFDir*>(p);
            pending.push_back({sub, path + "\\" + (sub->name.CStr() ? sub->name.CStr() : "")});
        }
    }
}

// Opens and reads one entry every way the system does.
void ReadEntry(ySTF& stf, const std::string& path) {
    yString text(path.c_str());
    uint8_t buffer[64];
    uint32_t size = 0;

    int32_t handle = stf.OpenEntry(text, YF_READ | YF_PREFER_ARCHIVE);
    if (handle != -1) {
        int32_t second = stf.OpenEntry(text, YF_READ | YF_PREFER_ARCHIVE);
        stf.ReadEntry(handle, buffer, sizeof buffer);
        uint32_t entrySize = stf.EntrySize(handle);
        if (entrySize > 0) stf.SeekEntry(handle, entrySize - 1);
        stf.SeekEntry(handle, entrySize);
        stf.ReadEntry(handle, buffer, sizeof buffer);
        stf.ReadAllEntry(handle, size, true);
        delete[] stf.ReadAllEntry(handle, size, false);
        stf.CloseEntry(handle);
        stf.ReadAllEntry(second, size, true);
        stf.CloseEntry(second);
    }

    yFile file(text, YF_READ);
    if (file.IsOpen()) {
        file.Read(buffer, sizeof buffer);
        file.ReadAll(size, true);
        delete[] file.ReadAll(size, false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Work in an empty folder of its own, so that the disk merge finds nothing but the
    // input file and nothing outside is read or written; the corpus folders named on
    // the command line are taken from where the fuzzer was started.
    yFuzzResolvePaths(argc, argv);
    char folder[] = "/tmp/stf-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) abort();
    g_folder = folder;
    atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20) return 0;

    // 1. The directory parser over the input itself, from memory.
    ySTFDir* root = new ySTFDir;
    ySTF::ParseDirectory(data, static_cast<uint32_t>(size), root);
    size_t names = 0;
    WalkTree(root, [&](const std::string&) { names++; });
    ySTF::FreeTree(root);

    // 2. The input as an archive file: load, then open and read every entry.
    FILE* out = std::fopen(kArchive, "wb");
    if (!out) abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size) abort();
    std::fclose(out);

    ySTF stf;
    stf.Load(kArchive, 0);
    ySTF::SetInstance(&stf);
    if (stf.Root()) {
        std::vector<std::string> paths;
        WalkTree(stf.Root(), [&](const std::string& path) {
            if (paths.size() < 512) paths.push_back(path);
        });
        for (const std::string& path : paths) ReadEntry(stf, path);
        stf.FindDir(stf.Root()->name.CStr());
    }
    ySTF::SetInstance(nullptr);
    return 0;
}
