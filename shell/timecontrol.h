#pragma once
// The time commands: the time control and its prompt (level), a fixed time per move (st),
// and the clocks a front end sends (time, otim). text is always the whole command line.
// Text that asks for what no clock can hold is refused with the program's message and
// changes nothing.

// The periods follow the first time-control word; without them they are asked for.
void readTimeControl(const char* text);
void setOwnClock(const char* text);
void setOpponentClock(const char* text);
// A fixed time per move of the given seconds (fractions to the centisecond), the same as
// a time per move on the command line: the protocol's st command.
void setTimePerMove(const char* text);
// A front end sends both clocks and then the command that gives the program its side: the
// clocks of this pass belong to roles, and giveClocksToSides stores them to the colours
// the roles now play. forgetGivenClocks starts each pass of the command loop.
void forgetGivenClocks();
void giveClocksToSides();
