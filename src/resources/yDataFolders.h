#pragma once

#include <string>
#include <vector>

// The folders that stand in for the current folder's "data" folder when a data file is
// not found where the program has always looked: the active archive and the disk below
// the current folder. yFile consults them last, for reading and for Exists.
//
// A relative path whose first component is "data" ("data\settings.txt",
// "data/gfx/icon.bmp") is looked up below each folder in turn with that component taken
// off: "data\settings.txt" is "<folder>/settings.txt", "data/gfx/icon.bmp" is
// "<folder>/gfx/icon.bmp". The first folder that holds it as a regular file serves it.
// No other path is ever looked up there: absolute paths, paths outside "data"
// ("resource.dat", "8.avi") and paths with a ".." component stay as they are.
//
// The standard folders, in order:
//   1. the user's own: $XDG_CONFIG_HOME/pitchgauge when XDG_CONFIG_HOME is absolute,
//      else $HOME/.config/pitchgauge (none without HOME);
//   2. the installed data: $PITCHGAUGE_DATADIR when it is set and not empty, else the
//      folder the program was built to be installed with (<datadir>/pitchgauge).
//
// The framework makes the standard folders active at start-up and withdraws them at
// shutdown; while none are active only the current folder counts. Main thread only,
// as the rest of the file layer.
class yDataFolders {
public:
    yDataFolders() = default;  // no folders
    explicit yDataFolders(std::vector<std::string> folders);

    // The standard folders, read from the environment now.
    static yDataFolders Standard();
    // The installed data folder compiled into the program; empty when none was.
    static std::string InstalledFolder();

    const std::vector<std::string>& Folders() const { return m_folders; }

    // The part of path below its "data" folder in disk form ("gfx/icon.bmp" for
    // "data\gfx\icon.bmp"). False for a path the folders do not serve (see above).
    static bool BelowData(const char* path, std::string& rest);

    // The active folders (null while none). The framework creates and owns them.
    static yDataFolders* Instance();
    static void SetInstance(yDataFolders* folders);

private:
    std::vector<std::string> m_folders;  // in the order they are consulted
};
