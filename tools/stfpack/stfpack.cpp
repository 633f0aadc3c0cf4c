// stfpack: packs a folder tree into a resource archive.
//
//   stfpack <directory> <output file>
//
// The archive's root is named after the folder ("data" for "data" or "./data/"), so
// that "stfpack data resource.dat", run from the folder that holds data/, makes the
// resource.dat the program reads its data paths from.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "ySTFWriter.h"

namespace fs = std::filesystem;

namespace {

// The name of the folder itself: the last component, with "." and ".." resolved.
std::string RootName(const std::string& dir) {
    std::string trimmed = dir;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    std::string name = fs::path(trimmed).filename().string();
    if (name.empty() || name == "." || name == "..") {
        std::error_code ec;
        fs::path real = fs::canonical(trimmed, ec);
        name = ec ? std::string() : real.filename().string();
    }
    return name;
}

// Whether path lies inside folder (both may not exist yet).
bool IsInside(const std::string& path, const std::string& folder) {
    std::error_code ec;
    fs::path file = fs::weakly_canonical(path, ec);
    if (ec) return false;
    fs::path dir = fs::canonical(folder, ec);
    if (ec) return false;
    auto [d, f] = std::mismatch(dir.begin(), dir.end(), file.begin(), file.end());
    return d == dir.end();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stfpack <directory> <output file>\n");
        return 2;
    }
    std::string dir = argv[1];
    std::string output = argv[2];

    std::string root = RootName(dir);
    if (root.empty()) {
        std::fprintf(stderr, "stfpack: cannot name the archive root after '%s'\n", dir.c_str());
        return 1;
    }
    if (IsInside(output, dir)) {
        std::fprintf(stderr, "stfpack: the output '%s' lies inside '%s'\n", output.c_str(), dir.c_str());
        return 1;
    }

    ySTFWriter writer(root);
    std::string error;
    bool ok = writer.AddTree(dir, &error);
    for (const std::string& warning : writer.Warnings()) {
        std::fprintf(stderr, "stfpack: warning: %s\n", warning.c_str());
    }
    if (!ok || !writer.WriteTo(output, &error)) {
        std::fprintf(stderr, "stfpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
