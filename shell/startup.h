#pragma once
// The process: the options, the time-control arguments and start-up.

#include <cstdint>

#include "game/newgame.h"

// Process entry: returns the exit status (most exits end the process directly).
int runProgram(int argc, char** argv);

// What start-up gives the thinking first: the console's reporter and the opening book.
void installConsoleThinking();
// What start-up gives the first new game to do: the time-control question, the opening book
// and the transposition table.
void installFirstGameWork();

// The options: the switches that the first new game overwrites and start-up applies again
// afterwards, and the protocol.
struct StartOptions : StartSwitches {
  bool uci = false;  // -u: the universal chess interface from the start
};

// What the options ask start-up to do next. Every action but Play ends the process.
enum class StartAction {
  Play,
  CreatePositionFile,  // -c: positionRecords records, then status 0
  ListPositionFile,  // -t: then status 0
  ShowVersion,  // -v: message 102 on standard error, status 1
  ShowUsage,  // --help or -?: the usage text, status 0
  RefuseOption,  // message 113 on standard error, status 1
};

struct StartRequest {
  StartAction action = StartAction::Play;
  int64_t positionRecords = 0;
  int nextArgument = 0;  // the first argument that is not an option (Play)
};

// Reads the options from argument first on into the start-up configuration and options,
// up to the first argument that is no option or the first action, without acting on it.
StartAction readOptions(int argc, char** argv, int first, StartOptions& options,
                        StartRequest& request);

enum class TimeArgumentsFault {
  None,
  WrongCount,  // a wrong number of arguments or a value out of range: message 220 as a line
  WrongPair,  // a later period without moves or time: message 220 as a format
};

// The arguments after the options: nothing (the default stays), a time per move, or one
// pair of moves and minutes[:seconds] per period. Nothing changes on a fault.
TimeArgumentsFault readTimeArguments(int count, char** arguments);
