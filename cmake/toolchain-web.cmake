# The browser build: WebAssembly with Debian's emscripten (its CMake toolchain), against
# the static zlib, giflib and libdeflate built from Debian's sources by
# scripts/web/build-deps.sh into DEPS_PREFIX.
# cmake --preset web -DDEPS_PREFIX=<static deps>
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT DEFINED DEPS_PREFIX AND DEFINED ENV{DEPS_PREFIX})
  set(DEPS_PREFIX $ENV{DEPS_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEPS_PREFIX)
list(APPEND CMAKE_FIND_ROOT_PATH ${DEPS_PREFIX})

# C++ exceptions as WebAssembly's own instructions: every engine reports a damaged file by
# throwing, and the JavaScript-based emulation costs size and time on every call.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
