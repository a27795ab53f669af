// Inbox's message store: one 8-bit text file per message in a sub-folder per mail folder, read
// into message records that live as long as the program (the list's item data points at them).
#include "inbox_internal.h"

static InboxMessage* s_apMessages[INBOX_MAX_MESSAGES];  // every record, in scan order
static int s_cMessages = 0;

static const LPCWSTR s_apszFolders[INBOX_FOLDER_COUNT] = {TEXT("Inbox"), TEXT("Sent"),
                                                          TEXT("Drafts")};
static const LPCWSTR s_apszSorts[INBOX_SORT_COUNT] = {TEXT("Date"), TEXT("Sender"),
                                                      TEXT("Subject")};

LPCWSTR InboxFolderName(int nFolder) {
  return nFolder >= 0 && nFolder < INBOX_FOLDER_COUNT ? s_apszFolders[nFolder] : NULL;
}

LPCWSTR InboxSortName(int nSort) {
  return nSort >= 0 && nSort < INBOX_SORT_COUNT ? s_apszSorts[nSort] : NULL;
}

static void FolderPath(int nFolder, LPWSTR pszPath) {
  wsprintfW(pszPath, TEXT("%s\\%s"), INBOX_MAIL_DIR, InboxFolderName(nFolder));
}

void InboxMessagePath(int nFolder, int nObjectId, LPWSTR pszPath) {
  WCHAR szFolder[MAX_PATH];
  FolderPath(nFolder, szFolder);
  wsprintfW(pszPath, TEXT("%s\\m%d%s"), szFolder, nObjectId, INBOX_MESSAGE_EXT);
}

// Creates the message store and its sub-folders (those that exist are left alone).
static void MakeFolders(void) {
  CreateDirectoryW(TEXT("\\Windows"), NULL);
  CreateDirectoryW(INBOX_MAIL_DIR, NULL);
  for (int i = 0; i < INBOX_FOLDER_COUNT; i++) {
    WCHAR szFolder[MAX_PATH];
    FolderPath(i, szFolder);
    CreateDirectoryW(szFolder, NULL);
  }
}

static BOOL WriteText(HANDLE hFile, const char* psz) {
  DWORD cb = (DWORD)strlen(psz), cbDone = 0;
  return WriteFile(hFile, psz, cb, &cbDone, NULL) && cbDone == cb;
}

