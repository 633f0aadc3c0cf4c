#include "resources/yDataFolders.h"

#include <cstdlib>
#include <utility>

namespace {

// The active folders of the file layer; not owned.
yDataFolders* s_activeFolders = nullptr;

const char kDataFolder[] = "data/";
const char kProgramFolder[] = "pitchgauge";

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// folder/name, without a doubled separator.
std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

yDataFolders::yDataFolders(std::vector<std::string> folders) : m_folders(std::move(folders)) {}

yDataFolders yDataFolders::Standard() {
    std::vector<std::string> folders;

    // The user's own folder. A relative XDG_CONFIG_HOME does not count, as the XDG
    // base directory rules say.
    const std::string config = Env("XDG_CONFIG_HOME");
    const std::string home = Env("HOME");
    if (!config.empty() && config[0] == '/')
        folders.push_back(Join(config, kProgramFolder));
    else if (!home.empty())
        folders.push_back(Join(Join(home, ".config"), kProgramFolder));

    // The installed data: the environment names a staged or moved install.
    const std::string staged = Env("PITCHGAUGE_DATADIR");
    const std::string installed = staged.empty() ? InstalledFolder() : staged;
    if (!installed.empty()) folders.push_back(installed);
    return yDataFolders(std::move(folders));
}

std::string yDataFolders::InstalledFolder() {
#ifdef PG_INSTALLED_DATADIR
    return PG_INSTALLED_DATADIR;
#else
    return "";
#endif
}

bool yDataFolders::BelowData(const char* path, std::string& rest) {
    rest.clear();
    if (!path) return false;
    std::string disk(path);
    for (char& c : disk) {
        if (c == '\\') c = '/';
    }
    const size_t prefix = sizeof kDataFolder - 1;
    if (disk.compare(0, prefix, kDataFolder) != 0) return false;

    // What follows "data/", without doubled separators at its start; every component
    // must stay below the folder.
    size_t start = disk.find_first_not_of('/', prefix);
    if (start == std::string::npos) return false;
    for (size_t at = start; at <= disk.size();) {
        size_t end = disk.find('/', at);
        if (end == std::string::npos) end = disk.size();
        if (disk.compare(at, end - at, "..") == 0) return false;
        at = end + 1;
    }
    rest = disk.substr(start);
    return true;
}

yDataFolders* yDataFolders::Instance() { return s_activeFolders; }

void yDataFolders::SetInstance(yDataFolders* folders) { s_activeFolders = folders; }
