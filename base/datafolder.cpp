#include "base/datafolder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/settings.h"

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

void useInstalledTextBook() {
  if (readable(textBookName) || readable("velmarch.book")) return;
  const std::string folder = installedDataFolder();
  if (folder.empty()) return;
  const std::string installed = folder + "/velmarch.book";
  if (readable(installed)) textBookName = installed;
}