BOOL InboxWriteMessageFile(int nFolder, int nObjectId, const char* pszFrom, const char* pszSubject,
                           const char* pszDate, BOOL fHtml, const char* pszBody) {
  if (!InboxFolderName(nFolder)) return FALSE;
  MakeFolders();
  WCHAR szPath[MAX_PATH];
  InboxMessagePath(nFolder, nObjectId, szPath);
  HANDLE hFile = CreateFileW(szPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  char szHeader[512];
  snprintf(szHeader, sizeof(szHeader), "Id: %d\r\nFrom: %s\r\nSubject: %s\r\nDate: %s\r\nType: %s\r\n\r\n",
           nObjectId, pszFrom, pszSubject, pszDate, fHtml ? "html" : "text");
  BOOL fOk = WriteText(hFile, szHeader) && WriteText(hFile, pszBody);
  CloseHandle(hFile);
  return fOk;
}

// ---- Reading a message file ------------------------------------------------------------------

// The whole file as a NUL-terminated 8-bit text (LocalAlloc), or NULL.
static char* ReadWholeFile(LPCWSTR pszPath) {
  HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return NULL;
  DWORD cb = GetFileSize(hFile, NULL);
  char* psz = (cb != 0xFFFFFFFF && cb < INBOX_MAX_FILE) ? (char*)LocalAlloc(LMEM_FIXED, cb + 1) : NULL;
  DWORD cbRead = 0;
  if (psz && !ReadFile(hFile, psz, cb, &cbRead, NULL)) cbRead = 0;
  CloseHandle(hFile);
  if (psz) psz[cbRead] = 0;
  return psz;
}

static void Widen(LPWSTR pszOut, int cchOut, const char* psz, int cch) {
  int n = MultiByteToWideChar(CP_ACP, 0, psz, cch, pszOut, cchOut - 1);
  pszOut[n > 0 ? n : 0] = 0;
}

// The date "yyyy-mm-dd hh:mm" as the number yyyymmddhhmm (digits only; 0 when there are none).
static LONG_PTR SortableDate(LPCWSTR pszDate) {
  LONG_PTR l = 0;
  for (LPCWSTR p = pszDate; *p; p++)
    if (*p >= '0' && *p <= '9') l = l * 10 + (*p - '0');
  return l;
}

// Takes one header line "Name: value" into the record.
static void TakeHeader(InboxMessage* pMessage, const char* pszLine, int cch) {
  const char* pColon = (const char*)memchr(pszLine, ':', (size_t)cch);
  if (!pColon) return;
  int cchName = (int)(pColon - pszLine);
  const char* pszValue = pColon + 1;
  while (pszValue < pszLine + cch && *pszValue == ' ') pszValue++;
  int cchValue = (int)(pszLine + cch - pszValue);
  if (cchName == 2 && !strncmp(pszLine, "Id", 2)) {
    pMessage->lObjectId = atol(pszValue);
  } else if (cchName == 4 && !strncmp(pszLine, "From", 4)) {
    Widen(pMessage->szFrom, 64, pszValue, cchValue);
  } else if (cchName == 7 && !strncmp(pszLine, "Subject", 7)) {
    Widen(pMessage->szSubject, 96, pszValue, cchValue);
  } else if (cchName == 4 && !strncmp(pszLine, "Date", 4)) {
    Widen(pMessage->szDate, 20, pszValue, cchValue);
    pMessage->lSortDate = SortableDate(pMessage->szDate);
  } else if (cchName == 4 && !strncmp(pszLine, "Type", 4)) {
    pMessage->fHtml = cchValue >= 4 && !strncmp(pszValue, "html", 4);
  }
}

// A new record read from the file, or NULL when the file cannot be read or has no Id.
static InboxMessage* ReadMessage(LPCWSTR pszPath, int nFolder) {
  char* pszFile = ReadWholeFile(pszPath);
  if (!pszFile) return NULL;
  InboxMessage* pMessage = (InboxMessage*)LocalAlloc(LPTR, sizeof(InboxMessage));
  if (!pMessage) {
    LocalFree(pszFile);
    return NULL;
  }
  pMessage->lMark = INBOX_RECORD_MARK;
  pMessage->lFolder = nFolder;
  wcscpy(pMessage->szFile, pszPath);
  const char* p = pszFile;
  while (*p) {  // header lines up to the first empty line
    const char* pszLine = p;
    const char* pEnd = p;
    while (*pEnd && *pEnd != '\n') pEnd++;
    int cch = (int)(pEnd - pszLine);
    if (cch > 0 && pszLine[cch - 1] == '\r') cch--;
    p = *pEnd ? pEnd + 1 : pEnd;
    if (cch == 0) break;
    TakeHeader(pMessage, pszLine, cch);
  }
  size_t cbBody = strlen(p);
  pMessage->pszBody = (char*)LocalAlloc(LMEM_FIXED, cbBody + 1);
  if (pMessage->pszBody) memcpy(pMessage->pszBody, p, cbBody + 1);
  LocalFree(pszFile);
  if (pMessage->lObjectId <= 0 || !pMessage->pszBody) {
    InboxFreeMessage(pMessage);
    return NULL;
  }
  return pMessage;
}

void InboxFreeMessage(InboxMessage* pMessage) {
  if (!pMessage) return;
  if (pMessage->pszBody) LocalFree(pMessage->pszBody);
  LocalFree(pMessage);
}

// ---- The records ---------------------------------------------------------------------------------

static InboxMessage* FindByFile(LPCWSTR pszPath) {
  for (int i = 0; i < s_cMessages; i++)
    if (!_wcsicmp(s_apMessages[i]->szFile, pszPath)) return s_apMessages[i];
  return NULL;
}

// Reads the message files of one folder that have no record yet; marks the others seen.
static int ScanFolder(int nFolder) {
  WCHAR szFolder[MAX_PATH], szPattern[MAX_PATH], szPath[MAX_PATH];
  FolderPath(nFolder, szFolder);
  wsprintfW(szPattern, TEXT("%s\\*%s"), szFolder, INBOX_MESSAGE_EXT);
  WIN32_FIND_DATAW fd;
  HANDLE hFind = FindFirstFileW(szPattern, &fd);
  if (hFind == INVALID_HANDLE_VALUE) return 0;
  int cNew = 0;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    wsprintfW(szPath, TEXT("%s\\%s"), szFolder, fd.cFileName);
    InboxMessage* pMessage = FindByFile(szPath);
    if (pMessage) {
      pMessage->fSeen = TRUE;
      continue;
    }
    if (s_cMessages >= INBOX_MAX_MESSAGES) continue;
    pMessage = ReadMessage(szPath, nFolder);
    if (!pMessage) continue;
    pMessage->fSeen = TRUE;
    s_apMessages[s_cMessages++] = pMessage;
    cNew++;
  } while (FindNextFileW(hFind, &fd));
  FindClose(hFind);
  return cNew;
}

