#include "base/datafolder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>


// The way from the folder of the program to its data folder, as the build installs them.
#ifndef VELMARCH_DATA_FROM_PROGRAM
#define VELMARCH_DATA_FROM_PROGRAM "../share/velmarch"
#endif

namespace {

bool readable(const std::string& name) {
  if (name.empty()) return false;
  FILE* file = std::fopen(name.c_str(), "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

std::string dataFolderOf(const std::string& programPath) {
  if (programPath.empty()) return {};
  const std::filesystem::path program(programPath);
  return (program.parent_path() / VELMARCH_DATA_FROM_PROGRAM).lexically_normal().string();
}

std::string installedDataFolder() {
  // The kernel's link names the program file itself, with every symbolic link resolved.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : dataFolderOf(program.string());
}

std::string installedDataFile(const char* name) {
  const std::string folder = installedDataFolder();
  if (folder.empty()) return {};
  const std::string file = folder + "/" + name;
  return readable(file) ? file : std::string();
}

std::string userCacheFolder() {
  std::filesystem::path base;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  // Only an absolute place counts: a relative one would put the files in the working folder.
  if (cache != nullptr && cache[0] == '/')
    base = cache;
  else if (home != nullptr && home[0] == '/')
    base = std::filesystem::path(home) / ".cache";
  else
    return {};
  const std::filesystem::path folder = base / "velmarch";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error) || access(folder.c_str(), W_OK) != 0) return {};
  return folder.string();
}
