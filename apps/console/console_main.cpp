// ostrel_console: the device console (see console.h).
#include "console.h"

int main(int argc, char** argv) { return ConsoleMain(argc, argv); }
