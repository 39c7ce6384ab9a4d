#pragma once
// The settings record and the run-time values that commands change and that search,
// evaluation and output consult.

#include <csignal>
#include <cstdint>
#include <string>

constexpr const char* VERSION_STRING = "1";
constexpr const char* PATCH_LEVEL = "0";

// Switches: 0 off, non-zero on.
struct Settings {
  int32_t gameOver;
  int32_t showThinking;
  int32_t quitRequested;
  int32_t bookAllowed;
  int32_t reverseBoard;
  volatile std::sig_atomic_t computerPlaysBoth;  // also cleared by the interrupt handler
  int32_t useHash;
  int32_t forceMode;
  int32_t noPonder;
  int32_t statusSwitch;
  volatile std::sig_atomic_t searchStopped;
  volatile std::sig_atomic_t searchInterrupted;  // set by the interrupt handler
  int32_t recaptureExtension;
  int32_t materialDraw;
  int32_t kingCaptured;
  int32_t suddenDeath;
  int32_t threat;
  int32_t pvs;
  int32_t evalSwitch;
  // Switches that are recognised and shown but consulted nowhere.
  int32_t optionD, optionF, optionN, optionV;
  int32_t nullSwitch, noscoreSwitch, deepnullSwitch, verydeepSwitch;
  int32_t resultSwitch, computerSwitch, questionSwitch;
};

extern Settings settings;

// Start-up values of the switches that no option changes.
void resetSettingsToStart();

// How many more times the book may be asked in vain before the game leaves it; 0 when the
// book is out of play. Read by anyone, changed through the four calls below.
extern int32_t bookMissesLeft;
constexpr int32_t BOOK_MISSES = 8;
void resetBookMisses();  // the book is asked again, BOOK_MISSES times in vain at most
void leaveBook();  // the book is not asked again
void countBookMiss();
void setBookMisses(int32_t misses);  // puts back a count kept from before
extern int32_t randomMode;  // evaluation noise amplitude, 0 or 5
extern int32_t depth;  // maximum search depth in plies
extern int16_t hashdepth;
extern int16_t MoveLimit;
extern int16_t contempt;
extern int16_t xwndw;
extern int16_t WAwindow, BAwindow, WBwindow, BBwindow;
// The numbers the console prints before the user's moves and the program's.
extern int32_t userMoveNumber, computerMoveNumber;
void resetMoveNumbers();
int32_t nextUserMoveNumber();
int32_t nextComputerMoveNumber();
extern int32_t opponentMoveTimes[4], computerMoveTimes[4];
extern int32_t opponentTimeSlot, computerTimeSlot;
extern int32_t startTime;
extern const char* colorName[2];

// Start-up configuration from the options.
extern std::string textBookName;
extern std::string binaryBookName;
extern int32_t bookSize;
extern int32_t bookMaxPlies;
extern uint32_t ttableSize;
extern int32_t ttableProbeLimit;
extern int32_t ttableAgeStep;
constexpr int FILE_NAME_BUFFER = 128;
extern char saveFileName[FILE_NAME_BUFFER];
extern char listFileName[FILE_NAME_BUFFER];
