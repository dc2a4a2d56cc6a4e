#include "plugin/explorer/QoThumbnailProvider.h"

#include <propsys.h>
#include <shlobj.h>
#include <thumbcache.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "decode/QoDecode.h"
#include "decode/QoThumbnail.h"
#include "plugin/QoUtf16.h"

namespace {

// The module's live objects and server locks: DllCanUnloadNow answers from them.
std::atomic<long> gModuleCount{0};
HMODULE gModule = nullptr;

void QoModuleAddRef() {
  ++gModuleCount;
}

void QoModuleRelease() {
  --gModuleCount;
}

// A 32-bit top-down DIB section of the thumbnail, opaque: the shell scales and caches
// it, and a top-down section is what it expects of a provider.
HBITMAP Bitmap32Of(const TQoBitmap32& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.Width;
  info.bmiHeader.biHeight = -picture.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  // The picture's words are 0xAARRGGBB, which little-endian memory holds as the DIB's
  // B, G, R, A bytes; only the alpha byte is set, the decoders leave it 0.
  auto* out = static_cast<uint32_t*>(bits);
  for (int32_t y = 0; y < picture.Height; ++y) {
    const uint32_t* in = picture.ScanLine(y);
    uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width);
    for (int32_t x = 0; x < picture.Width; ++x) row[x] = in[x] | 0xFF000000u;
  }
  GdiFlush();
  return bitmap;
}

class TQoThumbnailProvider final : public IInitializeWithStream, public IThumbnailProvider {
 public:
  TQoThumbnailProvider() { QoModuleAddRef(); }
  ~TQoThumbnailProvider() {
    if (stream_) stream_->Release();
    QoModuleRelease();
  }
  TQoThumbnailProvider(const TQoThumbnailProvider&) = delete;
  TQoThumbnailProvider& operator=(const TQoThumbnailProvider&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(IInitializeWithStream))) {
      *object = static_cast<IInitializeWithStream*>(this);
    } else if (IsEqualIID(riid, __uuidof(IThumbnailProvider))) {
      *object = static_cast<IThumbnailProvider*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IInitializeWithStream: the shell hands the file over once, as a stream.
  HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, DWORD) override {
    if (!stream) return E_INVALIDARG;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stream_) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    stream_ = stream;
    stream_->AddRef();
    return S_OK;
  }

  // IThumbnailProvider: the picture fitted into a square of cx pixels, its pixel aspect
  // kept. The bytes are read again for every call and nothing is kept of them.
  HRESULT STDMETHODCALLTYPE GetThumbnail(UINT cx, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override {
    if (!bitmap) return E_POINTER;
    *bitmap = nullptr;
    if (alpha) *alpha = WTSAT_UNKNOWN;
    if (cx == 0 || cx > static_cast<UINT>(kQoMaxThumbnailSide)) return E_INVALIDARG;
    try {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!stream_) return E_UNEXPECTED;
      std::string name;
      std::vector<uint8_t> data;
      const HRESULT read = QoReadStream(stream_, static_cast<uint64_t>(kQoMaxFileSize), name, data);
      if (FAILED(read)) return read;
      const auto side = static_cast<int32_t>(cx);
      const std::unique_ptr<TQoBitmap32> thumb =
          QoMakeThumbnailOfBuffer(name, std::move(data), side, side);
      if (!thumb) return E_FAIL;
      *bitmap = Bitmap32Of(*thumb);
      if (!*bitmap) return E_OUTOFMEMORY;
      if (alpha) *alpha = WTSAT_RGB;
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  std::atomic<ULONG> references_{1};
  std::mutex mutex_;  // one call at a time on the one stream
  IStream* stream_ = nullptr;
};

class TQoClassFactory final : public IClassFactory {
 public:
  TQoClassFactory() { QoModuleAddRef(); }
  ~TQoClassFactory() { QoModuleRelease(); }
  TQoClassFactory(const TQoClassFactory&) = delete;
  TQoClassFactory& operator=(const TQoClassFactory&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* provider = new (std::nothrow) TQoThumbnailProvider();
    if (!provider) return E_OUTOFMEMORY;
    const HRESULT result = provider->QueryInterface(riid, object);
    provider->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      QoModuleAddRef();
    } else {
      QoModuleRelease();
    }
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace

HMODULE QoModuleHandle() {
  return gModule;
}

HRESULT QoReadStream(IStream* stream, uint64_t maxSize, std::string& name,
                     std::vector<uint8_t>& data) {
  name.clear();
  data.clear();
  // The name makes the extension count; a stream without one (or without Stat at all)
  // is told by its content. A size it declares at the limit fails before any read.
  STATSTG stat{};
  HRESULT result = stream->Stat(&stat, STATFLAG_DEFAULT);
  if (FAILED(result)) {
    stat = STATSTG{};
    result = stream->Stat(&stat, STATFLAG_NONAME);
  }
  if (SUCCEEDED(result)) {
    if (stat.pwcsName) {
      name = QoUtf8OfUtf16(stat.pwcsName);
      CoTaskMemFree(stat.pwcsName);
    }
    if (stat.cbSize.QuadPart >= maxSize) return E_FAIL;
    data.reserve(static_cast<std::size_t>(stat.cbSize.QuadPart));
  }
  // From the start, so that a second request reads the same bytes; a stream that cannot
  // seek is read from where it stands.
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  // The declared size is not trusted: reading stops at the limit whatever it said.
  std::vector<uint8_t> chunk(64 * 1024);
  for (;;) {
    ULONG got = 0;
    result = stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &got);
    if (FAILED(result)) return result;
    got = std::min<ULONG>(got, static_cast<ULONG>(chunk.size()));
    if (got == 0) break;
    if (data.size() + got >= maxSize) return E_FAIL;
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  }
  return S_OK;
}

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, kQoThumbnailProviderClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory* factory = new (std::nothrow) TQoClassFactory();
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT result = factory->QueryInterface(riid, object);
  factory->Release();
  return result;
}

STDAPI DllCanUnloadNow() {
  return gModuleCount.load() != 0 ? S_FALSE : S_OK;
}

STDAPI DllRegisterServer() {
  try {
    return QoRegisterThumbnailProvider();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return QoUnregisterThumbnailProvider();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // extern "C"
