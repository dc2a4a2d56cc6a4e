#include "cli/QoCliCatalogue.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "cli/QoCliGallery.h"

namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return QoLowerAscii(a) < QoLowerAscii(b);
}

// The platforms of the rows in alphabetical order, each with its rows in registry order.
std::vector<std::pair<std::string, std::vector<const TQoCatalogueRow*>>> ByPlatform(
    const std::vector<TQoCatalogueRow>& rows) {
  std::vector<std::pair<std::string, std::vector<const TQoCatalogueRow*>>> groups;
  for (const TQoCatalogueRow& row : rows) {
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const auto& group) { return group.first == row.Platform; });
    if (it == groups.end()) {
      groups.emplace_back(row.Platform, std::vector<const TQoCatalogueRow*>());
      it = groups.end() - 1;
    }
    it->second.push_back(&row);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return LessIgnoringCase(a.first, b.first); });
  return groups;
}

std::size_t ExtensionCount(const std::vector<TQoCatalogueRow>& rows) {
  std::set<std::string> extensions;
  for (const TQoCatalogueRow& row : rows)
    extensions.insert(row.Extensions.begin(), row.Extensions.end());
  return extensions.size();
}

// The anchor a Markdown renderer gives a heading: lower case, spaces as hyphens, and
// every other punctuation mark left out.
std::string HeadingAnchor(const std::string& heading) {
  std::string anchor;
  for (unsigned char c : QoLowerAscii(heading)) {
    if (c == ' ') {
      anchor += '-';
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c >= 0x80) {
      anchor += static_cast<char>(c);
    }
  }
  return anchor;
}

// A table cell: the pipe would end the cell.
std::string Cell(const std::string& text) {
  std::string cell;
  for (char c : text) {
    if (c == '|') cell += '\\';
    cell += c;
  }
  return cell;
}

// Extensions that other kinds of files use as well, which the desktop must not claim for
// our pictures: names generic enough for any screen, picture, dump or program file;
// tapes, snapshots, disk images and file containers of emulators, which hold more than a
// picture; and those the system's MIME database already gives to a type of its own.
constexpr const char* kSharedExtensions[] = {
    // generic: screens, pictures, data, dumps, program sources and objects
    ".scr", ".pic", ".img", ".bin", ".dat", ".raw", ".pix", ".col", ".art", ".gr", ".c", ".3",
    ".obj", ".cmp", ".mac", ".win", ".pp", ".dd", ".vid",
    // tapes, snapshots, disk images and file containers of emulators
    ".tap", ".tzx", ".z80", ".sna", ".szx", ".rzx", ".sp", ".slt", ".s00", ".adf", ".tfi",
    // given to existing types by the system's MIME database
    ".cs", ".fli", ".gb", ".gg", ".gih", ".glb", ".gs", ".iff", ".ilbm", ".lbm", ".m7", ".mpp",
    ".mtl", ".pct", ".pcx", ".rgb", ".rp", ".rpm", ".scn", ".spc", ".spx", ".sr2", ".srt", ".stl",
    ".sxg", ".ttx"};

// A glob takes "*", "?" and "[" as wildcards; an extension holding one cannot be a pattern.
bool GlobSafe(const std::string& extension) {
  return extension.find_first_of("*?[]") == std::string::npos;
}

// Formats whose files begin with a distinctive text, by class: the desktop knows their
// pictures by it whatever their name.
struct TDesktopSignature {
  const char* Class;
  const char* Text;
};
constexpr TDesktopSignature kDesktopSignatures[] = {
    {"TQoCorvetteGrfEngine", "GRF1.0"},
    {"TQoCorvetteWinEngine", "WIN1.0"},
    {"TQoKR04Engine", "KR04"},
    {"TQoSegaMasterSystemEngine", "MSBMP"},
};

// The family of the common type, for extensions that several families use.
constexpr const char* kCommonFamily = "";

struct TDesktopType {
  std::string Name;
  std::string Comment;
  std::vector<std::string> Globs;
  std::vector<std::string> Signatures;
};

