#pragma once

#include <string>

// A fresh temporary folder for one test, removed with everything in it at the end.
// With enter = true the process's current directory moves into it for the test's
// lifetime (the system resolves "data\..." relative to the current directory).
class yTestDir {
public:
    explicit yTestDir(bool enter = false);
    ~yTestDir();
    yTestDir(const yTestDir&) = delete;
    yTestDir& operator=(const yTestDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of a file below the folder ("data/settings.txt" gives <folder>/data/settings.txt).
    std::string File(const std::string& relative) const;
    // Writes bytes to a file below the folder, creating its parent folders.
    bool Write(const std::string& relative, const std::string& bytes) const;
    // Creates a folder below the folder, with its parents.
    bool MakeDir(const std::string& relative) const;
    // Makes a symbolic link below the folder that points at target (taken as it
    // stands: relative targets resolve from the link's own folder), creating its
    // parent folders.
    bool Link(const std::string& relative, const std::string& target) const;

private:
    std::string m_path;
    std::string m_previous;  // current directory before entering, "" when not entered
};
