#pragma once
// The process: options, start-up, new game, the main loop, the exit path and the signals.

#include <cstdint>

// Process entry: returns the exit status (most exits end the process directly).
int runProgram(int argc, char** argv);

// What start-up gives the thinking first: the console's reporter and the opening book.
void installConsoleThinking();

// Options that the first new game overwrites and start-up applies again afterwards.
struct StartOptions {
  int32_t noPonder = 1;  // -a
  int32_t useHash = 1;  // -h
  bool threatGiven = false, evalGiven = false, pvsGiven = false, windowGiven = false;
  int32_t threat = 1, evalSwitch = 1, pvs = 0;
  int32_t window = 50;  // -xN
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

// The side to move before the first move of the game record: White after a new game, the
// side to move of a loaded position or game, kept by the editor. With gameLength it is the
// one record of whose turn it is.
extern int32_t firstMover;
// The number of the record's first move: 1 after a new game, the full-move number of a
// loaded set-up position. Game records count their moves on from it.
extern int32_t firstMoveNumber;
// The side whose turn it is on the board: the first mover, then the other side after each
// move of the record. No command lets the side that has just moved move again.
int sideOnMove();

void startNewGame();
// Reads commands and moves and plays the program's moves until a quit command or the end
// of input.
void runMainLoop();
[[noreturn]] void exitProgram();
void onInterrupt(int signal);
void onTerminate(int signal);
void installInterruptHandler();  // re-installs onInterrupt for SIGINT
