#pragma once
// The Explorer thumbnail provider of OrvalonThumbs.dll: a COM in-process server whose
// one class takes the file as a stream (IInitializeWithStream) and answers the shell's
// thumbnail request (IThumbnailProvider) through the same thumbnail code as the Lister's
// ListGetPreviewBitmap. The shell runs it in the multi-threaded apartment of a helper
// process as often as not, so the class keeps no state of its own beyond the stream it
// was handed, and the module only counts its live objects.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// {CA9D1408-5DE9-4D40-AD57-01B49342A4EB}: the provider's class.
inline constexpr CLSID kQoThumbnailProviderClsid = {
    0xca9d1408, 0x5de9, 0x4d40, {0xad, 0x57, 0x01, 0xb4, 0x93, 0x42, 0xa4, 0xeb}};

// The module's own handle, for the path the registration writes.
HMODULE QoModuleHandle();

// The bytes of a stream from its start, with the name its Stat gives (UTF-8, "" when
// it gives none). Fails with the stream's own error when reading fails, and with E_FAIL
// when it holds maxSize bytes or more (nothing beyond that is read).
HRESULT QoReadStream(IStream* stream, uint64_t maxSize, std::string& name,
                     std::vector<uint8_t>& data);

// The shell's thumbnail handler entries for the extensions of the catalogue, under the
// current user: written by DllRegisterServer, removed by DllUnregisterServer.
HRESULT QoRegisterThumbnailProvider();
HRESULT QoUnregisterThumbnailProvider();
