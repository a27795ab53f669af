// The sample folders and files of the file explorer under \My Documents, the association of
// text files with their program, and the program's registration in the world.
#include <cstring>

#include "files.h"
#include "world.h"

namespace {

// One sample file: its folder, name, and either a text or a size of binary content.
typedef struct FilesSeedFile {
  LPCWSTR pszFolder;  // one of the FILES_SEED_ folders (or below one)
  LPCWSTR pszName;    // file name
  const char* pszText;  // ASCII text content; NULL: binary content of cbBinary bytes
  DWORD cbBinary;       // size of the binary content
} FilesSeedFile;

#define FILES_SEED_HOLIDAY FILES_SEED_PHOTOS TEXT("\\Holiday 2026")

const FilesSeedFile kFilesSeedFiles[] = {
    {FILES_SEED_WORK, TEXT("Budget 2027.txt"), "Budget 2027\r\nTravel 4,000\r\nTraining 2,500\r\n", 0},
    {FILES_SEED_WORK, TEXT("Meeting notes.txt"), "Monday: plan the spring release.\r\n", 0},
    {FILES_SEED_WORK, TEXT("Project plan.txt"), "1. Gather needs\r\n2. Build\r\n3. Ship\r\n", 0},
    {FILES_SEED_WORK, TEXT("Report draft.txt"), "Quarterly report, first draft.\r\n", 0},
    {FILES_SEED_WORK, TEXT("Staff list.txt"), "Ann Lee\r\nBen Ortiz\r\nCarla Nunes\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Amsterdam.txt"), "Canal tour at ten.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Barcelona.txt"), "Sagrada Familia tickets booked.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Berlin.txt"), "Museum island, Sunday.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Copenhagen.txt"), "Bikes from the hotel.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Dublin.txt"), "Train from the airport.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Edinburgh.txt"), "Castle in the morning, the festival at night.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Helsinki.txt"), "Ferry to Suomenlinna.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Krakow.txt"), "Old town walk.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Lisbon.txt"), "Tram 28, then the castle.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Oslo.txt"), "Opera roof at sunset.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Porto.txt"), "Bridge walk and the river.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Prague.txt"), "Charles bridge early, before the crowds.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Tallinn.txt"), "Town wall and the harbour.\r\n", 0},
    {FILES_SEED_TRAVEL, TEXT("Vienna.txt"), "Concert on Friday.\r\n", 0},
    {FILES_SEED_PHOTOS, TEXT("Beach.jpg"), NULL, 48213},
    {FILES_SEED_PHOTOS, TEXT("Birthday.jpg"), NULL, 51876},
    {FILES_SEED_PHOTOS, TEXT("Garden.jpg"), NULL, 39904},
    {FILES_SEED_PHOTOS, TEXT("Photo list.txt"), "Beach, Birthday, Garden\r\n", 0},
    {FILES_SEED_HOLIDAY, TEXT("Harbour.jpg"), NULL, 61022},
    {FILES_SEED_HOLIDAY, TEXT("Mountains.jpg"), NULL, 72301},
    {FILES_SEED_HOLIDAY, TEXT("Sunset.jpg"), NULL, 44117},
};

LPCWSTR const kFilesSeedFolders[] = {
    TEXT("\\My Documents"), FILES_SEED_WORK, FILES_SEED_TRAVEL, FILES_SEED_PHOTOS, FILES_SEED_HOLIDAY,
};

