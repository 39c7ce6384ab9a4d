#pragma once
// The installed data folder: the language file and the books that come with the program,
// found from where the program itself lies, so that a copied or relocated installation works.

#include <string>

// The data folder that belongs to the program at programPath: <prefix>/bin/velmarch gives
// <prefix>/share/velmarch. Empty for an empty path.
std::string dataFolderOf(const std::string& programPath);

// The data folder of the running program; empty when its path cannot be read.
std::string installedDataFolder();

// The file of that name in the installed data folder when it can be read there, else empty.
std::string installedDataFile(const char* name);

// The folder for files kept per user: $XDG_CACHE_HOME/velmarch, else ~/.cache/velmarch;
// created when missing. Empty when there is none and none can be made.
std::string userCacheFolder();
