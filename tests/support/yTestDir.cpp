#include "yTestDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

yTestDir::yTestDir(bool enter) {
    std::string tmpl = (fs::temp_directory_path() / "pgtest-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
    if (enter && !path_.empty()) {
        previous_ = fs::current_path().string();
        if (chdir(path_.c_str()) != 0) previous_.clear();
    }
}

yTestDir::~yTestDir() {
    if (!previous_.empty()) {
        if (chdir(previous_.c_str()) != 0) std::perror("yTestDir: chdir back");
    }
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string yTestDir::File(const std::string& relative) const { return path_ + "/" + relative; }

bool yTestDir::Write(const std::string& relative, const std::string& bytes) const {
    fs::path p = File(relative);
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool yTestDir::MakeDir(const std::string& relative) const {
    std::error_code ec;
    fs::create_directories(File(relative), ec);
    return !ec;
}

bool yTestDir::Link(const std::string& relative, const std::string& target) const {
    fs::path p = File(relative);
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    fs::create_directory_symlink(target, p, ec);
    return !ec;
}
