// Plays Explorer against the registered thumbnail provider: the class is the one the
// registry names for the file's extension, created through COM in the multi-threaded
// apartment, handed a stream and asked for a square thumbnail, as the shell's thumbnail
// cache does. Each line of the manifest is "file<TAB>named<TAB>size<TAB>expected":
// named 1 gives the provider a file stream (its Stat names the file), 0 a stream in
// memory without a name; expected is the native tool's PNG for the same file and box,
// "fail" when the provider must give E_FAIL, or "any" for a damaged file, which may give
// a picture or E_FAIL but must never take the process down. The lines run on two threads
// at once. Then streams that fail to read, and streams of the size limit or more, whatever
// their Stat says, must fail without reading past the limit.
//   QoThumbsCheck.exe EXTENSION MANIFEST

#include <shlwapi.h>
#include <thumbcache.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../QoWindowsCheck.h"

namespace {

std::mutex gOutput;
int gPassed = 0, gFailed = 0;

void Check(bool ok, const std::string& what) {
  const std::lock_guard<std::mutex> lock(gOutput);
  std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
  std::fflush(stdout);
  ++(ok ? gPassed : gFailed);
}

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stream over bytes in memory with the faults a shell stream can have: a name or none,
// a size its Stat declares that differs from what it holds, and a read error after some
// bytes. It counts the bytes it handed out.
class TTestStream final : public IStream {
 public:
  TTestStream(std::vector<uint8_t> bytes, uint64_t declared, std::size_t failAt)
      : bytes_(std::move(bytes)), declared_(declared), failAt_(failAt) {}
  std::size_t Delivered() const { return delivered_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IStream) ||
        IsEqualIID(riid, IID_ISequentialStream)) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // owned by the test

  HRESULT STDMETHODCALLTYPE Read(void* out, ULONG count, ULONG* got) override {
    if (got) *got = 0;
    if (position_ >= failAt_) return STG_E_READFAULT;
    std::size_t n =
        std::min<std::size_t>(count, bytes_.size() - std::min(position_, bytes_.size()));
    n = std::min(n, failAt_ - position_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n,
                static_cast<uint8_t*>(out));
    position_ += n;
    delivered_ += n;
    if (got) *got = static_cast<ULONG>(n);
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
    if (origin != STREAM_SEEK_SET || move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::size_t>(move.QuadPart);
    if (now) now->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = declared_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  std::atomic<ULONG> references_{1};
  std::vector<uint8_t> bytes_;
  uint64_t declared_;
  std::size_t failAt_;
  std::size_t position_ = 0;
  std::size_t delivered_ = 0;
};

// The class the registry names for files of the extension, as the shell looks it up: in
// the user's classes first, then the machine's (Windows merges the two views into
// HKEY_CLASSES_ROOT; Wine's view holds the machine's alone).
bool ProviderClass(const std::string& extension, CLSID& clsid) {
  const std::wstring key = Wide(extension) + L"\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";
  const std::pair<HKEY, std::wstring> places[] = {{HKEY_CURRENT_USER, L"Software\\Classes\\" + key},
                                                  {HKEY_CLASSES_ROOT, key}};
  for (const auto& [root, path] : places) {
    wchar_t text[64] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &size) ==
            ERROR_SUCCESS &&
        SUCCEEDED(CLSIDFromString(text, &clsid))) {
      return true;
    }
  }
  return false;
}

// Creates a provider, hands it the stream and asks for a thumbnail of side pixels.
HRESULT Thumbnail(const CLSID& clsid, IStream* stream, UINT side, HBITMAP& bitmap) {
  bitmap = nullptr;
  IInitializeWithStream* init = nullptr;
  HRESULT result =
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IInitializeWithStream),
                       reinterpret_cast<void**>(&init));
  if (FAILED(result)) return result;
  IThumbnailProvider* provider = nullptr;
  result = init->Initialize(stream, STGM_READ);
  if (SUCCEEDED(result)) {
    result =
        init->QueryInterface(__uuidof(IThumbnailProvider), reinterpret_cast<void**>(&provider));
  }
  init->Release();
  if (FAILED(result)) return result;
  WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
  result = provider->GetThumbnail(side, &bitmap, &alpha);
  provider->Release();
  return result;
}

// The bitmap must be a 32-bit DIB section; its pixels as RGB rows, top-down (GDI turns
// them whichever way the section runs).
bool PixelsOf(HBITMAP bitmap, int& w, int& h, std::vector<uint8_t>& rgb) {
  DIBSECTION section{};
  if (GetObject(bitmap, sizeof(section), &section) != sizeof(section)) return false;
  if (section.dsBm.bmBitsPixel != 32 || !section.dsBm.bmBits) return false;
  return QoRgbOfBitmap(bitmap, w, h, rgb);
}

struct TCase {
  std::string File, Expected;
  bool Named = false;
  UINT Side = 0;
};

