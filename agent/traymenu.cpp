// The tray menu: built from the bookmarks tree on every tap of the tray icon, and the commands
// behind it (save, restore, delete, update database, help, exit).
#include "agent.h"

#include "database.h"

LPWSTR GetBookmarkLabel(const Node* pBookmark, LPWSTR pszOut) {
  return NodeFormatLabel(pBookmark, pszOut, BOOKMARK_LABEL_CCH);
}

LPCWSTR GetBookmarkMenuText(const Node* pBookmark, LPWSTR pszBuffer) {
  // An emptied name would give an empty item: the bookmark is labelled as one without a name
  // (the writer stores that label for it, so it comes back the same after a restart).
  if (pBookmark->pszDisplayName && pBookmark->pszDisplayName[0]) return pBookmark->pszDisplayName;
  return GetBookmarkLabel(pBookmark, pszBuffer);
}

HWND FindReturnFocusWindow(void) {
  // The agent's own windows are passed over: its hidden window (in front while its menu is
  // shown) and its About box must never become what a save captures or a restore returns to.
  HWND w = GetForegroundWindow();
  for (;;) {
    w = GetWindow(w, GW_HWNDNEXT);
    if (!w) return NULL;
    if (!IsWindowVisible(w)) continue;
    WCHAR szClass[101];
    szClass[0] = 0;
    GetClassNameW(w, szClass, 101);
    if (_wcsicmp(szClass, TEXT("SipWndClass")) == 0) continue;
    if (IsAgentWindow(w)) continue;
    return w;
  }
}

// The menu is built on the window thread while the worker may append a bookmark it has just saved
// (NodeAppendChild links it with a release store): the list's links are read with acquire loads,
// so a bookmark seen is seen whole, and the walks stop at the count taken first.
static Node* FirstBookmark(void) {
  return g_pBookmarksRoot ? __atomic_load_n(&g_pBookmarksRoot->pChild, __ATOMIC_ACQUIRE) : NULL;
}
static Node* NextBookmark(const Node* p) { return __atomic_load_n(&p->pNext, __ATOMIC_ACQUIRE); }

static int CountBookmarks(void) {
  int n = 0;
  for (Node* p = FirstBookmark(); p; p = NextBookmark(p)) ++n;
  return n;
}

// Bookmark nPosition (1-based) of the list as the menu showed it, or NULL.
static Node* NthBookmark(int nPosition) {
  Node* p = FirstBookmark();
  for (int i = 1; p && i < nPosition; ++i) p = NextBookmark(p);
  return nPosition >= 1 ? p : NULL;
}

HMENU AppendBookmarkItems(HMENU hPopup, HMENU* ahSubmenus, int nBookmarks, int* pnSubmenus) {
  *pnSubmenus = 0;
  if (!FirstBookmark() || nBookmarks <= 0) return NULL;
  int* anGroupOf = (int*)LocalAlloc(LMEM_FIXED, nBookmarks * sizeof(int));
  if (!anGroupOf) return NULL;
  HMENU hMore = CreatePopupMenu();
  BOOL fSeparator = FALSE;
  UINT uGrayed = IsWorkerBusy() ? MF_GRAYED : 0;
  WCHAR szLabel[BOOKMARK_LABEL_CCH];
  int i = 0;
  for (Node* b = FirstBookmark(); b && i < nBookmarks; b = NextBookmark(b), ++i) {
    LPCWSTR pszLabel = GetBookmarkMenuText(b, szLabel);
    if (b->fMenuRoot) {
      if (!fSeparator) {
        InsertMenuW(hPopup, IDM_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, NULL);
        fSeparator = TRUE;
      }
      InsertMenuW(hPopup, IDM_EXIT, MF_BYCOMMAND | MF_STRING | uGrayed, i + 1, pszLabel);
      continue;
    }
    int nGroup = -1;
    int j = 0;
    for (Node* a = FirstBookmark(); a != b; a = NextBookmark(a), ++j) {
      if (!a->fMenuRoot && a->pszName && b->pszName && _wcsicmp(a->pszName, b->pszName) == 0) {
        nGroup = anGroupOf[j];
        break;
      }
    }
    if (nGroup < 0) {
      HMENU hSubmenu = CreatePopupMenu();
      ahSubmenus[*pnSubmenus] = hSubmenu;
      WCHAR szTitle[102] = TEXT("&");
      AppendTextCut(szTitle, 102, b->pszName);
      AppendMenuW(hMore, MF_POPUP | uGrayed, (UINT_PTR)hSubmenu, szTitle);
      nGroup = (*pnSubmenus)++;
    }
    anGroupOf[i] = nGroup;
    AppendMenuW(ahSubmenus[nGroup], MF_STRING, i + 1, pszLabel);
  }
  LocalFree(anGroupOf);
  if (*pnSubmenus == 0) {
    DestroyMenu(hMore);
    return NULL;
  }
  return hMore;
}

