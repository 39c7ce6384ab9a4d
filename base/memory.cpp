// Linux tells the available memory in /proc/meminfo and a control group's limit and use
// in its own files; a container usually sees its own group as the root of the hierarchy.

#include "base/memory.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr uint64_t NO_LIMIT = UINT64_MAX;

// The first number of a file (a limit "max" or an unreadable file gives NO_LIMIT).
uint64_t numberInFile(const std::string& name) {
  std::ifstream in(name);
  uint64_t value = 0;
  if (!(in >> value)) return NO_LIMIT;
  return value;
}

// MemAvailable of /proc/meminfo, else the physical memory.
uint64_t systemAvailable() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    uint64_t kilobytes = 0;
    if (fields >> name >> kilobytes && name == "MemAvailable:") return kilobytes * 1024;
  }
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  return NO_LIMIT;
}

// What a group's limit leaves beside its use, reading the limit and use files in folder.
uint64_t groupRoom(const std::string& folder, const char* limitFile, const char* usageFile) {
  const uint64_t limit = numberInFile(folder + "/" + limitFile);
  if (limit == NO_LIMIT) return NO_LIMIT;
  const uint64_t usage = numberInFile(folder + "/" + usageFile);
  if (usage == NO_LIMIT) return limit;
  return usage < limit ? limit - usage : 0;
}

// The room of the process's memory control group (version 2, or version 1), looked up
// under the group's own path and at the root the process sees.
uint64_t controlGroupRoom() {
  std::ifstream in("/proc/self/cgroup");
  std::string line, unified, legacy;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) == 0) unified = line.substr(3);
    const size_t memory = line.find(":memory:");
    if (memory != std::string::npos) legacy = line.substr(memory + 8);
  }
  uint64_t room = NO_LIMIT;
  for (const std::string& folder : {"/sys/fs/cgroup" + unified, std::string("/sys/fs/cgroup")})
    room = std::min(room, groupRoom(folder, "memory.max", "memory.current"));
  for (const std::string& folder :
       {"/sys/fs/cgroup/memory" + legacy, std::string("/sys/fs/cgroup/memory")})
    room = std::min(room, groupRoom(folder, "memory.limit_in_bytes", "memory.usage_in_bytes"));
  return room;
}

}  // namespace

uint64_t memoryAvailable() {
  const uint64_t available = std::min(systemAvailable(), controlGroupRoom());
  return available == NO_LIMIT ? 0 : available;
}