BOOL FilesSeedFolder(LPCWSTR pszFolder) {
  if (CreateDirectoryW(pszFolder, NULL)) return TRUE;
  DWORD dwAttributes = GetFileAttributesW(pszFolder);
  return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL FilesSeedWriteFile(const FilesSeedFile* pFile) {
  WCHAR szPath[MAX_PATH];
  wcscpy(szPath, pFile->pszFolder);
  wcscat(szPath, TEXT("\\"));
  wcscat(szPath, pFile->pszName);
  HANDLE h = CreateFileW(szPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  BOOL fOk = TRUE;
  DWORD cbWritten = 0;
  if (pFile->pszText) {
    DWORD cb = (DWORD)strlen(pFile->pszText);
    fOk = WriteFile(h, pFile->pszText, cb, &cbWritten, NULL) && cbWritten == cb;
  } else {
    // A picture's start marker, then filler bytes up to the size.
    BYTE ab[512];
    for (int i = 0; i < (int)sizeof(ab); i++) ab[i] = (BYTE)(i * 7 + 3);
    ab[0] = 0xFF, ab[1] = 0xD8, ab[2] = 0xFF, ab[3] = 0xE0;
    for (DWORD cbLeft = pFile->cbBinary; fOk && cbLeft > 0;) {
      DWORD cb = cbLeft < sizeof(ab) ? cbLeft : (DWORD)sizeof(ab);
      fOk = WriteFile(h, ab, cb, &cbWritten, NULL) && cbWritten == cb;
      cbLeft -= cb;
      ab[0] = ab[1] = ab[2] = ab[3] = 0x55;
    }
  }
  CloseHandle(h);
  return fOk;
}

// The default value of HKEY_CLASSES_ROOT\pszKey into psz (cch characters); FALSE when none.
BOOL FilesSeedReadDefault(LPCWSTR pszKey, LPWSTR psz, DWORD cch) {
  HKEY hKey = NULL;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return FALSE;
  DWORD cb = (cch - 1) * sizeof(WCHAR), dwType = 0;
  memset(psz, 0, cch * sizeof(WCHAR));
  LONG r = RegQueryValueExW(hKey, NULL, NULL, &dwType, (LPBYTE)psz, &cb);
  RegCloseKey(hKey);
  return r == ERROR_SUCCESS && dwType == REG_SZ && psz[0];
}

BOOL FilesSeedWriteDefault(LPCWSTR pszKey, LPCWSTR pszValue) {
  HKEY hKey = NULL;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, pszKey, 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL) != ERROR_SUCCESS)
    return FALSE;
  LONG r = RegSetValueExW(hKey, NULL, 0, REG_SZ, (const BYTE*)pszValue,
                          (DWORD)((wcslen(pszValue) + 1) * sizeof(WCHAR)));
  RegCloseKey(hKey);
  return r == ERROR_SUCCESS;
}

// Text files open with Notes: .txt names a class whose Shell\Open\Command starts it. An
// association another program has already written is kept.
BOOL FilesSeedAssociation(void) {
  WCHAR szClass[MAX_PATH];
  if (!FilesSeedReadDefault(TEXT(".txt"), szClass, MAX_PATH)) {
    wcscpy(szClass, FILES_TXT_CLASS);
    if (!FilesSeedWriteDefault(TEXT(".txt"), szClass)) return FALSE;
  }
  WCHAR szKey[MAX_PATH + 32], szCommand[MAX_PATH];
  wcscpy(szKey, szClass);
  wcscat(szKey, TEXT("\\Shell\\Open\\Command"));
  if (FilesSeedReadDefault(szKey, szCommand, MAX_PATH)) return TRUE;
  return FilesSeedWriteDefault(szKey, FILES_TXT_COMMAND);
}

// The explorer in the Start menu: a shortcut in the shell's programs folder.
BOOL FilesSeedShortcut(void) {
  LPCWSTR const apszFolders[] = {TEXT("\\Windows"), TEXT("\\Windows\\Start Menu"), FILES_PROGRAMS_FOLDER};
  for (LPCWSTR pszFolder : apszFolders)
    if (!FilesSeedFolder(pszFolder)) return FALSE;
  WCHAR szShortcut[MAX_PATH], szTarget[MAX_PATH];
  wcscpy(szShortcut, FILES_PROGRAMS_FOLDER TEXT("\\") FILES_SHORTCUT_NAME);
  wcscpy(szTarget, FILES_PATH);
  return SHCreateShortcut(szShortcut, szTarget) || GetLastError() == ERROR_FILE_EXISTS;
}

BOOL FilesSeed(void) {
  for (LPCWSTR pszFolder : kFilesSeedFolders)
    if (!FilesSeedFolder(pszFolder)) return FALSE;
  for (const FilesSeedFile& file : kFilesSeedFiles)
    if (!FilesSeedWriteFile(&file)) return FALSE;
  return FilesSeedAssociation() && FilesSeedShortcut();
}

const bool s_fFilesRegistered = WorldRegisterApp({FILES_PATH, FilesProgramMain, FilesSeed, FALSE, 400});

}  // namespace
