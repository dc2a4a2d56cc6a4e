/*
 * Builds the format catalogue rows for a registry's classes. Each built platform module is
 * registered into its own scratch registry, so every class name can be mapped to the module that
 * registers it. Each class's description is then copied into one row, with the module, and a
 * missing platform, taken from that map.
 */
#include "platforms/QoPlatformCatalogue.h"

#include <map>

#include "platforms/QoPlatformModules.h"

namespace {

// The module that registers each class of the built modules, by class name.
std::map<std::string, std::string> ModulesByClass() {
  std::map<std::string, std::string> modules;
  for (const TQoPlatformModule& module : QoPlatformModules()) {
    // A fresh registry per module keeps each class tied to the module that registered it.
    TQoEngineRegistry own;
    module.Register(own);
    for (const TQoEngineClass& engineClass : own.Classes()) {
      // emplace keeps the first module when two modules register the same class name.
      modules.emplace(engineClass.Name, module.Name);
    }
  }
  return modules;
}

}  // namespace

std::string QoTrimSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // An empty or all-space text trims to an empty string.
  if (first == std::string::npos) return std::string();
  // For example, "  ab " gives first = 2 and last = 3, so the length is 2 and the result is "ab".
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<TQoCatalogueRow> QoCatalogue(const TQoEngineRegistry& registry) {
  const std::map<std::string, std::string> modules = ModulesByClass();
  std::vector<TQoCatalogueRow> rows;
  int index = 0;
  for (const TQoEngineClass& engineClass : registry.Classes()) {
    const TQoEngineClassInfo info = QoDescribeEngineClass(engineClass);
    TQoCatalogueRow row;
    row.Index = index++;
    row.Class = engineClass.Name;
    row.Platform = info.Platform;
    // A class that no module registers keeps Module empty.
    if (auto it = modules.find(row.Class); it != modules.end()) row.Module = it->second;
    // A class that names its platform only once it sees data belongs to its module's.
    if (row.Platform.empty()) row.Platform = row.Module;
    row.Format = info.FormatName;
    row.Extensions = info.Extensions;
    row.ToldBy = info.ToldBy;
    row.DefaultExtension = info.DefaultExtension;
    row.Description = QoTrimSpaces(info.Description);
    rows.push_back(std::move(row));
  }
  return rows;
}
