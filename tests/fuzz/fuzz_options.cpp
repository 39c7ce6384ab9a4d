// The command line: options and time-control arguments. The input is the argument vector,
// one argument per line (the program name comes first, as the shell gives it). Whatever
// the arguments, the start-up configuration must stay within what the rest of the program
// can use, and the first period the clock starts from them must keep its clocks sane.

#include <vector>

#include "fuzz_support.h"
#include "search/ttable.h"

namespace {

std::vector<std::string> splitArguments(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments{"velmarch"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      arguments.push_back(current);
      current.clear();
    } else if (data[i] != '\0') {  // an argument cannot hold a zero byte
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) arguments.push_back(current);
  return arguments;
}

void checkConfiguration() {
  fuzz::expect(bookSize >= 1 && bookSize <= INT32_MAX / BOOK_RECORD_SIZE, "bookSize out of range");
  fuzz::expect(ttableSize > 8000 && ttableSize <= MAX_TABLE_ENTRIES, "ttableSize out of range");
  fuzz::expect(ttableProbeLimit <= 7, "ttableProbeLimit above 7");
  fuzz::expect(std::memchr(saveFileName, '\0', FILE_NAME_BUFFER) != nullptr,
               "saveFileName unterminated");
  fuzz::expect(std::memchr(listFileName, '\0', FILE_NAME_BUFFER) != nullptr,
               "listFileName unterminated");
  fuzz::expect(MaxResponseTime >= 0, "negative time per move");
  fuzz::expect(tcPeriods >= 1 && tcPeriods <= 3, "period count out of range");
  for (int k = 0; k < tcPeriods; ++k)
    fuzz::expect(tcMoves[k] >= 0 && tcMinutes[k] >= 0 && tcSeconds[k] >= 0 && tcIncrement[k] >= 0,
                 "a negative period value");
}

// The clocks of a game under these values, over more periods than were given.
void startPeriods() {
  tcNextPeriod = 0;
  timeLeft[WHITE] = timeLeft[BLACK] = 0;
  for (int period = 0; period < 5; ++period) {
    startTimeControlPeriod();
    for (int side : {WHITE, BLACK}) {
      fuzz::expect(timeLeft[side] >= 0, "a clock below zero after a period starts");
      fuzz::expect(movesLeft[side] >= 0, "negative moves left after a period starts");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();

  std::vector<std::string> texts = splitArguments(data, size);
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());

  // Start-up's own order: the defaults of step 6 come between the options and the times.
  StartOptions options;
  StartRequest request;
  const StartAction action = readOptions(argc, argv.data(), 1, options, request);
  if (action == StartAction::CreatePositionFile)
    fuzz::expect(request.positionRecords >= 1, "-c asks for no record at all");
  if (action == StartAction::Play) {
    fuzz::expect(request.nextArgument >= 1 && request.nextArgument <= argc,
                 "time arguments outside argv");
    MaxResponseTime = 0;
    tcMoves[0] = 40, tcMinutes[0] = 5, tcSeconds[0] = 0, tcIncrement[0] = 0;
    tcPeriods = 1;
    timeControlActive = 1;
    const int count = argc - request.nextArgument;
    const TimeArgumentsFault fault = readTimeArguments(count, argv.data() + request.nextArgument);
    if (fault == TimeArgumentsFault::None) {
      checkConfiguration();
      startPeriods();
    }
  }
  checkConfiguration();
  return 0;
}
