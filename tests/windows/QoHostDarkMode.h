#pragma once
// The stand-in host's check of the host's dark mode: the show flags at load and the
// new parameters afterwards darken and lighten the window, never the picture.

#include <windows.h>

#include "QoHostSupport.h"

void CheckDarkMode(const qohost::TPlugin& p, HWND lister);
