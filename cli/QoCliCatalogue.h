#pragma once
// The format catalogue: every registered class with its platform, the format's name as
// its users call it, every extension it takes and how a file of it is told. The tool
// lists it (`orvalon formats`), writes it as the documentation page, and the desktop
// files of `make install` (MIME types, thumbnailer entry) are made from it.

#include <string>
#include <vector>

#include "engine/QoLoadSource.h"
#include "platforms/QoPlatformCatalogue.h"

// An extension as people type it ("scr", ".SCR", "flash.scr") in the catalogue's
// spelling (".scr", ".flash.scr"); empty when nothing is left.
std::string QoCatalogueExtension(const std::string& text);

// The catalogue as one Markdown page, grouped by platform (platforms in alphabetical
// order, formats in registry order), with the counts of platforms, formats and
// extensions at the top.
std::string QoCatalogueMarkdown(const std::vector<TQoCatalogueRow>& rows);

// The desktop's MIME types: one type of our own per family (platform module),
// image/x-orvalon-<family>, given by the extensions only these pictures use. Extensions
// that other kinds of files use are left out (those files keep the type the system gives
// them); an extension that several of our families use goes to one common type,
// image/x-orvalon-picture, so no two of our types claim it. Formats with a distinctive
// signature are also known by it.
std::string QoDesktopMimeXml(const std::vector<TQoCatalogueRow>& rows);
// The thumbnailer entry for every type of QoDesktopMimeXml.
std::string QoDesktopThumbnailer(const std::vector<TQoCatalogueRow>& rows);
// The desktop entry of orvalon-view, offered for every type of QoDesktopMimeXml.
std::string QoDesktopViewerEntry(const std::vector<TQoCatalogueRow>& rows);
// The MIME type name of a family: "ZX Spectrum" gives "image/x-orvalon-zx-spectrum".
std::string QoDesktopMimeType(const std::string& family);
