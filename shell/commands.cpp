#include "shell/commands.h"

void readCommands() {}
void takeBackMove() {}