// Platforms that had a desktop type of their own inside a larger module before the types
// were made from the catalogue; installed systems keep associations to those names.
constexpr const char* kPlatformsWithOwnType[] = {"Apple IIGS", "ZX Spectrum Next"};

// The family a row's desktop type is named after: its platform module ("MSX" for the
// MSX2 and V9990 formats too), or its platform where no module registers it or where the
// platform always had a type of its own.
const std::string& FamilyOf(const TQoCatalogueRow& row) {
  for (const char* platform : kPlatformsWithOwnType) {
    if (row.Platform == platform) return row.Platform;
  }
  return row.Module.empty() ? row.Platform : row.Module;
}

// Type names installed systems already know that the family's name would spell otherwise.
struct TKeptTypeName {
  const char* Family;
  const char* Type;
};
constexpr TKeptTypeName kKeptTypeNames[] = {
    {"Vector", "image/x-orvalon-vector-06c"},
    {"Elektronika KR-04", "image/x-orvalon-elektronika-kr04"},
};

std::vector<TDesktopType> DesktopTypes(const std::vector<TQoCatalogueRow>& rows) {
  const std::set<std::string> shared(std::begin(kSharedExtensions), std::end(kSharedExtensions));
  // Which of our families use each extension.
  std::map<std::string, std::set<std::string>> users;
  for (const TQoCatalogueRow& row : rows) {
    for (const std::string& extension : row.Extensions) users[extension].insert(FamilyOf(row));
  }
  std::vector<TDesktopType> types;
  auto typeOf = [&](const std::string& family) -> TDesktopType& {
    const std::string name =
        family == kCommonFamily ? "image/x-orvalon-picture" : QoDesktopMimeType(family);
    for (TDesktopType& type : types) {
      if (type.Name == name) return type;
    }
    types.push_back(
        {name,
         family == kCommonFamily ? "Picture of an old home computer" : family + " picture",
         {},
         {}});
    return types.back();
  };
  // Families in registry order, each with its signatures and the extensions that are its
  // alone; the extensions several families use go to the common type.
  std::set<std::string> given;
  for (const TQoCatalogueRow& row : rows) {
    const std::string& family = FamilyOf(row);
    typeOf(family);
    for (const TDesktopSignature& signature : kDesktopSignatures) {
      if (row.Class == signature.Class) typeOf(family).Signatures.push_back(signature.Text);
    }
    for (const std::string& extension : row.Extensions) {
      if (shared.count(extension) || !GlobSafe(extension) || !given.insert(extension).second) {
        continue;
      }
      typeOf(users[extension].size() > 1 ? kCommonFamily : family).Globs.push_back("*" + extension);
    }
  }
  types.erase(std::remove_if(types.begin(), types.end(),
                             [](const TDesktopType& type) {
                               return type.Globs.empty() && type.Signatures.empty();
                             }),
              types.end());
  return types;
}

}  // namespace

std::string QoCatalogueExtension(const std::string& text) {
  std::string extension = QoLowerAscii(QoTrimSpaces(text));
  const std::size_t start = extension.find_first_not_of('.');
  if (start == std::string::npos) return std::string();
  return "." + extension.substr(start);
}

std::string QoCatalogueMarkdown(const std::vector<TQoCatalogueRow>& rows) {
  const auto groups = ByPlatform(rows);
  std::ostringstream page;
  page << "# The formats Orvalon reads\n\n"
       << "<!-- Written by `orvalon formats --markdown` from the engine registry; a test "
          "fails when\n     the two differ, so edit the engines, not this page. -->\n\n"
       << "**" << groups.size() << " platforms, " << rows.size() << " formats, "
       << ExtensionCount(rows) << " extensions.**\n\n"
       << "Each format lists every extension it takes as its own, its usual one first.\n"
          "A file is told by its **signature** (a magic word or a header check), by its\n"
          "**size** (its length or the layout of its data, with no magic word), or by\n"
          "**both**; the extension only makes a format rank higher, except for the few\n"
          "that take a file under their own name only. `orvalon formats --extension EXT`\n"
          "lists the formats that take an extension, `orvalon info FILE` what recognises\n"
          "a file.\n\n";
  for (std::size_t i = 0; i < groups.size(); ++i) {
    page << (i ? " · " : "") << "[" << groups[i].first << "](#" << HeadingAnchor(groups[i].first)
         << ")";
  }
  page << "\n";
  for (const auto& [platform, group] : groups) {
    page << "\n## " << platform << "\n\n"
         << "| Format | Extensions | Told by |\n"
         << "|---|---|---|\n";
    for (const TQoCatalogueRow* row : group) {
      std::string extensions;
      for (const std::string& extension : row->Extensions) {
        extensions += (extensions.empty() ? "`" : " `") + extension + "`";
      }
      page << "| " << Cell(row->Format) << " | " << extensions << " | " << row->ToldBy << " |\n";
    }
  }
  return page.str();
}

