// Emulator-internal: what the control classes share: the table of system classes with their
// window procedures and screen descriptions, the per-window state maps, and notifications.
// Not part of the device API.
#ifndef PLATFORM_INTERNAL_UI_CTL_H
#define PLATFORM_INTERNAL_UI_CTL_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal_ui.h"

// Appends to *pLines the lines that show the control's content on the screen (each without
// indentation or line end); false when hwnd is not a window of that class.
typedef bool (*UiDescribeProc)(HWND hwnd, std::vector<std::u16string>* pLines);

struct UiClassInfo {
  const char16_t* pszName;     // class name
  WNDPROC pfnWndProc;          // window procedure
  int cbWndExtra;              // extra window bytes
  UiDescribeProc pfnDescribe;  // content for the screen; NULL when the text says all
};

// The system classes, ended by an entry whose pszName is NULL.
const UiClassInfo* UiSystemClasses();
// The entry of a class name (without regard to case), or NULL.
const UiClassInfo* UiFindSystemClass(const std::u16string& className);

// Window procedures of the system classes.
LRESULT CALLBACK UiButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiEditWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiStaticWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiComboBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiScrollBarWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiListViewWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiTreeViewWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiTabWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiToolbarWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiUpDownWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UiMenuWndProc(HWND, UINT, WPARAM, LPARAM);   // "#32768" (trackmenu.cpp)
// Screen descriptions of the classes that show more than their text.
bool UiButtonDescribe(HWND, std::vector<std::u16string>*);
bool UiEditDescribe(HWND, std::vector<std::u16string>*);
bool UiStaticDescribe(HWND, std::vector<std::u16string>*);
bool UiComboBoxDescribe(HWND, std::vector<std::u16string>*);
bool UiScrollBarDescribe(HWND, std::vector<std::u16string>*);
bool UiListViewDescribe(HWND, std::vector<std::u16string>*);
bool UiTreeViewDescribe(HWND, std::vector<std::u16string>*);
bool UiTabDescribe(HWND, std::vector<std::u16string>*);
bool UiToolbarDescribe(HWND, std::vector<std::u16string>*);
bool UiUpDownDescribe(HWND, std::vector<std::u16string>*);
bool UiMenuDescribe(HWND, std::vector<std::u16string>*);
// The scroll bars of any window (SB_HORZ, SB_VERT), for the screen: empty when it has none set.
std::u16string UiWindowScrollText(HWND hwnd);
// Forgets the bars of a window that is being freed (called by the core with its lock held; takes
// only the bars' own lock).
void UiWindowBarsGone(HWND hwnd);

// Per-window state of one control class. The window's own thread changes the state inside its
// window procedure while holding Lock(); other threads (the screen) read it the same way. A
// control never sends a message while it holds the lock.
template <class T>
struct UiStateMap {
  std::recursive_mutex mutex;                   // guards states and every T
  std::map<HWND, std::unique_ptr<T>> states;    // by window

  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock<std::recursive_mutex>(mutex); }
  T* Get(HWND hwnd) {  // call with the lock held
    auto it = states.find(hwnd);
    return it == states.end() ? nullptr : it->second.get();
  }
  T* Create(HWND hwnd) {  // call with the lock held
    auto& p = states[hwnd];
    p = std::make_unique<T>();
    return p.get();
  }
  void Destroy(HWND hwnd) {
    auto lock = Lock();
    states.erase(hwnd);
  }
};

// Sends WM_COMMAND (MAKEWPARAM (id, code), hwnd) to the control's parent.
void UiNotifyCommand(HWND hwnd, UINT code);
// Fills hdr with the control, its id and code, and sends WM_NOTIFY to the parent; the result.
LRESULT UiNotify(HWND hwnd, NMHDR* pHdr, UINT code);
// A number as text.
std::u16string UiNum(long long n);
// An LPARAM that is a WCHAR* (or NULL) as a string.
inline std::u16string UiTextParam(LPARAM lParam) { return UiStr(reinterpret_cast<LPCWSTR>(lParam)); }

#endif
