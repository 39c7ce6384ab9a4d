#include "shell/editor.h"

void editPosition() {}
void readPosition() {}
