/*
 * Defines the globals that start-up, the console and the UCI code share, with initial values in
 * force before any option is read; startNewGame sets several of them again.
 */
#include "shell/settings.h"

Settings settings{};

void resetSettingsToStart() {}

int32_t bookMissesLeft = 8;
int32_t randomMode = 0;
int32_t depth = 34;
int16_t hashdepth = 2;
int16_t MoveLimit = 40;
int16_t contempt = 0;
int16_t xwndw = 50;
int16_t WAwindow = 50, BAwindow = 50, WBwindow = 50, BBwindow = 50;
// Packed as from << 8 | to: 0x0C is square 12 (e2), 0x14 is square 20 (e3).
Move predictedReply = 0x0C14;
int32_t userMoveNumber = 0, computerMoveNumber = 0;
int32_t opponentMoveTimes[4] = {}, computerMoveTimes[4] = {};
int32_t opponentTimeSlot = 0, computerTimeSlot = 0;
int32_t startTime = 0;
const char* colorName[2] = {"", ""};

std::string textBookName;
std::string binaryBookName = "velmarch.dat";
int32_t bookSize = 30000;
int32_t bookMaxPlies = 100;
uint32_t ttableSize = 8001;
int32_t ttableProbeLimit = -1;
int32_t ttableAgeStep = 8;
char saveFileName[FILE_NAME_BUFFER] = {};
char listFileName[FILE_NAME_BUFFER] = {};
