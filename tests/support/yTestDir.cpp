/*
 * Makes a uniquely named folder under the system's temporary directory, can move the process into
 * it, and places files, folders and links below it by joining paths.
 */
#include "yTestDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

yTestDir::yTestDir(bool enter) {
    std::string tmpl = (fs::temp_directory_path() / "pgtest-XXXXXX").string();
    if (mkdtemp(tmpl.data())) m_path = tmpl;
    if (enter && !m_path.empty()) {
        m_previous = fs::current_path().string();
        // A non-empty m_previous tells the destructor to go back, so a failed move clears it.
        if (chdir(m_path.c_str()) != 0) m_previous.clear();
    }
}

yTestDir::~yTestDir() {
    // Leaving comes first, so that the process does not stand in a folder being deleted.
    if (!m_previous.empty()) {
        if (chdir(m_previous.c_str()) != 0) std::perror("yTestDir: chdir back");
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
}

std::string yTestDir::File(const std::string& relative) const { return m_path + "/" + relative; }

bool yTestDir::Write(const std::string& relative, const std::string& bytes) const {
    fs::path p = File(relative);
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed, so this one result covers opening too.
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
