// The keyword table of the script language and KeywordToCode, which turns a message name with an
// optional decimal offset into its message code.
#include "script.h"

const KeywordEntry g_aKeywords[] = {
    {TEXT("WM_SAVE_ACTIVEDESKTOP"), WM_SAVE_ACTIVEDESKTOP},
    {TEXT("WM_RESTORE_ACTIVEDESKTOP"), WM_RESTORE_ACTIVEDESKTOP},
    {TEXT("WM_GETDLGCODE"), 0x87},
    {TEXT("WM_COMMANDWAIT"), WM_COMMANDWAIT},
    {TEXT("WM_WAIT_IDLE"), WM_WAIT_IDLE},
    {TEXT("WM_COMMAND"), 0x111},
    {TEXT("WM_NOTIFY"), 0x4E},
    {TEXT("WM_USER"), 0x400},
    {TEXT("LVM_FINDITEM"), 0x1053},
    {TEXT("LVM_SETITEM"), 0x104C},
    {TEXT("LVM_GETITEM"), 0x104B},
    {TEXT("LVM_GETFOCUSEDITEM"), LVM_GETFOCUSEDITEM},
    {TEXT("TVM_SETFOCUSEDITEM"), TVM_SETFOCUSEDITEM},
    {TEXT("TVM_GETFOCUSEDITEM"), TVM_GETFOCUSEDITEM},
    {TEXT("WM_GETIDFIRSTVISIBLEFLOATCHILD"), WM_GETIDFIRSTVISIBLEFLOATCHILD},
    {TEXT("WM_SETFOCUSBYIDANDCLASS"), WM_SETFOCUSBYIDANDCLASS},
    {TEXT("WM_SETTEXT"), 0xC},
    {TEXT("WM_GETTEXT"), 0xD},
    {TEXT("WM_GETMRUREGISTRYTEXT"), WM_GETMRUREGISTRYTEXT},
    {TEXT("WM_CALL"), WM_CALL},
    {TEXT("WM_EXECUTE"), WM_EXECUTE},
    {TEXT("WM_PAUSE"), WM_PAUSE},
    {TEXT("WM_APPLYDATA"), WM_APPLYDATA},
    {TEXT("WM_APPLYCOMMAND"), WM_APPLYCOMMAND},
    {TEXT("WM_CLOSEWINDOW"), WM_CLOSEWINDOW},
    {TEXT("WM_MYACTIVATE"), WM_MYACTIVATE},
    {TEXT("WM_MYSETFOCUS"), WM_MYSETFOCUS},
    {TEXT("WM_GETIDFROMRANGE"), WM_GETIDFROMRANGE},
    {TEXT("TB_GETBUTTONTEXT"), 0x44B},
    {TEXT("TB_ISBUTTONCHECKED"), 0x40A},
    {TEXT("TB_CHECKBUTTON"), 0x402},
    {TEXT("WM_VISIBLE"), WM_VISIBLE},
    {TEXT("WM_WAIT_NOTIFY_MESSAGE"), WM_WAIT_NOTIFY_MESSAGE},
    {TEXT("WM_ERASE_STRING"), WM_ERASE_STRING},
    {TEXT("WM_NULL_STRING"), WM_NULL_STRING},
    {TEXT("WM_SETOBSID"), WM_SETOBSID},
    {TEXT("WM_GETOBSID"), WM_GETOBSID},
    {TEXT("EM_SETSEL"), 0xB1},
    {TEXT("WM_CHAR"), 0x102},
    {TEXT("WM_KEYDOWN"), 0x100},
    {TEXT("WM_KEYUP"), 0x101},
    {TEXT("WM_CLOSE"), 0x10},
    {TEXT("WM_DESTROY"), 0x2},
    {TEXT("WM_MOUSEMOVE"), 0x200},
    {TEXT("WM_LBUTTONUP"), 0x202},
    {TEXT("WM_LBUTTONDOWN"), 0x201},
    {TEXT("BM_CLICK"), 0xF5},
    {TEXT("WM_GOTOACTION"), WM_GOTOACTION},
    {TEXT("WM_LBUTTONDOWNBOXSELECT"), WM_LBUTTONDOWNBOXSELECT},
    {TEXT("TCM_SETCURFOCUS"), 0x1330},
    {TEXT("TCM_SETCURSEL"), 0x130C},
    {TEXT("CB_SELECTSTRING"), 0x14D},
    {TEXT("CB_FINDSTRING"), 0x14C},
    {TEXT("CB_SETCURSEL"), 0x14E},
    {TEXT("CB_GETCURSEL"), 0x147},
    {TEXT("EM_GETSEL"), 0xB0},
};
const int g_nKeywords = (int)(sizeof(g_aKeywords) / sizeof(g_aKeywords[0]));

// The keywords are ASCII: a text equals one when it has its length and the same letters in
// either case. (Cheaper than a general case-insensitive compare; loading runs this per line.)
static BOOL EqualsKeyword(LPCWSTR psz, size_t cch, LPCWSTR pszKeyword) {
  size_t i = 0;
  for (; i < cch; i++) {
    WCHAR k = pszKeyword[i];
    if (k == 0) return FALSE;
    WCHAR c = psz[i];
    if (c >= 'a' && c <= 'z') c = (WCHAR)(c - 'a' + 'A');
    if (c != k) return FALSE;
  }
  return pszKeyword[i] == 0;
}

UINT KeywordToCode(LPWSTR pszKeyword) {
  if (!pszKeyword) return 0;
  LPWSTR psz = SkipSpace(pszKeyword);
  // The first "+" or "-" ends the name; the decimal number after it (with its own sign) is the
  // offset, always added: the separator itself only separates.
  LONG lOffset = 0;
  for (LPWSTR p = psz; *p; p++) {
    if (*p == '+' || *p == '-') {
      *p = 0;
      lOffset = DecimalToLong(SkipSpace(p + 1), NULL);
      break;
    }
  }
  TrimBlanks(psz);
  size_t cch = wcslen(psz);
  for (int i = 0; i < g_nKeywords; i++) {
    if (EqualsKeyword(psz, cch, g_aKeywords[i].pszKeyword)) return g_aKeywords[i].uCode + (UINT)lOffset;
  }
  return (UINT)DecimalToLong(psz, NULL) + (UINT)lOffset;
}