void DestroyBookmarkSubmenus(HMENU hMore, HMENU* ahSubmenus, int nSubmenus) {
  // The submenus are items of hMore: take them out first so that each is destroyed once.
  for (int i = 0; i < nSubmenus; ++i) RemoveMenu(hMore, 0, MF_BYPOSITION);
  for (int i = 0; i < nSubmenus; ++i) DestroyMenu(ahSubmenus[i]);
  DestroyMenu(hMore);
}

void ReloadDatabase(HWND hwnd) {
  HCURSOR hPrevious = SetCursor(LoadCursorW(NULL, IDC_WAIT));
  if (g_pApplicationsRoot) NodeFree(g_pApplicationsRoot);
  g_pApplicationsRoot = NULL;
  if (g_pTemplatesRoot) NodeFree(g_pTemplatesRoot);
  g_pTemplatesRoot = NULL;
  BOOL fLoaded = LoadAppDatabase();
  SetCursor(hPrevious);
  if (!fLoaded) ReportMissingDatabase(hwnd);
}

void DeleteBookmark(int nPosition) {
  // The question runs a message loop: the tray menu may open again meanwhile. A second deletion
  // asked there could free the bookmark this one holds, so it is not asked.
  if (g_fDeleteQuestionOpen) return;
  Node* pBookmark = NthBookmark(nPosition);
  if (!pBookmark) return;
  WCHAR szLabel[BOOKMARK_LABEL_CCH];
  LPCWSTR pszName = GetBookmarkMenuText(pBookmark, szLabel);
  // The question holds the name cut so that the whole text fits its buffer of 1000 characters.
  WCHAR szName[900];
  szName[0] = 0;
  AppendTextCut(szName, 900, pszName);
  WCHAR szText[1000];
  wsprintfW(szText, TEXT("Delete '\"%s\"' bookmark. Are you sure?"), szName);
  // The agent may close while the question is open (Exit chosen from the tray menu it lets open):
  // it then leaves the list to this frame (g_fBookmarksLeftToQuestion), and g_pBookmarksRoot is
  // NULL by the time the question returns.
  Node* pRoot = g_pBookmarksRoot;
  g_fDeleteQuestionOpen = 1;
  int nAnswer = MessageBoxW(NULL, szText, AGENT_CLASS_NAME, MB_SETFOREGROUND | MB_ICONWARNING | MB_YESNO);
  g_fDeleteQuestionOpen = 0;
  BOOL fClosed = g_fBookmarksLeftToQuestion;
  g_fBookmarksLeftToQuestion = 0;
  // Closed while its worker still ran: the list stays with the worker, untouched.
  if (!fClosed && g_pBookmarksRoot != pRoot) return;
  if (nAnswer == IDYES) {
    // A restore or save started from the menu while the question was open may be using this very
    // bookmark (or appending to the list): nothing is freed under the worker.
    if (!fClosed && WorkerHasRequest()) {
      wsprintfW(szText, TEXT("'\"%s\"' bookmark cannot be deleted while a bookmark is being saved or restored. Please try again later."), szName);
      MessageBoxW(NULL, szText, AGENT_CLASS_NAME, MB_SETFOREGROUND | MB_ICONERROR);
    } else if (NodeUnlinkChild(pRoot, pBookmark)) {
      NodeFree(pBookmark);
      WriteTree(g_szBookmarksPath, pRoot, TRUE);
    }
  }
  // The agent closed meanwhile after its worker had ended: the list is this frame's to free.
  if (fClosed) NodeFree(pRoot);
}

