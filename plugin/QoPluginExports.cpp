// The functions the file manager calls: Total Commander's Lister on Windows, Double
// Commander's on Linux, with the same names and arguments. Each is thin and wraps its
// body in one guard: no exception may cross into the host, which would take the whole
// program down.

#ifdef _WIN32
#include <windows.h>

#include "plugin/QoBitmapHandle.h"
#include "viewer/win32/WLXFormUnit.h"
#else
#include "viewer/qt/WLXFormUnit.h"
#endif

#include <cstdint>
#include <cstring>
#include <string>

#include "decode/QoThumbnail.h"
#include "engine/QoLoadSource.h"
#include "plugin/QoListerSource.h"
#include "plugin/QoUtf16.h"

namespace {

#ifdef _WIN32
// The Lister's window handles; the W functions take UTF-16 as wchar_t, the others the
// system's ANSI code page.
using TQoListerWindow = HWND;
using TQoWideChar = wchar_t;
#define QO_LISTER_EXPORT __declspec(dllexport)
#define QO_LISTER_CALL __stdcall
#else
// Double Commander hands its parent widget over as a QWidget* and takes the viewer's
// widget back; the W functions take UTF-16 as 16-bit units, the others UTF-8.
using TQoListerWindow = void*;
using TQoWideChar = char16_t;
#define QO_LISTER_EXPORT __attribute__((visibility("default")))
#define QO_LISTER_CALL
#endif

// The host's record of default parameters; this plug-in keeps no settings.
constexpr int kDefaultIniNameLength = 260;
struct TQoListDefaultParams {
  int Size;
  uint32_t PluginInterfaceVersionLow;
  uint32_t PluginInterfaceVersionHi;
  char DefaultIniName[kDefaultIniNameLength];
};

// The load-next and send-command answers of the Lister interface.
constexpr int kListPluginOk = 0;
constexpr int kListPluginError = 1;

// The Lister's commands as they reach a plug-in: its own Copy (Ctrl+C), and new show
// flags after the user changed the Lister's options.
constexpr int kListCommandCopy = 1;
constexpr int kListCommandNewParams = 2;

// The show flags of the host's dark mode (Total Commander 10 and later): dark colours,
// and dark colours drawn by the system's own dark theme.
constexpr int kShowDarkMode = 128;
constexpr int kShowDarkModeNative = 256;

// Every file from 1 byte to just under 4 MiB is offered to the plug-in.
constexpr char kDetectString[] = "(SIZE>0)&(SIZE<4194304)";

template <class Result, class Body>
Result Guarded(Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// The file name of the char* functions, as UTF-8.
std::string Utf8OfNarrow(const char* text) {
  if (!text) return std::string();
#ifdef _WIN32
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) throw EQoError("Cannot convert the file name");
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  return QoUtf8OfUtf16(wide.c_str());
#else
  return text;
#endif
}

#ifdef _WIN32
// The viewer window of a handle this module created, or nil.
TprWLXForm* FormOf(TQoListerWindow window) {
  return dynamic_cast<TprWLXForm*>(TkivWinControl::FindControl(window));
}

TQoListerWindow OpenForm(TQoListerWindow parent, std::unique_ptr<TQoCandidates> candidates) {
  return TprWLXForm::Open(parent, std::move(*candidates));
}

void CloseForm(TprWLXForm* form) {
  delete form;
}
#else
TprWLXForm* FormOf(TQoListerWindow window) {
  return TprWLXForm::FindForm(window);
}

TQoListerWindow OpenForm(TQoListerWindow parent, std::unique_ptr<TQoCandidates> candidates) {
  return TprWLXForm::Open(static_cast<QWidget*>(parent), std::move(*candidates));
}

void CloseForm(TprWLXForm* form) {
  form->Close();
}
#endif

void ApplyShowFlags(TprWLXForm& form, int showFlags) {
  form.SetDarkMode((showFlags & kShowDarkMode) != 0, (showFlags & kShowDarkModeNative) != 0);
}

// The show flags also say whether the user insists on an image (kShowForceShow).
TQoListerWindow Load(TQoListerWindow parentWin, const std::string& fileToLoad, int showFlags) {
  std::unique_ptr<TQoCandidates> candidates = QoListerSource(fileToLoad, showFlags);
  if (!candidates) return nullptr;
  TQoListerWindow window = OpenForm(parentWin, std::move(candidates));
  // The colours follow the host's mode from the first paint on.
  if (TprWLXForm* form = FormOf(window)) ApplyShowFlags(*form, showFlags);
  return window;
}

int LoadNext(TQoListerWindow listWin, const std::string& fileToLoad, int showFlags) {
  std::unique_ptr<TQoCandidates> candidates = QoListerSource(fileToLoad, showFlags);
  if (!candidates) return kListPluginError;
  TprWLXForm* form = FormOf(listWin);
  if (!form) return kListPluginError;
  form->LoadSource(std::move(*candidates));
  ApplyShowFlags(*form, showFlags);
  return kListPluginOk;
}

}  // namespace

