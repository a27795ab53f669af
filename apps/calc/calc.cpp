// The Calculator (\Windows\calc.exe): a four-function calculator whose main window is a dialog of
// its own class (calc.rc). Keys are worked from left to right as they are tapped: 2 + 3 * 4 =
// gives 20. A division by zero shows "Error" until the next key.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc.h"
#include "world.h"

namespace {

const size_t kMaxDigits = 12;  // the longest number the user can type

struct CalcState {
  double dAccumulator = 0;   // the result so far
  int nPendingOp = 0;        // the operator key waiting for its right operand (0: none)
  std::string entry;         // the number being typed ("" when none)
  bool fError = false;       // "Error" is shown
};

CalcState s_calc;

std::string CalcFormat(double d) {
  char sz[40];
  snprintf(sz, sizeof(sz), "%.10g", d);
  std::string s = sz;
  if (s == "-0") s = "0";
  return s;
}

void CalcShow(HWND hwnd, const std::string& text) {
  std::basic_string<WCHAR> w(text.begin(), text.end());
  SetDlgItemTextW(hwnd, CALC_IDC_DISPLAY, w.c_str());
}

void CalcClear(HWND hwnd) {
  s_calc = CalcState();
  CalcShow(hwnd, "0");
}

// Applies the pending operator; false on a division by zero.
bool CalcApply(double dRight) {
  switch (s_calc.nPendingOp) {
    case CALC_IDC_ADD: s_calc.dAccumulator += dRight; break;
    case CALC_IDC_SUBTRACT: s_calc.dAccumulator -= dRight; break;
    case CALC_IDC_MULTIPLY: s_calc.dAccumulator *= dRight; break;
    case CALC_IDC_DIVIDE:
      if (dRight == 0) return false;
      s_calc.dAccumulator /= dRight;
      break;
    default: s_calc.dAccumulator = dRight; break;
  }
  return true;
}

void CalcOnDigit(HWND hwnd, char c) {
  if (s_calc.fError) CalcClear(hwnd);
  if (c == '.') {
    if (s_calc.entry.find('.') != std::string::npos) return;
    if (s_calc.entry.empty()) s_calc.entry = "0";
  } else if (s_calc.entry == "0") {
    s_calc.entry.clear();
  }
  if (s_calc.entry.size() >= kMaxDigits) return;
  s_calc.entry += c;
  CalcShow(hwnd, s_calc.entry);
}

// An operator or "=": the typed number (if any) completes the pending operation.
void CalcOnOperator(HWND hwnd, int nOp) {
  if (s_calc.fError) return;
  if (!s_calc.entry.empty()) {
    double dRight = strtod(s_calc.entry.c_str(), NULL);
    s_calc.entry.clear();
    if (!CalcApply(dRight)) {
      s_calc = CalcState();
      s_calc.fError = true;
      CalcShow(hwnd, "Error");
      return;
    }
  }
  s_calc.nPendingOp = nOp == CALC_IDC_EQUALS ? 0 : nOp;
  CalcShow(hwnd, CalcFormat(s_calc.dAccumulator));
}

void CalcOnCommand(HWND hwnd, WPARAM wParam) {
  int id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED) return;
  if (id >= CALC_IDC_DIGIT0 && id <= CALC_IDC_DIGIT0 + 9)
    CalcOnDigit(hwnd, (char)('0' + id - CALC_IDC_DIGIT0));
  else if (id == CALC_IDC_POINT)
    CalcOnDigit(hwnd, '.');
  else if (id >= CALC_IDC_ADD && id <= CALC_IDC_EQUALS)
    CalcOnOperator(hwnd, id);
  else if (id == CALC_IDC_CLEAR)
    CalcClear(hwnd);
  else if (id == IDCANCEL)  // Escape or the caption's close box
    DestroyWindow(hwnd);
}

INT_PTR CALLBACK CalcDlgProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM) {
  switch (uMsg) {
    case WM_INITDIALOG:
      CalcClear(hwnd);
      return TRUE;
    case WM_COMMAND:
      CalcOnCommand(hwnd, wParam);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return FALSE;
  }
  return FALSE;
}

int CalcMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nShow) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = DefDlgProcW;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = hInstance;
  wc.lpszClassName = CALC_CLASS;
  if (!RegisterClassW(&wc)) return 1;
  HWND hwnd = CreateDialogParamW(hInstance, MAKEINTRESOURCEW(CALC_IDD_MAIN), NULL, CalcDlgProc, 0);
  if (!hwnd) return 1;
  ShowWindow(hwnd, nShow);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    if (IsWindow(hwnd) && IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}

// A fresh device: the Calculator in the Start menu.
BOOL CalcSeed(void) {
  CreateDirectoryW(TEXT("\\Windows"), NULL);
  CreateDirectoryW(TEXT("\\Windows\\Start Menu"), NULL);
  CreateDirectoryW(TEXT("\\Windows\\Start Menu\\Programs"), NULL);
  WCHAR szShortcut[] = CALC_SHORTCUT;
  WCHAR szTarget[] = CALC_PATH;
  return SHCreateShortcut(szShortcut, szTarget) ? TRUE : FALSE;
}

const bool s_fCalcRegistered = WorldRegisterApp({CALC_PATH, CalcMain, CalcSeed, FALSE, 190});

}  // namespace