// "&Help": the help viewer with the help file's name as its command line.
static void StartHelp(void) {
  WCHAR szCommandLine[MAX_PATH] = TEXT("Ostrel.htp");
  PROCESS_INFORMATION pi;
  memset(&pi, 0, sizeof pi);
  if (CreateProcessW(TEXT("peghelp.exe"), szCommandLine, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

// Hands a request to the worker: the values are written before it wakes. Only a worker that was
// waiting (suspended) takes a request; one resumed while it runs (in the short time before it
// greys the menu) adds nothing, and the worker runs one request with the values written last.
static void StartRequest(BOOL fSave, HWND hwndTarget) {
  g_fSaveRequest = fSave ? 1 : 0;
  g_hSaveTarget = hwndTarget;
  g_dwSaveTargetProcess = 0;
  if (hwndTarget) GetWindowThreadProcessId(hwndTarget, &g_dwSaveTargetProcess);
  if (ResumeThread(g_hWorkerThread) == 1) g_nRequestsStarted++;
}

static void RunTrayCommand(HWND hwnd, UINT nCommand, BOOL fShift, HWND hwndTarget, int nBookmarks) {
  switch (nCommand) {
    case IDM_ABOUT:
      ShowAboutBox();
      return;
    case IDM_HELP:
      StartHelp();
      return;
    case IDM_UPDATEDB:
      ReloadDatabase(hwnd);
      return;
    case IDM_SAVEBOOKMARK:
      SetForegroundWindow(hwndTarget);
      if (g_pApplicationsRoot) StartRequest(TRUE, hwndTarget);
      return;
    case IDM_EXIT:
      PostMessageW(g_hAgentWnd, WM_CLOSE, 0, 0);
      return;
  }
  if (nCommand >= 1 && (int)nCommand <= nBookmarks && g_pApplicationsRoot) {
    g_nRestoreIndex = (LONG)nCommand;
    if (fShift) {
      DeleteBookmark((int)nCommand);
    } else {
      SetForegroundWindow(hwndTarget);
      StartRequest(FALSE, hwndTarget);
    }
  }
}

void ShowTrayMenu(HWND hwnd) {
  RECT rc;
  GetWindowRect(g_hAgentWnd, &rc);
  int x = rc.right - 80, y = rc.bottom - 2;
  HWND hwndTarget = FindReturnFocusWindow();
  g_fMenuOpen = 1;

  int nBookmarks = CountBookmarks();
  HMENU* ahSubmenus = NULL;
  if (g_pBookmarksRoot) ahSubmenus = (HMENU*)LocalAlloc(LMEM_FIXED, (nBookmarks + 1) * sizeof(HMENU));
  int nSubmenus = 0;

  HMENU hMenu = LoadMenuW(g_hInstance, MAKEINTRESOURCEW(IDM_TRAYMENU));
  HMENU hPopup = GetSubMenu(hMenu, 0);
  UINT uGrayed = IsWorkerBusy() ? MF_GRAYED : MF_ENABLED;
  EnableMenuItem(hPopup, IDM_SAVEBOOKMARK, MF_BYCOMMAND | uGrayed);
  EnableMenuItem(hPopup, IDM_UPDATEDB, MF_BYCOMMAND | uGrayed);
  HMENU hMore = NULL;
  if (g_pBookmarksRoot && ahSubmenus) {
    hMore = AppendBookmarkItems(hPopup, ahSubmenus, nBookmarks, &nSubmenus);
    if (hMore)
      InsertMenuW(hPopup, IDM_EXIT, MF_BYCOMMAND | MF_POPUP | (IsWorkerBusy() ? MF_GRAYED : 0), (UINT_PTR)hMore,
                  TEXT("&More BookMarks..."));
    InsertMenuW(hPopup, IDM_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, NULL);
  }

  SetForegroundWindow(g_hAgentWnd);
  UINT nCommand = (UINT)TrackPopupMenuEx(hPopup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, x,
                                         y, g_hAgentWnd, NULL);
  BOOL fShift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;

  if (hMore) {
    // hMore is an item of hPopup: take it out so that DestroyMenu (hMenu) does not free it too.
    int nItems = GetMenuItemCount(hPopup);
    for (int i = 0; i < nItems; ++i) {
      if (GetSubMenu(hPopup, i) == hMore) {
        RemoveMenu(hPopup, i, MF_BYPOSITION);
        break;
      }
    }
    DestroyBookmarkSubmenus(hMore, ahSubmenus, nSubmenus);
  }
  DestroyMenu(hMenu);
  if (ahSubmenus) LocalFree(ahSubmenus);
  PostMessageW(hwnd, WM_NULL, 0, 0);
  g_fMenuOpen = 0;

  RunTrayCommand(hwnd, nCommand, fShift, hwndTarget, nBookmarks);
}