void RunCase(const CLSID& clsid, const TCase& c) {
  const std::string what = "thumbnail of " + c.File + (c.Named ? " (named)" : " (nameless)") +
                           " at " + std::to_string(c.Side);
  IStream* stream = nullptr;
  if (c.Named) {
    SHCreateStreamOnFileEx(Wide(c.File).c_str(), STGM_READ | STGM_SHARE_DENY_NONE, 0, FALSE,
                           nullptr, &stream);
  } else {
    const std::vector<uint8_t> bytes = ReadBytes(c.File);
    stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  }
  if (!stream) {
    Check(false, what + ": no stream");
    return;
  }
  HBITMAP bitmap = nullptr;
  const HRESULT result = Thumbnail(clsid, stream, c.Side, bitmap);
  stream->Release();
  int w = 0, h = 0, ew = 0, eh = 0;
  std::vector<uint8_t> got, want;
  const bool pixels = bitmap && PixelsOf(bitmap, w, h, got);
  if (bitmap) DeleteObject(bitmap);
  if (c.Expected == "fail") {
    Check(result == E_FAIL && !bitmap, what + ": E_FAIL (" + Hex(result) + ")");
  } else if (c.Expected == "any") {
    Check(result == E_FAIL ? !bitmap
                           : SUCCEEDED(result) && pixels && w > 0 && h > 0 &&
                                 w <= static_cast<int>(c.Side) && h <= static_cast<int>(c.Side),
          what + ": a picture within the box or E_FAIL (" + Hex(result) + ")");
  } else if (FAILED(result) || !pixels || !QoRgbOfPng(c.Expected, ew, eh, want)) {
    Check(false, what + ": " + Hex(result) + (pixels ? "" : ", no 32-bit DIB section"));
  } else if (w != ew || h != eh) {
    Check(false, what + ": " + std::to_string(w) + "x" + std::to_string(h) + ", expected " +
                     std::to_string(ew) + "x" + std::to_string(eh));
  } else {
    // The two builds use different maths libraries, so a channel may round differently.
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      worst = std::max(worst, std::abs(static_cast<int>(got[i]) - static_cast<int>(want[i])));
    }
    Check(worst <= 1, what + ": " + std::to_string(w) + "x" + std::to_string(h) +
                          " as the tool's, largest channel difference " + std::to_string(worst));
  }
}

// A stream with the given faults must fail with the given error, having handed out no
// more than the limit and one read's worth.
void CheckBadStream(const CLSID& clsid, const std::string& what, std::vector<uint8_t> bytes,
                    uint64_t declared, std::size_t failAt, HRESULT expected) {
  const std::size_t limit = 10u << 20;
  TTestStream stream(std::move(bytes), declared, failAt);
  HBITMAP bitmap = nullptr;
  const HRESULT result = Thumbnail(clsid, &stream, 96, bitmap);
  if (bitmap) DeleteObject(bitmap);
  Check(result == expected && !bitmap && stream.Delivered() <= limit + (1u << 20),
        what + ": " + Hex(result) + " (expected " + Hex(expected) + "), " +
            std::to_string(stream.Delivered()) + " bytes read");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: QoThumbsCheck.exe EXTENSION MANIFEST\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  CLSID clsid{};
  if (!ProviderClass(argv[1], clsid)) {
    Check(false, std::string("the registry names a thumbnail provider for ") + argv[1]);
    return 1;
  }
  std::vector<TCase> cases;
  std::ifstream manifest(argv[2]);
  for (std::string line; std::getline(manifest, line);) {
    std::istringstream fields(line);
    TCase c;
    std::string named, side;
    if (std::getline(fields, c.File, '\t') && std::getline(fields, named, '\t') &&
        std::getline(fields, side, '\t') && std::getline(fields, c.Expected)) {
      c.Named = named == "1";
      c.Side = static_cast<UINT>(std::atoi(side.c_str()));
      cases.push_back(c);
    }
  }
  Check(!cases.empty(), std::string("manifest ") + argv[2] + " lists files");
  // Two threads of the multi-threaded apartment ask at once, as the shell's workers do.
  std::thread other([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    for (std::size_t i = 1; i < cases.size(); i += 2) RunCase(clsid, cases[i]);
    CoUninitialize();
  });
  for (std::size_t i = 0; i < cases.size(); i += 2) RunCase(clsid, cases[i]);
  other.join();

  const std::vector<uint8_t> picture = ReadBytes(cases.empty() ? "" : cases.front().File);
  const std::size_t limit = 10u << 20;
  const std::size_t never = static_cast<std::size_t>(-1);
  CheckBadStream(clsid, "a stream that fails after 100 bytes", picture, picture.size(), 100,
                 STG_E_READFAULT);
  CheckBadStream(clsid, "a stream that fails at once", picture, picture.size(), 0, STG_E_READFAULT);
  CheckBadStream(clsid, "a stream of the size limit", std::vector<uint8_t>(limit, 0), limit, never,
                 E_FAIL);
  CheckBadStream(clsid, "a stream that declares the limit", picture, limit, never, E_FAIL);
  CheckBadStream(clsid, "a stream past the limit that declares less",
                 std::vector<uint8_t>(limit + 5000, 0), 6912, never, E_FAIL);
  CoUninitialize();
  std::printf("thumbnail provider: %d passed, %d failed\n", gPassed, gFailed);
  return gFailed == 0 ? 0 : 1;
}
