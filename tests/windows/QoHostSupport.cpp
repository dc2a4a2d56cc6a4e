#include "QoHostSupport.h"

#include <tlhelp32.h>

#include <fstream>
#include <iterator>

namespace qohost {

// Every check reports through this; calling it while empty throws std::bad_function_call.
std::function<void(bool, const std::string&)> check;
std::string folder;

TPlugin::TPlugin(HMODULE plugin)
    : LoadW(ExportOf<TListLoadW>(plugin, "ListLoadW")),
      LoadA(ExportOf<TListLoadA>(plugin, "ListLoad")),
      NextW(ExportOf<TListLoadNextW>(plugin, "ListLoadNextW")),
      NextA(ExportOf<TListLoadNextA>(plugin, "ListLoadNext")),
      Close(ExportOf<TListCloseWindow>(plugin, "ListCloseWindow")),
      SendCommand(ExportOf<TListSendCommand>(plugin, "ListSendCommand")) {}

// The wrappers below call through without testing for null, so this must hold before they are
// used.
bool TPlugin::Complete() const {
  return LoadW && LoadA && NextW && NextA && Close && SendCommand;
}

HWND TPlugin::Load(HWND parent, const std::string& name, int showFlags) const {
  std::wstring wide = Wide(name);
  return LoadW(parent, wide.data(), showFlags);
}

int TPlugin::Next(HWND parent, HWND viewer, const std::string& name, int showFlags) const {
  std::wstring wide = Wide(name);
  return NextW(parent, viewer, wide.data(), showFlags);
}

std::string Path(const std::string& name) {
  // The separator follows the folder's own style: "C:/data" gives "C:/data/a.bsc", "C:\data" gives
  // "C:\data\a.bsc".
  const char separator = folder.find('/') != std::string::npos ? '/' : '\\';
  return folder + separator + name;
}

bool Exists(const std::string& name) {
  return GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<char> ReadFileBytes(const std::string& path) {
  // A missing or unreadable file yields an empty vector.
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Pump(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  // Runs at least one round even for 0 ms; dispatching here is what lets thread timers fire.
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  } while (GetTickCount64() < end);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> all;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    all.push_back(child);
  }
  return all;
}

int ThreadCount() {
  // The snapshot holds every thread in the system, so only this process's are counted.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  int n = 0;
  for (BOOL ok = Thread32First(snapshot, &entry); ok; ok = Thread32Next(snapshot, &entry)) {
    n += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return n;
}

int ThreadWindowCount() {
  int n = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND, LPARAM count) -> BOOL {
        ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

HWND VisibleThreadWindow(const wchar_t* className) {
  struct TSearch {
    const wchar_t* ClassName;
    HWND Found;
  } search{className, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<TSearch*>(data);
        // Returning FALSE stops the enumeration at the first match.
        if (ClassOf(window) == s->ClassName && IsWindowVisible(window)) {
          s->Found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

HWND Find(HWND parent, const wchar_t* className, const wchar_t* caption) {
  return FindWindowExW(parent, nullptr, className, caption);
}

HWND BoxOf(HWND form, const wchar_t* caption) {
  HWND label = Find(form, L"Static", caption);
  // The box is taken to be the control right after its label in the window order.
  return label ? GetWindow(label, GW_HWNDNEXT) : nullptr;
}

bool Shown(HWND window) {
  return window && IsWindowVisible(window);
}

std::wstring SelectedText(HWND box) {
  const auto index = SendMessageW(box, CB_GETCURSEL, 0, 0);
  // CB_ERR (-1), when nothing is selected, gives an empty string.
  if (index < 0) return L"";
  wchar_t text[256] = {};
  SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

void Choose(HWND box, int index) {
  SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL sends no notification, so CBN_SELCHANGE is sent to the parent as if the user had
  // chosen.
  SendMessageW(GetParent(box), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(box)), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(box));
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

std::string Narrow(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // n counts the terminating zero, which resize drops; on failure n is 0 and size 1 keeps the
  // resize from underflowing.
  std::string utf8(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), n, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

void OpenContextMenu(HWND form, TIMERPROC whileOpen, UINT tick) {
  // The timer must exist before the send, because the menu's modal loop runs inside SendMessageW
  // and only the timer callback can end it.
  const UINT_PTR timer = SetTimer(nullptr, 0, tick, whileOpen);
  RECT r;
  GetWindowRect(form, &r);
  SendMessageW(Find(form, L"TQoImage"), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form),
               MAKELPARAM(r.left + 40, r.top + 80));
  KillTimer(nullptr, timer);
  // Drains messages the closed menu left behind.
  Pump(2 * tick);
}

}  // namespace qohost