std::string QoDesktopMimeType(const std::string& family) {
  for (const TKeptTypeName& kept : kKeptTypeNames) {
    if (family == kept.Family) return kept.Type;
  }
  std::string name = "image/x-orvalon-";
  bool gap = false;
  std::string text = QoLowerAscii(family);
  // MIME type names are ASCII: the accented e of "SAM Coupé" (UTF-8 C3 A9) becomes "e".
  for (std::size_t at; (at = text.find("\xC3\xA9")) != std::string::npos;) text.replace(at, 2, "e");
  for (unsigned char c : text) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word) {
      // Punctuation and other letters outside ASCII end a word.
      gap = true;
      continue;
    }
    if (gap && name.back() != '-') name += '-';
    gap = false;
    name += static_cast<char>(c);
  }
  return name;
}

std::string QoDesktopMimeXml(const std::vector<TQoCatalogueRow>& rows) {
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<!-- Picture formats of old home computers that orvalon reads, written from its "
         "format\n"
      << "     catalogue. Only types of its own (image/x-orvalon-*); extensions that other "
         "kinds of\n"
      << "     files use are left out, an extension several platforms use has the common "
         "type, and\n"
      << "     formats with a distinctive signature are also known by it. -->\n"
      << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const TDesktopType& type : DesktopTypes(rows)) {
    xml << "  <mime-type type=\"" << type.Name << "\">\n"
        << "    <comment>" << QoHtmlEscape(type.Comment) << "</comment>\n"
        << "    <generic-icon name=\"image-x-generic\"/>\n";
    for (const std::string& glob : type.Globs) {
      xml << "    <glob pattern=\"" << QoHtmlEscape(glob) << "\"/>\n";
    }
    if (!type.Signatures.empty()) {
      xml << "    <magic priority=\"50\">\n";
      for (const std::string& text : type.Signatures) {
        xml << "      <match type=\"string\" offset=\"0\" value=\"" << QoHtmlEscape(text)
            << "\"/>\n";
      }
      xml << "    </magic>\n";
    }
    xml << "  </mime-type>\n";
  }
  xml << "</mime-info>\n";
  return xml.str();
}

namespace {

std::string MimeTypeList(const std::vector<TQoCatalogueRow>& rows) {
  std::string types;
  for (const TDesktopType& type : DesktopTypes(rows)) types += type.Name + ";";
  return types;
}

}  // namespace

std::string QoDesktopThumbnailer(const std::vector<TQoCatalogueRow>& rows) {
  return "[Thumbnailer Entry]\n"
         "TryExec=orvalon\n"
         "Exec=orvalon thumbnail %i -o %o --size %sx%s\n"
         "MimeType=" +
         MimeTypeList(rows) + "\n";
}

std::string QoDesktopViewerEntry(const std::vector<TQoCatalogueRow>& rows) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Orvalon\n"
         "GenericName=Retro Picture Viewer\n"
         "Comment=Show pictures made on old home computers as their video hardware showed "
         "them\n"
         "TryExec=orvalon-view\n"
         "Exec=orvalon-view %F\n"
         "Icon=image-x-generic\n"
         "Terminal=false\n"
         "Categories=Graphics;Viewer;\n"
         "MimeType=" +
         MimeTypeList(rows) + "\n";
}
