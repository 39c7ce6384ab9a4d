/*
 * Both ways out of the process ignore SIGTERM first, so a second one cannot cut the exit short;
 * the interrupt handler only sets flags.
 */
#include "shell/signals.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "base/settings.h"

namespace {

void ignoreTermination() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

void exitProgram() {
  ignoreTermination();
  std::exit(0);
}

void onInterrupt(int) {
  settings.computerPlaysBoth = 0;
  if (!settings.searchStopped) settings.searchInterrupted = 1;
}

void onTerminate(int) {
  // Only async-signal-safe calls here: the signal may cut into anything.
  ignoreTermination();
  // Unlike std::exit, _exit runs no atexit handlers and flushes no stdio buffers.
  _exit(0);
}

void installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // A read blocked when SIGINT arrives resumes instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

void installTerminationHandler() {
  struct sigaction termination {};
  termination.sa_handler = onTerminate;
  sigemptyset(&termination.sa_mask);
  sigaction(SIGTERM, &termination, nullptr);
}
