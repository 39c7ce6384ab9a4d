#pragma once
// The installed data folder: the language file and the text book that come with the program,
// found from where the program itself lies, so that a copied or relocated installation works.

#include <string>

// The data folder that belongs to the program at programPath: <prefix>/bin/velmarch gives
// <prefix>/share/velmarch. Empty for an empty path.
std::string dataFolderOf(const std::string& programPath);

// The data folder of the running program; empty when its path cannot be read.
std::string installedDataFolder();

// Without a readable text book named by -b or in the working directory, the installed text
// book (when there is one) becomes the text book to merge.
void useInstalledTextBook();
