#pragma once
// The format catalogue as rows: every registered class with its platform, the format's
// name as its users call it, every extension it takes and how a file of it is told. The
// tool lists and documents it, the desktop files are made from it, and the C interface
// hands it to other programs.

#include <string>
#include <vector>

#include "engine/QoLoadSource.h"

struct TQoCatalogueRow {
  int Index = 0;  // in registry order
  std::string Class;
  std::string Platform;  // the platform the engine names, else its module's
  std::string Module;    // the platform module that registers the class ("" when none)
  std::string Format;
  std::vector<std::string> Extensions;  // lower case with the dot, the default first
  std::string ToldBy;                   // "signature", "size" or "both"
  std::string DefaultExtension;         // as the class describes itself
  std::string Description;              // the display name's suffix, trimmed
};

// Every class of the registry in registry order.
std::vector<TQoCatalogueRow> QoCatalogue(const TQoEngineRegistry& registry);

// text without its leading and trailing spaces.
std::string QoTrimSpaces(const std::string& text);
