// Files: the device's file explorer, \Windows\explorer.exe. One main window of class "Explore"
// whose title is the selected folder's name: a tree of the device's folders on the left (a
// single top item "My Device" for "\", the folders below it) and the selected folder's files on
// the right (name, size). Opening a file (Enter, a double tap, the "Open" button) starts the
// program that the registry associates with its extension; "Properties" shows the file's name,
// folder and size in a dialog; "Rename" asks for a new name in a dialog and renames the file. The command line may name a folder or a file to show.
#ifndef OSTREL_APP_FILES_H
#define OSTREL_APP_FILES_H

#include "wince.h"

#define FILES_PATH TEXT("\\Windows\\explorer.exe")  // device path in the program table
#define FILES_CLASS TEXT("Explore")                 // main window class
#define FILES_ROOT_TEXT TEXT("My Device")           // the tree's top item (the folder "\")
#define FILES_START_FOLDER TEXT("\\My Documents")   // shown when the command line names none

// Controls of the main window.
#define FILES_IDC_TREE 101        // SysTreeView32: the folders
#define FILES_IDC_LIST 102        // SysListView32 (report): the files, columns Name and Size
#define FILES_IDC_OPEN 103        // Button "Open": opens the selected file
#define FILES_IDC_PROPERTIES 104  // Button "Properties": the selected file's properties dialog
#define FILES_IDC_RENAME 105      // Button "Rename": the selected file's rename dialog

// Sent by a second start of explorer.exe to the running one: lParam is the folder or file path
// (LPCWSTR) of its command line, which the running explorer then shows; the sender waits.
#define FILESM_SHOW (WM_APP + 0x140)

// The properties and rename dialogs: identifiers shared with files.rc.
#include "files_ids.h"

// The sample folders and files the seed writes under \My Documents (sizes in bytes).
#define FILES_SEED_WORK TEXT("\\My Documents\\Work")
#define FILES_SEED_TRAVEL TEXT("\\My Documents\\Travel")
#define FILES_SEED_PHOTOS TEXT("\\My Documents\\Photos")

// The Start menu's shortcut to the explorer (the shell lists the shortcuts of that folder).
#define FILES_PROGRAMS_FOLDER TEXT("\\Windows\\Start Menu\\Programs")
#define FILES_SHORTCUT_NAME TEXT("Explorer.lnk")

// The text files are opened with this class's command (HKEY_CLASSES_ROOT\.txt names it).
#define FILES_TXT_CLASS TEXT("txtfile")
#define FILES_TXT_COMMAND TEXT("\\Windows\\notes.exe \"%1\"")

// The program's entry point (in the program table under FILES_PATH).
int FilesProgramMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShow);

#endif
