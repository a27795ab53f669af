// Globals that the window model needs before their owners (the interpreter, the agent shell)
// define them; each must be defined exactly once in the program.
#include "winmodel.h"
#include "hook.h"

// The interpreter's error flag (see winmodel.h). Kept here until script/ defines it.
BYTE g_fScriptError = 0;
