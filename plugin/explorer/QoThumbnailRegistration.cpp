// Registration of the thumbnail provider for the current user only, so that no
// administrator rights are needed: the class under HKCU\Software\Classes\CLSID and, for
// each extension of the catalogue, the shell's thumbnail handler entry
// HKCU\Software\Classes\.EXT\ShellEx\{e357fccd-...} naming it. Every key the registration
// creates is noted in the class's own key, so that unregistering removes exactly those
// keys and values (and leaves whatever other programs wrote, before or since).

#include <shlobj.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/QoLoadSource.h"
#include "plugin/explorer/QoThumbnailProvider.h"

namespace {

const std::wstring kClasses = L"Software\\Classes\\";
// The shell's interface for thumbnail handlers, IThumbnailProvider.
const std::wstring kThumbnailHandler = L"{e357fccd-a995-4576-b01f-234630154e96}";
// The class key's value that lists the keys the registration created.
const wchar_t kCreatedKeysValue[] = L"CreatedKeys";
const wchar_t kDescription[] = L"Orvalon thumbnail provider";

std::wstring WideOf(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::wstring ClsidText() {
  wchar_t text[40] = {};
  StringFromGUID2(kQoThumbnailProviderClsid, text, 40);
  return text;
}

std::wstring ClassKey() {
  return L"CLSID\\" + ClsidText();
}

std::wstring HandlerKey(const std::wstring& extension) {
  return extension + L"\\ShellEx\\" + kThumbnailHandler;
}

bool SameClass(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Every extension the catalogue's classes take, once, in registry order. The shell looks
// a handler up by the last extension of a name only, so entries such as ".flash.scr"
// (covered by ".scr") have no key of their own.
std::vector<std::wstring> CatalogueExtensions() {
  std::vector<std::wstring> extensions;
  std::set<std::string> seen;
  for (const TQoEngineClass& engineClass : QoDefaultRegistry().Classes()) {
    for (const std::string& extension : engineClass.Extensions.Items()) {
      if (extension.size() < 2 || extension[0] != '.' ||
          extension.find_first_of(".\\", 1) != std::string::npos ||
          !seen.insert(extension).second) {
        continue;
      }
      extensions.push_back(WideOf(extension));
    }
  }
  return extensions;
}

// The default value of root\path, empty when the key or the value is missing.
std::wstring DefaultValue(HKEY root, const std::wstring& path) {
  wchar_t buffer[512] = {};
  DWORD size = sizeof(buffer);
  if (RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  return buffer;
}

// The thumbnail handler the shell finds for an extension today, through the merged view
// of the machine's and the user's classes: the extension's own, its system association's,
// or its file type's.
std::wstring ExistingHandler(const std::wstring& extension) {
  std::wstring handler = DefaultValue(HKEY_CLASSES_ROOT, HandlerKey(extension));
  if (handler.empty()) {
    handler = DefaultValue(HKEY_CLASSES_ROOT, L"SystemFileAssociations\\" + HandlerKey(extension));
  }
  if (handler.empty()) {
    const std::wstring type = DefaultValue(HKEY_CLASSES_ROOT, extension);
    if (!type.empty())
      handler = DefaultValue(HKEY_CLASSES_ROOT, type + L"\\ShellEx\\" + kThumbnailHandler);
  }
  return handler;
}

// The keys noted by an earlier registration (relative to HKCU\Software\Classes).
std::vector<std::wstring> NotedKeys() {
  std::vector<std::wstring> keys;
  DWORD size = 0;
  const std::wstring path = kClasses + ClassKey();
  if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), kCreatedKeysValue, RRF_RT_REG_MULTI_SZ, nullptr,
                   nullptr, &size) != ERROR_SUCCESS) {
    return keys;
  }
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
  size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), kCreatedKeysValue, RRF_RT_REG_MULTI_SZ, nullptr,
                   buffer.data(), &size) != ERROR_SUCCESS) {
    return keys;
  }
  for (const wchar_t* item = buffer.data(); *item; item += wcslen(item) + 1) keys.push_back(item);
  return keys;
}

// Opens or creates HKCU\Software\Classes\path one level at a time, noting every level
// that did not exist before; the key is returned open (to be closed by the caller).
LSTATUS CreateNoted(const std::wstring& path, std::vector<std::wstring>& noted, HKEY& key) {
  key = nullptr;
  std::size_t end = 0;
  for (;;) {
    end = path.find(L'\\', end + 1);
    const std::wstring level = path.substr(0, end);
    HKEY opened = nullptr;
    DWORD disposition = 0;
    const LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, (kClasses + level).c_str(), 0, nullptr, 0,
                        KEY_READ | KEY_WRITE, nullptr, &opened, &disposition);
    if (status != ERROR_SUCCESS) return status;
    if (disposition == REG_CREATED_NEW_KEY &&
        std::find(noted.begin(), noted.end(), level) == noted.end()) {
      noted.push_back(level);
    }
    if (end == std::wstring::npos) {
      key = opened;
      return ERROR_SUCCESS;
    }
    RegCloseKey(opened);
  }
}

