/*
 * Each of these four functions returns at once without any effect.
 */
#include "shell/gamefile.h"

void writeGameFile() {}
void readGameFile() {}
void loadPosition() {}
void writeListFile() {}
