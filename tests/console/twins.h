// twins.exe, the fixture program of the description commands' tests (twins.cpp), and its descriptions
// (fixtures/twins.amx).
#ifndef TESTS_CONSOLE_TWINS_H
#define TESTS_CONSOLE_TWINS_H

#include "wince.h"

#define TWINS_PATH TEXT("\\Windows\\twins.exe")
#define TWINS_CLASS TEXT("TwinsPad")  // both top-level windows: "Pad 1" and "Pad 2" (in front)
#define TWINS_EDIT_ID 10              // an Edit in each pad
#define TWINS_SEND_ID 20              // the Send button, in Pad 1 only

// Registered with the world by twins.cpp (linking it is enough).
extern const bool g_fTwinsRegistered;

#endif