LSTATUS SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Creates (noting what is new) HKCU\Software\Classes\path and sets a string value in it.
LSTATUS WriteNoted(const std::wstring& path, const wchar_t* name, const std::wstring& value,
                   std::vector<std::wstring>& noted) {
  HKEY key = nullptr;
  LSTATUS status = CreateNoted(path, noted, key);
  if (status != ERROR_SUCCESS) return status;
  status = SetString(key, name, value);
  RegCloseKey(key);
  return status;
}

// True when HKCU\Software\Classes\path exists and holds neither keys nor values.
bool EmptyKey(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (kClasses + path).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  DWORD subkeys = 0, values = 0;
  const LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                          nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(QoModuleHandle(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

HRESULT QoRegisterThumbnailProvider() {
  const std::wstring module = ModulePath();
  if (module.empty()) return HRESULT_FROM_WIN32(GetLastError());
  const std::wstring clsid = ClsidText();
  std::vector<std::wstring> noted = NotedKeys();
  // The class: in-process, usable from any apartment (the shell's thumbnail process
  // calls it from its worker threads).
  LSTATUS status = WriteNoted(ClassKey(), nullptr, kDescription, noted);
  if (status == ERROR_SUCCESS) {
    HKEY key = nullptr;
    status = CreateNoted(ClassKey() + L"\\InprocServer32", noted, key);
    if (status == ERROR_SUCCESS) {
      status = SetString(key, nullptr, module);
      if (status == ERROR_SUCCESS) status = SetString(key, L"ThreadingModel", L"Both");
      RegCloseKey(key);
    }
  }
  // The extensions, except those whose files another provider already draws (Windows'
  // own or another program's): that one stays.
  for (const std::wstring& extension : CatalogueExtensions()) {
    if (status != ERROR_SUCCESS) break;
    const std::wstring existing = ExistingHandler(extension);
    if (!existing.empty() && !SameClass(existing, clsid)) continue;
    status = WriteNoted(HandlerKey(extension), nullptr, clsid, noted);
  }
  // The note goes last, so that it lists every key written, even after a failure.
  std::wstring list;
  for (const std::wstring& key : noted) list += key + L'\0';
  list += L'\0';
  HKEY classKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (kClasses + ClassKey()).c_str(), 0, KEY_WRITE, &classKey) ==
      ERROR_SUCCESS) {
    const LSTATUS noteStatus = RegSetValueExW(classKey, kCreatedKeysValue, 0, REG_MULTI_SZ,
                                              reinterpret_cast<const BYTE*>(list.data()),
                                              static_cast<DWORD>(list.size() * sizeof(wchar_t)));
    RegCloseKey(classKey);
    if (status == ERROR_SUCCESS) status = noteStatus;
  }
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return HRESULT_FROM_WIN32(status);
}

HRESULT QoUnregisterThumbnailProvider() {
  const std::wstring clsid = ClsidText();
  const std::vector<std::wstring> noted = NotedKeys();
  const auto wasNoted = [&](const std::wstring& path) {
    return std::find(noted.begin(), noted.end(), path) != noted.end();
  };
  // Handler entries that name this class: a key the registration created goes, in a key
  // that was there before only the value it set.
  for (const std::wstring& extension : CatalogueExtensions()) {
    const std::wstring path = HandlerKey(extension);
    if (!SameClass(DefaultValue(HKEY_CURRENT_USER, kClasses + path), clsid)) continue;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (kClasses + path).c_str(), 0, KEY_READ | KEY_WRITE,
                      &key) != ERROR_SUCCESS) {
      continue;
    }
    RegDeleteValueW(key, nullptr);
    RegCloseKey(key);
    if (wasNoted(path) && EmptyKey(path))
      RegDeleteKeyW(HKEY_CURRENT_USER, (kClasses + path).c_str());
  }
  // The class key is this provider's alone; then the keys created on the way to the
  // entries, deepest first, each only while nothing else has been put in it.
  LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, (kClasses + ClassKey()).c_str());
  if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
  std::vector<std::wstring> levels = noted;
  std::stable_sort(levels.begin(), levels.end(), [](const std::wstring& a, const std::wstring& b) {
    return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
  });
  for (const std::wstring& level : levels) {
    if (EmptyKey(level)) RegDeleteKeyW(HKEY_CURRENT_USER, (kClasses + level).c_str());
  }
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return HRESULT_FROM_WIN32(status);
}