extern "C" {

QO_LISTER_EXPORT TQoListerWindow QO_LISTER_CALL ListLoadW(TQoListerWindow parentWin,
                                                          TQoWideChar* fileToLoad, int showFlags) {
  return Guarded<TQoListerWindow>(
      nullptr, [&] { return Load(parentWin, QoUtf8OfUtf16(fileToLoad), showFlags); });
}

QO_LISTER_EXPORT TQoListerWindow QO_LISTER_CALL ListLoad(TQoListerWindow parentWin,
                                                         char* fileToLoad, int showFlags) {
  return Guarded<TQoListerWindow>(
      nullptr, [&] { return Load(parentWin, Utf8OfNarrow(fileToLoad), showFlags); });
}

QO_LISTER_EXPORT int QO_LISTER_CALL ListLoadNextW(TQoListerWindow, TQoListerWindow listWin,
                                                  TQoWideChar* fileToLoad, int showFlags) {
  return Guarded(kListPluginError,
                 [&] { return LoadNext(listWin, QoUtf8OfUtf16(fileToLoad), showFlags); });
}

QO_LISTER_EXPORT int QO_LISTER_CALL ListLoadNext(TQoListerWindow, TQoListerWindow listWin,
                                                 char* fileToLoad, int showFlags) {
  return Guarded(kListPluginError,
                 [&] { return LoadNext(listWin, Utf8OfNarrow(fileToLoad), showFlags); });
}

QO_LISTER_EXPORT void QO_LISTER_CALL ListCloseWindow(TQoListerWindow listWin) {
  Guarded(0, [&] {
    if (TprWLXForm* form = FormOf(listWin)) CloseForm(form);
    return 0;
  });
}

// Ctrl+C in the Lister copies the picture, as "Copy image" does; new parameters bring the
// host's dark mode; other commands are not the plug-in's.
QO_LISTER_EXPORT int QO_LISTER_CALL ListSendCommand(TQoListerWindow listWin, int command,
                                                    int parameter) {
  return Guarded(kListPluginError, [&] {
    TprWLXForm* form = FormOf(listWin);
    if (!form) return kListPluginError;
    if (command == kListCommandNewParams) {
      ApplyShowFlags(*form, parameter);
      return kListPluginOk;
    }
    if (command != kListCommandCopy) return kListPluginError;
    return form->RunCommand(kCmdCopyImage) ? kListPluginOk : kListPluginError;
  });
}

QO_LISTER_EXPORT void QO_LISTER_CALL ListGetDetectString(char* detectString, int maxLength) {
  Guarded(0, [&] {
    if (!detectString || maxLength <= 0) return 0;
    if (maxLength < static_cast<int>(sizeof(kDetectString))) {
      detectString[0] = '\0';
    } else {
      std::memcpy(detectString, kDetectString, sizeof(kDetectString));
    }
    return 0;
  });
}

QO_LISTER_EXPORT void QO_LISTER_CALL ListSetDefaultParams(TQoListDefaultParams*) {}

#ifdef _WIN32
// Thumbnails are asked for on Windows only; Double Commander makes its own. They are
// never forced: the host asks for every file of a folder, not for one the user insists on.
QO_LISTER_EXPORT HBITMAP QO_LISTER_CALL ListGetPreviewBitmapW(wchar_t* fileToLoad, int width,
                                                              int height, char*, int) {
  return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
    const std::unique_ptr<TQoBitmap32> thumb =
        QoMakeThumbnail(QoUtf8OfUtf16(fileToLoad), width, height);
    return thumb ? QoOpaqueBitmapHandle(*thumb) : nullptr;
  });
}

QO_LISTER_EXPORT HBITMAP QO_LISTER_CALL ListGetPreviewBitmap(char* fileToLoad, int width,
                                                             int height, char* contentBuffer,
                                                             int contentLength) {
  return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
    const std::unique_ptr<TQoBitmap32> thumb =
        QoMakeThumbnail(Utf8OfNarrow(fileToLoad), width, height);
    (void)contentBuffer;
    (void)contentLength;
    return thumb ? QoOpaqueBitmapHandle(*thumb) : nullptr;
  });
}
#endif

}  // extern "C"
