// Shared by the two halves of the emulator demonstration.
#ifndef OSTREL_DEMO_H
#define OSTREL_DEMO_H

#include <string>

// Prints one line of the transcript: the device time, who acts, what happens.
void DemoSay(const char* who, const std::string& what);
// The user-interface half: a program driven through its tray menu, a dialog and a message box.
void RunUiDemo();

#endif
