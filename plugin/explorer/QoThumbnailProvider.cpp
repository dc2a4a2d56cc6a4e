#include "plugin/explorer/QoThumbnailProvider.h"

#include <propsys.h>
#include <shlobj.h>
#include <thumbcache.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "decode/QoDecode.h"
#include "decode/QoThumbnail.h"
#include "plugin/QoBitmapHandle.h"
#include "plugin/QoUtf16.h"

namespace {

// The module's live objects and server locks: DllCanUnloadNow answers from them.
std::atomic<long> gModuleCount{0};
HMODULE gModule = nullptr;

// IUnknown's counting for the module's COM objects, which keep the module loaded while
// they live.
template <class... Interfaces>
class TQoComObject : public Interfaces... {
 public:
  TQoComObject() { ++gModuleCount; }
  virtual ~TQoComObject() { --gModuleCount; }
  TQoComObject(const TQoComObject&) = delete;
  TQoComObject& operator=(const TQoComObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// A new T handed out as the interface riid asks for (the caller's reference only).
template <class T>
HRESULT QoHandOut(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  T* created = new (std::nothrow) T();
  if (!created) return E_OUTOFMEMORY;
  const HRESULT result = created->QueryInterface(riid, object);
  created->Release();
  return result;
}

// The result of a call of the module's exports; no exception may leave the DLL into the
// shell or regsvr32.
template <class Call>
HRESULT QoGuarded(Call call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

class TQoThumbnailProvider final : public TQoComObject<IInitializeWithStream, IThumbnailProvider> {
 public:
  ~TQoThumbnailProvider() override {
    if (stream_) stream_->Release();
  }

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
    return QoGuarded([&]() -> HRESULT {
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
      *bitmap = QoOpaqueBitmapHandle(*thumb);
      if (!*bitmap) return E_OUTOFMEMORY;
      if (alpha) *alpha = WTSAT_RGB;
      return S_OK;
    });
  }

 private:
  std::mutex mutex_;  // one call at a time on the one stream
  IStream* stream_ = nullptr;
};

class TQoClassFactory final : public TQoComObject<IClassFactory> {
 public:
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

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return QoHandOut<TQoThumbnailProvider>(riid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      ++gModuleCount;
    } else {
      --gModuleCount;
    }
    return S_OK;
  }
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
  return QoHandOut<TQoClassFactory>(riid, object);
}

STDAPI DllCanUnloadNow() {
  return gModuleCount.load() != 0 ? S_FALSE : S_OK;
}

STDAPI DllRegisterServer() {
  return QoGuarded(QoRegisterThumbnailProvider);
}

STDAPI DllUnregisterServer() {
  return QoGuarded(QoUnregisterThumbnailProvider);
}

}  // extern "C"