// ---- The first reading: one message file at a time ------------------------------------------

static int s_nReadFolder = INBOX_FOLDER_COUNT;          // folder being read
static HANDLE s_hReadFind = INVALID_HANDLE_VALUE;     // its file search

static void EndFolderSearch(void) {
  if (s_hReadFind != INVALID_HANDLE_VALUE) FindClose(s_hReadFind);
  s_hReadFind = INVALID_HANDLE_VALUE;
}

void InboxBeginReading(void) {
  EndFolderSearch();
  s_nReadFolder = -1;
}

BOOL InboxReadNextMessage(void) {
  WCHAR szFolder[MAX_PATH], szPath[MAX_PATH];
  WIN32_FIND_DATAW fd;
  for (;;) {
    BOOL fFound;
    if (s_hReadFind == INVALID_HANDLE_VALUE) {
      if (s_nReadFolder >= INBOX_FOLDER_COUNT || ++s_nReadFolder >= INBOX_FOLDER_COUNT) return FALSE;
      FolderPath(s_nReadFolder, szFolder);
      wsprintfW(szPath, TEXT("%s\\*%s"), szFolder, INBOX_MESSAGE_EXT);
      s_hReadFind = FindFirstFileW(szPath, &fd);
      fFound = s_hReadFind != INVALID_HANDLE_VALUE;
    } else {
      fFound = FindNextFileW(s_hReadFind, &fd);
    }
    if (!fFound) {
      EndFolderSearch();
      continue;
    }
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    FolderPath(s_nReadFolder, szFolder);
    wsprintfW(szPath, TEXT("%s\\%s"), szFolder, fd.cFileName);
    if (FindByFile(szPath) || s_cMessages >= INBOX_MAX_MESSAGES) continue;
    InboxMessage* pMessage = ReadMessage(szPath, s_nReadFolder);
    if (!pMessage) continue;
    pMessage->fSeen = TRUE;
    s_apMessages[s_cMessages++] = pMessage;
    return TRUE;
  }
}

int InboxScanFolders(void) {
  for (int i = 0; i < s_cMessages; i++) s_apMessages[i]->fSeen = FALSE;
  int cNew = 0;
  for (int nFolder = 0; nFolder < INBOX_FOLDER_COUNT; nFolder++) cNew += ScanFolder(nFolder);
  return cNew;
}

void InboxDropUnseen(void) {
  int cKept = 0;
  for (int i = 0; i < s_cMessages; i++) {
    if (s_apMessages[i]->fSeen)
      s_apMessages[cKept++] = s_apMessages[i];
    else
      InboxFreeMessage(s_apMessages[i]);
  }
  s_cMessages = cKept;
}

void InboxFreeAll(void) {
  EndFolderSearch();
  s_nReadFolder = INBOX_FOLDER_COUNT;
  for (int i = 0; i < s_cMessages; i++) InboxFreeMessage(s_apMessages[i]);
  s_cMessages = 0;
}

int InboxMessagesOf(int nFolder, InboxMessage** apOut, int cMax) {
  int c = 0;
  for (int i = 0; i < s_cMessages && c < cMax; i++)
    if (s_apMessages[i]->lFolder == nFolder) apOut[c++] = s_apMessages[i];
  return c;
}
