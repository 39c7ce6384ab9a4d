/*
 * Defines the shared settings record and the run-time values beside it, each with its starting
 * value. resetSettingsToStart puts back part of the record, and readCatalogue calls it before
 * opening the language file, so loading a language also undoes changes to those switches. The
 * variables after it are plain globals that this reset does not touch.
 */
#include "base/settings.h"

// The values once start-up is complete; options and start-up adjust some of them.
Settings settings{
    .gameOver = 0,
    .showThinking = 0,
    .quitRequested = 0,
    .bookAllowed = 1,
    .reverseBoard = 0,
    .computerPlaysBoth = 0,
    .useHash = 1,
    .forceMode = 0,
    .noPonder = 1,
    .statusSwitch = 1,
    .searchStopped = 0,
    .searchInterrupted = 0,
    .recaptureExtension = 1,
    .materialDraw = 1,
    .kingCaptured = 0,
    .suddenDeath = 0,
    .threat = 1,
    .pvs = 0,
    .evalSwitch = 1,
    .optionD = 0, .optionF = 0, .optionN = 0, .optionV = 0,
    .nullSwitch = 0, .noscoreSwitch = 0, .deepnullSwitch = 0, .verydeepSwitch = 0,
    .resultSwitch = 0, .computerSwitch = 0, .questionSwitch = 0,
};

// suddenDeath is left alone: it describes the running period, which the first new game has
// already started when the book is compiled (and the book reset comes here).
void resetSettingsToStart() {
  // useHash, noPonder, threat, pvs, evalSwitch and the four option fields are not assigned here
  // either, so values set in them before a language load survive it.
  settings.gameOver = 0;
  settings.showThinking = 0;
  settings.quitRequested = 0;
  settings.bookAllowed = 1;
  settings.reverseBoard = 0;
  settings.computerPlaysBoth = 0;
  settings.forceMode = 0;
  settings.statusSwitch = 1;
  settings.searchStopped = 0;
  settings.searchInterrupted = 0;
  settings.recaptureExtension = 1;
  settings.materialDraw = 1;
  settings.kingCaptured = 0;
  settings.nullSwitch = settings.noscoreSwitch = settings.deepnullSwitch = settings.verydeepSwitch = 0;
  settings.resultSwitch = settings.computerSwitch = settings.questionSwitch = 0;
}

// From a fresh count, eight calls of countBookMiss go from 8 to 0, the same state leaveBook sets
// at once.
int32_t bookMissesLeft = BOOK_MISSES;
void resetBookMisses() { bookMissesLeft = BOOK_MISSES; }
void leaveBook() { bookMissesLeft = 0; }
void countBookMiss() { --bookMissesLeft; }
void setBookMisses(int32_t misses) { bookMissesLeft = misses; }
int32_t randomMode = 0;
int32_t depth = 34;
int16_t hashdepth = 2;
int16_t MoveLimit = 40;
int16_t contempt = 0;
int16_t xwndw = 50;
int16_t WAwindow = 50, BAwindow = 50, WBwindow = 50, BBwindow = 50;
int32_t userMoveNumber = 0, computerMoveNumber = 0;
void resetMoveNumbers() { userMoveNumber = computerMoveNumber = 0; }
// Counts up before returning, so the first number after resetMoveNumbers is 1.
int32_t nextUserMoveNumber() { return ++userMoveNumber; }
int32_t nextComputerMoveNumber() { return ++computerMoveNumber; }
int32_t opponentMoveTimes[4] = {}, computerMoveTimes[4] = {};
int32_t opponentTimeSlot = 0, computerTimeSlot = 0;
int32_t startTime = 0;
// A catalogue text kept here outlives a later load, but not releaseCatalogueTexts, which frees it.
const char* colorName[2] = {"", ""};

std::string textBookName;
std::string binaryBookName = "velmarch.dat";
int32_t bookSize = 30000;
int32_t bookMaxPlies = 100;
uint32_t ttableSize = 8001;
int32_t ttableProbeLimit = -1;
int32_t ttableAgeStep = 8;
// Holds 127 characters and the terminator.
char saveFileName[FILE_NAME_BUFFER] = {};
char listFileName[FILE_NAME_BUFFER] = {};
