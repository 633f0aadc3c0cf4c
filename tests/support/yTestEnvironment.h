#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Puts the named environment variables back as they were (set to their old value, or
// unset) when it goes, so that a test may change them freely.
class yTestEnvironment {
public:
    explicit yTestEnvironment(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* v = std::getenv(name);
            m_saved.push_back({name, v ? std::make_pair(true, std::string(v)) : std::make_pair(false, std::string())});
        }
    }
    ~yTestEnvironment() {
        for (const auto& e : m_saved) {
            if (e.second.first)
                setenv(e.first.c_str(), e.second.second.c_str(), 1);
            else
                unsetenv(e.first.c_str());
        }
    }
    yTestEnvironment(const yTestEnvironment&) = delete;
    yTestEnvironment& operator=(const yTestEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;  // name, (was set, value)
};
