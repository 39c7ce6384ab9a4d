#pragma once
// How much memory the machine can still give the process.

#include <cstdint>

// Bytes the process may still take without the system running short: the smaller of the
// memory the kernel counts as available (free, or freed on demand without swapping) and
// what the process's control group still allows. 0 when neither can be read.
uint64_t memoryAvailable();
