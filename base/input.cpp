#include "base/input.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/text.h"

namespace {

int inputDescriptor = 0;
char buffer[4096];
int bufferStart = 0;
int bufferEnd = 0;
bool endOfInput = false;
bool endCountsAsWaiting = false;  // set by tests only

// Bytes the descriptor holds unread (pipe, terminal, or the rest of a file); -1 when the
// system cannot tell.
int bytesUnread() {
  int bytes = 0;
  return ioctl(inputDescriptor, FIONREAD, &bytes) == 0 ? bytes : -1;
}

WaitingLineFilter waitingLineFilter = nullptr;

// Makes at least one byte available; false at the end of input.
bool fill() {
  if (bufferStart < bufferEnd) return true;
  if (endOfInput) return false;
  for (;;) {
    ssize_t n = read(inputDescriptor, buffer, sizeof buffer);
    if (n > 0) {
      bufferStart = 0;
      bufferEnd = static_cast<int>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;  // a signal arrived while waiting
    endOfInput = true;
    return false;
  }
}

int peekChar() { return fill() ? static_cast<unsigned char>(buffer[bufferStart]) : -1; }
int nextChar() { return fill() ? static_cast<unsigned char>(buffer[bufferStart++]) : -1; }

}  // namespace

bool readLine(char* line, int size) {
  int c = nextChar();
  if (c < 0) {
    line[0] = '\0';
    return false;
  }
  int length = 0;
  while (c >= 0 && c != '\n') {
    if (length < size - 1) line[length++] = static_cast<char>(c);
    c = nextChar();
  }
  line[length] = '\0';
  return true;
}

bool readWord(char* word, int size) {
  int c = peekChar();
  while (c >= 0 && isSpace(c)) {
    nextChar();
    c = peekChar();
  }
  if (c < 0) {
    word[0] = '\0';
    return false;
  }
  int length = 0;
  while (c >= 0 && !isSpace(c)) {
    if (length < size - 1) word[length++] = static_cast<char>(c);
    nextChar();
    c = peekChar();
  }
  word[length] = '\0';
  return true;
}

bool readLongLine(std::string& line, size_t maxLength) {
  line.clear();
  int c = nextChar();
  if (c < 0) return false;
  while (c >= 0 && c != '\n') {
    if (line.size() < maxLength) line += static_cast<char>(c);
    c = nextChar();
  }
  return true;
}

namespace {

bool pipeReadable() {
  pollfd request{inputDescriptor, POLLIN, 0};
  if (poll(&request, 1, 0) <= 0) return false;  // a failing check counts as none
  return (request.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Appends what the pipe holds now behind the read-ahead, without waiting; false when the
// buffer is full or nothing came.
bool readMoreNow() {
  if (endOfInput || !pipeReadable()) return false;
  if (bufferStart > 0) {
    std::memmove(buffer, buffer + bufferStart, bufferEnd - bufferStart);
    bufferEnd -= bufferStart;
    bufferStart = 0;
  }
  if (bufferEnd >= static_cast<int>(sizeof buffer)) return false;
  for (;;) {
    ssize_t n = read(inputDescriptor, buffer + bufferEnd, sizeof buffer - bufferEnd);
    if (n > 0) {
      bufferEnd += static_cast<int>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    endOfInput = true;
    return false;
  }
}

// Hands the complete lines at the front of the read-ahead to the filter while it takes
// them; true when a line (or the end of input) is left waiting.
bool filteredInputWaiting() {
  for (;;) {
    const char* start = buffer + bufferStart;
    const char* newline =
        static_cast<const char*>(std::memchr(start, '\n', bufferEnd - bufferStart));
    if (newline == nullptr) {
      if (readMoreNow()) continue;
      if (bufferStart < bufferEnd)  // an unfinished line waits only when nothing can follow
        return endOfInput || (bufferStart == 0 && bufferEnd >= static_cast<int>(sizeof buffer));
      return endOfInput;
    }
    const std::string line(start, newline);
    if (!waitingLineFilter(line)) return true;
    bufferStart += static_cast<int>(newline - start) + 1;
  }
}

}  // namespace

bool inputWaiting() {
  if (waitingLineFilter != nullptr) return filteredInputWaiting();
  if (bufferStart < bufferEnd) return true;
  if (endCountsAsWaiting && inputClosed()) return true;
  return !endOfInput && bytesUnread() > 0;  // a failing check counts as none
}

bool inputClosed() {
  if (bufferStart < bufferEnd) return false;
  if (endOfInput) return true;
  // Readable with nothing to read: the writer has gone, or a file is at its end.
  pollfd request{inputDescriptor, POLLIN, 0};
  if (poll(&request, 1, 0) <= 0) return false;
  return (request.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && bytesUnread() == 0;
}

void countEndOfInputAsWaiting(bool counts) { endCountsAsWaiting = counts; }

void setWaitingLineFilter(WaitingLineFilter filter) { waitingLineFilter = filter; }

bool inputEnded() { return endOfInput && bufferStart >= bufferEnd; }

void resetInput(int descriptor) {
  inputDescriptor = descriptor;
  bufferStart = bufferEnd = 0;
  endOfInput = false;
}
