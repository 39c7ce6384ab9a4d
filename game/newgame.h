#pragma once
// A new game: the board, the record, the clocks, the sides and the switches a game starts
// with. The first new game of the run also does start-up's own work (see FirstGameWork).

#include <cstdint>

// The switches the command line may set that a new game resets: -a (noPonder), -E
// (threat), -e (evalSwitch), -p (pvs) and -xN (xwndw); with them -h (useHash), which a new
// game leaves as it is. A switch not given keeps what the new game set.
struct StartSwitches {
  int32_t noPonder = 1;
  int32_t useHash = 1;
  bool threatGiven = false, evalGiven = false, pvsGiven = false, windowGiven = false;
  int32_t threat = 1, evalSwitch = 1, pvs = 0;
  int32_t window = 50;
};

// Which switches a new game leaves. At the console and under CECP a new game resets them
// all, the command line's included: the game starts as the rules start it (xboard sends
// new before every game, so the command line's switches never reach an xboard game).
// Under UCI nothing else can set them, so the command line's hold for the whole run.
enum class NewGameRule { ResetSwitches, KeepStartSwitches };

// Resets the game, the board and the values a new game resets (the list is in the
// function itself); on the first call it also runs the first game's work. Called by
// start-up, the new-game commands of the protocols, position entry and the loaders.
void startNewGame(NewGameRule rule = NewGameRule::ResetSwitches);

// The command line's switches, kept by start-up for the run.
void keepStartSwitches(const StartSwitches& switches);
// Sets the switches as the command line gave them (start-up does so after the first game).
void applyStartSwitches();

// What the first new game of the run does beyond a new game, at the point where the rules
// put it (after the clocks are set, before the table is cleared): start-up's own work,
// the time-control question, the opening book and the transposition table. Start-up
// installs it before the first game; without one the first game does nothing more.
using FirstGameWork = void (*)();
void setFirstGameWork(FirstGameWork work);
