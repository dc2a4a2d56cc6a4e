// The C interface of liborvalon over the core: the same load pipeline, engines, export
// picture and thumbnails as the orvalon tool, behind plain C types. Every entry point runs
// its body inside one guard, so no exception leaves the library: each one becomes a
// status and a message.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/QoErrors.h"
#include "capi/QoCapiSource.h"
#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "decode/QoDecode.h"
#include "decode/QoThumbnail.h"
#include "engine/QoLoadSource.h"
#include "export/QoScaling.h"
#include "orvalon.h"
#include "platforms/QoPlatformCatalogue.h"

namespace {

// A failure with the status it stands for; the guard turns it into the call's result.
class ECapiFailure : public std::runtime_error {
 public:
  // Keeps the message in std::runtime_error, so what() returns it, and keeps the status beside it;
  // Guarded's first catch clause returns that status and stores that message.
  ECapiFailure(orvalon_status status, const std::string& message)
      : std::runtime_error(message), Status(status) {}
  orvalon_status Status;
};

// Throws instead of returning, so a check made anywhere inside a body ends the whole call. Only
// Guarded catches it, so every caller of Fail, Require and RequireFrame must run inside a Guarded
// body.
[[noreturn]] void Fail(orvalon_status status, const std::string& message) {
  throw ECapiFailure(status, message);
}

// The message of the last call on this thread. A fixed buffer: storing a message can
// then never fail, not even when memory has run out.
thread_local char tMessage[1024] = "";

// Copies at most 1023 bytes plus the terminator. For a 2000-byte text whose two-byte character
// starts at byte 1022, byte 1023 is a continuation byte (10xxxxxx), so length steps back to 1022
// and the whole character is dropped rather than half of it.
void SetMessage(const char* text) {
  std::size_t length = std::strlen(text);
  // Shorter texts are copied whole, including an empty one, which leaves just the terminator.
  if (length >= sizeof(tMessage)) {
    length = sizeof(tMessage) - 1;
    // Never cut a UTF-8 sequence in two.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(tMessage, text, length);
  tMessage[length] = '\0';
}

// The catch clauses run from most to least specific. ECapiFailure derives from std::runtime_error
// and bad_alloc from std::exception, so both must come before the std::exception clause. Otherwise
// they would be reported as decode errors.
template <class Body>
orvalon_status Guarded(Body&& body) noexcept {
  try {
    // Cleared before the body, so a call that succeeds leaves an empty message instead of the
    // previous call's on this thread.
    SetMessage("");
    body();
    return ORVALON_OK;
  } catch (const ECapiFailure& failure) {
    SetMessage(failure.what());
    return failure.Status;
  } catch (const EQoNotOffered& choice) {
    SetMessage(choice.what());
    return ORVALON_INVALID_ARGUMENT;
  } catch (const EQoUnreadable& file) {
    SetMessage(file.what());
    // The same exception type stands for two statuses; its TooLarge flag chooses between them.
    return file.TooLarge ? ORVALON_TOO_LARGE : ORVALON_READ_ERROR;
  } catch (const std::bad_alloc&) {
    SetMessage("Out of memory");
    return ORVALON_OUT_OF_MEMORY;
  } catch (const std::exception& error) {
    // What engines raise on data they cannot use: "Internal error", "Too many colors",
    // "Out of system resources" for a size above the caps.
    SetMessage(error.what());
    // Any other standard exception, including the ones engines raise, is reported as a decode
    // failure carrying the exception's own text.
    return ORVALON_DECODE_ERROR;
  } catch (...) {
    SetMessage("Internal error");
    return ORVALON_DECODE_ERROR;
  }
}

// A null pointer becomes INVALID_ARGUMENT with the argument's name, for example "path is NULL".
void Require(const void* pointer, const char* what) {
  if (!pointer) Fail(ORVALON_INVALID_ARGUMENT, std::string(what) + " is NULL");
}

// A frame argument: -1 for the picture as shown, K for screen K.
void RequireFrame(int frame) {
  // Only a lower bound is checked here: -1 and 0 pass and -2 fails. Whether K exists is left to
  // the decoding that follows.
  if (frame < -1)
    Fail(ORVALON_INVALID_ARGUMENT, "frame " + std::to_string(frame) + " is not -1 or above");
}

// The registered class of an engine, for its catalogue entry.
const TQoEngineClass& ClassOf(const TQoSourceEngine& engine) {
  // A linear search by class name over the default registry. The first class whose Name equals the
  // engine's EngineClass wins.
  for (const TQoEngineClass& engineClass : QoDefaultRegistry().Classes()) {
    if (engine.EngineClass == engineClass.Name) return engineClass;
  }
  // Reached only when no registered class carries the engine's class name.
  qo::RaiseInternalError();
}

// The pointers point into the strings' own buffers. They stay valid only while those strings live
// unchanged, so each record keeps the strings and their pointer array together and builds the
// pointers after the strings are in their final place.
std::vector<const char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<const char*> pointers;
  for (const std::string& text : strings) pointers.push_back(text.c_str());
  return pointers;
}

// The record of one engine and the storage its pointers point into.
struct TEngineRecord {
  orvalon_engine_info Info{};
  std::string ClassName, DisplayName, FormatName, ToldBy, Platform, Mode, Description,
      DefaultExtension, PaletteVariant, InfoName, InfoTitle, InfoComment;
  std::vector<std::string> Extensions, Variants;
  std::vector<const char*> ExtensionPointers, PaletteTypePointers, VariantPointers;
  std::vector<int> Aspects;
  std::vector<orvalon_cycle_range> CycleRanges;
};

// Copies the engine's current choices and its catalogue entry into owned storage first. Only then
// does it fill Info with pointers into that storage, so no pointer refers to the engine itself.
std::unique_ptr<TEngineRecord> RecordOf(int index, const TQoSourceEngine& engine) {
  auto record = std::make_unique<TEngineRecord>();
  TEngineRecord& r = *record;
  const TQoEngineClass& catalogue = ClassOf(engine);
  r.ClassName = engine.EngineClass;
  r.DisplayName = engine.GetDisplayName();
  r.FormatName = catalogue.FormatName;
  r.Extensions = catalogue.Extensions.Items();
  r.ToldBy = QoToldByName(catalogue.ToldBy);
  r.Platform = engine.PlatformName;
  r.Mode = engine.ModeName;
  r.Description = engine.Description;
  r.DefaultExtension = engine.DefaultExtension;
  r.Variants = QoPaletteVariants(engine);
  r.PaletteVariant = engine.PaletteVariant;
  r.InfoName = engine.InfoName;
  r.InfoTitle = engine.InfoTitle;
  r.InfoComment = engine.InfoComment;
  // Built after Extensions and Variants are assigned, because assigning new contents would leave
  // earlier c_str pointers behind.
  r.ExtensionPointers = Pointers(r.Extensions);
  r.VariantPointers = Pointers(r.Variants);
  for (uint8_t type : engine.PaletteTypes)
    r.PaletteTypePointers.push_back(QoPaletteTypeLabel(type));
  r.Aspects = QoAspectEntriesOffered(engine);
  for (int i = 0; i < engine.CycleRanges.Count; ++i) {
    const TQoCycleRange& range = engine.CycleRanges.Items[static_cast<std::size_t>(i)];
    // Reverse is normalised to 0 or 1 for C callers, whatever nonzero value the engine holds.
    r.CycleRanges.push_back({range.Low, range.High, range.Reverse != 0 ? 1 : 0, range.Delay});
  }

  orvalon_engine_info& info = r.Info;
  info.index = index;
  info.class_name = r.ClassName.c_str();
  info.display_name = r.DisplayName.c_str();
  info.format_name = r.FormatName.c_str();
  info.extensions = r.ExtensionPointers.data();
  info.extension_count = static_cast<int>(r.ExtensionPointers.size());
  info.told_by = r.ToldBy.c_str();
  info.platform = r.Platform.c_str();
  info.mode = r.Mode.c_str();
  info.description = r.Description.c_str();
  info.default_extension = r.DefaultExtension.c_str();
  info.flags = engine.DetectFlags;
  info.rating = engine.Rating;
  info.width = engine.Width;
  info.height = engine.Height;
  info.color_depth = engine.ColorDepth;
  info.frame_count = engine.FrameCount;
  info.palette_types = r.PaletteTypePointers.data();
  info.palette_type_count = static_cast<int>(r.PaletteTypePointers.size());
  // An engine that offers no palette types reports an empty label instead of a label looked up
  // from PaletteType.
  info.palette_type = engine.PaletteTypes.empty() ? "" : QoPaletteTypeLabel(engine.PaletteType);
  info.palette_variants = r.VariantPointers.data();
  info.palette_variant_count = static_cast<int>(r.VariantPointers.size());
  info.palette_variant = r.PaletteVariant.c_str();
  info.calc_modes = engine.CalcModes;
  info.calc_mode = engine.CalcMode;
  info.aspect_index = engine.AspectIndex;
  info.aspect_offered = r.Aspects.data();
  info.aspect_offered_count = static_cast<int>(r.Aspects.size());
  info.info_name = r.InfoName.c_str();
  info.info_title = r.InfoTitle.c_str();
  info.info_comment = r.InfoComment.c_str();
  info.cycle_ranges = r.CycleRanges.data();
  info.cycle_range_count = static_cast<int>(r.CycleRanges.size());
  return record;
}

// A picture handed to the caller, with the storage of its pixels and palette.
struct TPicture : orvalon_picture {
  std::vector<unsigned char> PixelBytes;
  std::vector<unsigned char> PaletteBytes;
};

// Reorders each 0xAARRGGBB word into R, G, B, A bytes: 0xFF336699 becomes 0x33, 0x66, 0x99, 0xFF.
// Rows are packed with no padding, so stride is width × 4.
std::unique_ptr<TPicture> RgbaPicture(const TQoBitmap32& source) {
  auto picture = std::make_unique<TPicture>();
  picture->PixelBytes.resize(static_cast<std::size_t>(source.Width) * source.Height * 4);
  unsigned char* out = picture->PixelBytes.data();
  for (const uint32_t word : source.Pixels) {  // 0xAARRGGBB
    *out++ = static_cast<unsigned char>(word >> 16);
    *out++ = static_cast<unsigned char>(word >> 8);
    *out++ = static_cast<unsigned char>(word);
    *out++ = static_cast<unsigned char>(word >> 24);
  }
  picture->width = source.Width;
  picture->height = source.Height;
  picture->indexed = 0;
  picture->stride = source.Width * 4;
  return picture;
}

// Writes one byte per pixel and keeps the palette's bit depth. Each index is cut to its low 8 bits
// by the cast, and the highest index seen is tracked so the palette can cover it.
std::unique_ptr<TPicture> IndexedPicture(const TQoBitmap& bmp) {
  auto picture = std::make_unique<TPicture>();
  const std::size_t width = static_cast<std::size_t>(bmp.Width);
  picture->PixelBytes.resize(width * static_cast<std::size_t>(bmp.Height));
  std::vector<uint32_t> row(width);
  uint32_t highest = 0;
  for (int32_t y = 0; y < bmp.Height; ++y) {
    bmp.GetRow(y, row.data());
    unsigned char* out = picture->PixelBytes.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      out[x] = static_cast<unsigned char>(row[x]);
      highest = std::max(highest, row[x]);
    }
  }
  // The palette covers every index used: those beyond the engine's colours are black,
  // as the 32-bit rendering shows them.
  const int colors = bmp.Palette ? std::min(bmp.Palette->GetCount(), 256) : 0;
  // With 16 palette colours and a highest index of 20, count is max(16, 21) = 21. An empty picture
  // never raises highest, so it keeps just the palette's own colours instead of at least one.
  const int count = bmp.Height > 0 && bmp.Width > 0
                        ? std::max(colors, static_cast<int>(std::min<uint32_t>(highest, 255)) + 1)
                        : colors;
  // Filled with zeros first, so entries from colors up to count are black.
  picture->PaletteBytes.assign(static_cast<std::size_t>(count) * 3, 0);
  for (int i = 0; i < colors; ++i) {
    const TQoStdRGBColor color = bmp.Palette->GetStdRGB(i);
    picture->PaletteBytes[static_cast<std::size_t>(i) * 3] = color.R;
    picture->PaletteBytes[static_cast<std::size_t>(i) * 3 + 1] = color.G;
    picture->PaletteBytes[static_cast<std::size_t>(i) * 3 + 2] = color.B;
  }
  // stride equals the width because each pixel is one byte and rows are packed.
  picture->width = bmp.Width;
  picture->height = bmp.Height;
  picture->indexed = 1;
  picture->stride = bmp.Width;
  picture->palette_count = count;
  return picture;
}

// The C pointers are set last, after both vectors are final, and an empty vector gives NULL, as an
// RGBA picture's palette does. Ownership passes to the caller, who gives the picture back through
// orvalon_picture_free.
orvalon_picture* HandOver(std::unique_ptr<TPicture> picture) {
  picture->pixels = picture->PixelBytes.empty() ? nullptr : picture->PixelBytes.data();
  picture->palette = picture->PaletteBytes.empty() ? nullptr : picture->PaletteBytes.data();
  return picture.release();
}

// Copies the aspect entry's H and V ratio and the repeat factors that remain after any
// enlargement.
void SetAspect(orvalon_picture& picture, int aspectIndex, const TQoExportRepeat& repeat) {
  const TQoAspectEntry& entry = QoAspectEntry(aspectIndex);
  picture.aspect_index = aspectIndex;
  picture.aspect_h = entry.H;
  picture.aspect_v = entry.V;
  picture.repeat_x = repeat.RepeatX;
  picture.repeat_y = repeat.RepeatY;
  picture.pixel_aspect = repeat.PixelAspect;
}

// The catalogue's counterpart of TEngineRecord: the strings and pointer array that Info points
// into.
struct TFormatRecord {
  orvalon_format_info Info{};
  std::string ClassName, Platform, FormatName, DefaultExtension, ToldBy, Description;
  std::vector<std::string> Extensions;
  std::vector<const char*> ExtensionPointers;
};

// Built once, on the first call, through a function-local static, whose initialisation C++ runs
// exactly once even across threads. Index i is the catalogue's row order.
const std::vector<std::unique_ptr<TFormatRecord>>& Formats() {
  static const std::vector<std::unique_ptr<TFormatRecord>> formats = [] {
    std::vector<std::unique_ptr<TFormatRecord>> list;
    // The loop takes each row by non-const reference, so its strings can be moved out of the
    // temporary catalogue. The temporary lives until the loop ends.
    for (TQoCatalogueRow& row : QoCatalogue(QoDefaultRegistry())) {
      auto record = std::make_unique<TFormatRecord>();
      record->ClassName = std::move(row.Class);
      record->Platform = std::move(row.Platform);
      record->FormatName = std::move(row.Format);
      record->DefaultExtension = std::move(row.DefaultExtension);
      record->ToldBy = std::move(row.ToldBy);
      record->Description = std::move(row.Description);
      record->Extensions = std::move(row.Extensions);
      // Taken after Extensions has been moved into the record, whose address stays fixed inside
      // its unique_ptr.
      record->ExtensionPointers = Pointers(record->Extensions);
      orvalon_format_info& out = record->Info;
      out.index = static_cast<int>(list.size());
      out.class_name = record->ClassName.c_str();
      out.platform = record->Platform.c_str();
      out.format_name = record->FormatName.c_str();
      out.default_extension = record->DefaultExtension.c_str();
      out.extensions = record->ExtensionPointers.data();
      out.extension_count = static_cast<int>(record->ExtensionPointers.size());
      out.told_by = record->ToldBy.c_str();
      out.description = record->Description.c_str();
      list.push_back(std::move(record));
    }
    return list;
  }();
  return formats;
}

// An animation handed to the caller, with the storage its pointers point into.
struct TAnimation : orvalon_animation {
  std::vector<std::vector<unsigned char>> PictureBytes;
  std::vector<const unsigned char*> PicturePointers;
  std::vector<std::vector<unsigned char>> ColorBytes;
  std::vector<orvalon_animation_frame> FrameRecords;
};

// The colours of one frame as R, G, B bytes; grey as the window renders a picture grey
// (the same conversion, on a row of one pixel per colour).
std::vector<unsigned char> FrameColors(const TQoAnimationFrame& frame, int count, bool grey) {
  TQoBitmap32 row(std::max(count, 1), 1);
  for (int i = 0; i < count; ++i)
    row.Pixels[static_cast<std::size_t>(i)] =
        0xFF000000u | frame.Colors[static_cast<std::size_t>(i)];
  if (grey) QoConvertToGray(row);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    const uint32_t color = row.Pixels[static_cast<std::size_t>(i)];
    bytes[static_cast<std::size_t>(i) * 3] = static_cast<unsigned char>(color >> 16);
    bytes[static_cast<std::size_t>(i) * 3 + 1] = static_cast<unsigned char>(color >> 8);
    bytes[static_cast<std::size_t>(i) * 3 + 2] = static_cast<unsigned char>(color);
  }
  return bytes;
}

// Copies the label pointer and the H and V ratio of every core aspect entry into the C layout
// once.
struct TAspectTable {
  orvalon_aspect Entries[ORVALON_ASPECT_COUNT];
  TAspectTable() {
    for (int i = 0; i < ORVALON_ASPECT_COUNT; ++i) {
      const TQoAspectEntry& entry = QoAspectEntry(i);
      Entries[i] = {entry.Label, entry.H, entry.V};
    }
  }
};
// Ensures the C table's size matches the core's, so the loop above covers every core entry and no
// entry beyond them.
static_assert(ORVALON_ASPECT_COUNT == kQoAspectCount);

}  // namespace

// A loaded file: its candidates and the records handed out for them.
struct orvalon_file {
  // After Accepted, Records holds one slot per candidate. Each slot stays empty until
  // orvalon_engine_get_info fills it.
  TQoCandidates Candidates;
  std::string Name;
  orvalon_file_info Info{};
  std::vector<std::unique_ptr<TEngineRecord>> Records;
};

namespace {

// Any bit outside ORVALON_OPEN_FORCE is rejected, so only 0 and the force flag alone pass.
TQoDetectOptions OpenOptions(int flags) {
  if (flags & ~ORVALON_OPEN_FORCE) {
    Fail(ORVALON_INVALID_ARGUMENT, "unknown open flags " + std::to_string(flags));
  }
  TQoDetectOptions options;
  options.Force = (flags & ORVALON_OPEN_FORCE) != 0;
  return options;
}

// The file of candidates some engine accepts.
orvalon_file* Accepted(TQoCandidates candidates, const std::string& what) {
  if (candidates.Count() == 0) {
    const int setAside = candidates.SetAsideCount();
    Fail(ORVALON_NO_ENGINE,
         what + ": no engine accepts this file" +
             (setAside == 0
                  ? std::string()
                  : "; " + std::to_string(setAside) + (setAside == 1 ? " claim" : " claims") +
                        " told by size alone did not look like a picture (open "
                        "with ORVALON_OPEN_FORCE to take them)"));
  }
  auto file = std::make_unique<orvalon_file>();
  // Moved into the file before anything reads it. From here on only file->Candidates is used,
  // never the moved-from argument.
  file->Candidates = std::move(candidates);
  file->Records.resize(static_cast<std::size_t>(file->Candidates.Count()));
  file->Name = file->Candidates.Source->Name;
  // Info.name points into Name, which lives in the same object, so it stays valid until
  // orvalon_file_free.
  file->Info.name = file->Name.c_str();
  file->Info.size = file->Candidates.Source->Size;
  file->Info.wrapper = QoWrapperName(file->Candidates.Wrapper);
  file->Info.engine_count = file->Candidates.Count();
  return file.release();
}

// The null check comes before any use of the file. Callers index Records with the same engine
// number only after this returns.
TQoSourceEngine& EngineOf(orvalon_file* file, int engine) {
  Require(file, "file");
  return file->Candidates.Engine(engine);
}

// The records of an engine describe its choices; a new choice makes new ones.
void Forget(orvalon_file* file, int engine) {
  file->Records[static_cast<std::size_t>(engine)].reset();
}

}  // namespace

extern "C" {

const char* orvalon_version(void) {
  return ORVALON_VERSION_STRING;
}

int orvalon_version_number(void) {
  return ORVALON_VERSION;
}

// A value outside the enum falls through the switch to "unknown status".
const char* orvalon_status_text(orvalon_status status) {
  switch (status) {
    case ORVALON_OK:
      return "ok";
    case ORVALON_NO_ENGINE:
      return "no engine accepts the data";
    case ORVALON_INVALID_ARGUMENT:
      return "invalid argument";
    case ORVALON_READ_ERROR:
      return "the file cannot be read";
    case ORVALON_TOO_LARGE:
      return "the file is 10 MiB or larger";
    case ORVALON_DECODE_ERROR:
      return "the picture cannot be decoded";
    case ORVALON_OUT_OF_MEMORY:
      return "out of memory";
  }
  return "unknown status";
}

// Points at this thread's buffer. Every guarded call clears or overwrites it, so the text must be
// read before the next call on the same thread.
const char* orvalon_last_message(void) {
  return tMessage;
}

orvalon_status orvalon_open_file(const char* path, orvalon_file** file) {
  return orvalon_open_file_ex(path, 0, file);
}

orvalon_status orvalon_open_file_ex(const char* path, int flags, orvalon_file** file) {
  // Cleared outside the guard, so the output is NULL on every failure, even when path is NULL.
  if (file) *file = nullptr;
  return Guarded([&] {
    Require(path, "path");
    Require(file, "file");
    const TQoDetectOptions options = OpenOptions(flags);
    *file = Accepted(QoOpenFile(path, QoDefaultRegistry(), options), path);
  });
}

orvalon_status orvalon_open_memory(const void* data, size_t size, const char* name,
                                   const char* companion_folder, orvalon_companion_fn companion,
                                   void* user_data, orvalon_file** file) {
  return orvalon_open_memory_ex(data, size, name, companion_folder, companion, user_data, 0, file);
}

orvalon_status orvalon_open_memory_ex(const void* data, size_t size, const char* name,
                                      const char* companion_folder, orvalon_companion_fn companion,
                                      void* user_data, int flags, orvalon_file** file) {
  if (file) *file = nullptr;
  return Guarded([&] {
    Require(file, "file");
    const TQoDetectOptions options = OpenOptions(flags);
    // NULL data is accepted only with size 0, which opens an empty buffer.
    if (!data && size > 0) Require(data, "data");
    const std::string bareName = QoBufferName(name ? name : "");
    const std::string what = bareName.empty() ? std::string("the buffer") : bareName;
    // The size is checked before the bytes are copied. The copy into the vector lets the caller
    // release its buffer as soon as the call returns.
    QoCheckBufferSize(size, what);
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto source = std::make_unique<TQoCapiMemorySource>(
        bareName, std::vector<uint8_t>(bytes, bytes + size),
        companion_folder ? std::string(companion_folder) : std::string(), companion, user_data);
    *file = Accepted(QoOpenSource(std::move(source), QoDefaultRegistry(), options), what);
  });
}

void orvalon_file_free(orvalon_file* file) {
  // delete on NULL does nothing, and freeing the file frees every record and info pointer it
  // handed out.
  delete file;
}

orvalon_status orvalon_file_get_info(orvalon_file* file, const orvalon_file_info** info) {
  if (info) *info = nullptr;
  return Guarded([&] {
    Require(file, "file");
    Require(info, "info");
    *info = &file->Info;
  });
}

orvalon_status orvalon_engine_get_info(orvalon_file* file, int engine,
                                       const orvalon_engine_info** info) {
  if (info) *info = nullptr;
  return Guarded([&] {
    Require(info, "info");
    const TQoSourceEngine& source = EngineOf(file, engine);
    std::unique_ptr<TEngineRecord>& record = file->Records[static_cast<std::size_t>(engine)];
    // The record is rebuilt on every call, replacing this engine's previous one, so each call
    // returns the engine's current choices.
    record = RecordOf(engine, source);
    *info = &record->Info;
  });
}

orvalon_status orvalon_engine_get_likeness(orvalon_file* file, int engine, int* likeness,
                                           const char** set_aside_reason) {
  // Defaults are set before the guard: -1 and NULL stay when the file or engine is rejected.
  if (likeness) *likeness = -1;
  if (set_aside_reason) *set_aside_reason = nullptr;
  return Guarded([&] {
    const TQoSourceEngine& e = EngineOf(file, engine);
    if (likeness) *likeness = e.Likeness;
    // The reason points into the engine's own string and is given only when the engine was set
    // aside.
    if (set_aside_reason && !e.DropReason.empty()) *set_aside_reason = e.DropReason.c_str();
  });
}

orvalon_status orvalon_engine_set_palette_type(orvalon_file* file, int engine, const char* label) {
  return Guarded([&] {
    TQoSourceEngine& e = EngineOf(file, engine);
    Require(label, "label");
    // The record is dropped only after the choice succeeds. A rejected label throws first and
    // leaves the record in place.
    QoSelectPaletteType(e, label);
    Forget(file, engine);
  });
}

orvalon_status orvalon_engine_set_palette_variant(orvalon_file* file, int engine,
                                                  const char* name) {
  return Guarded([&] {
    TQoSourceEngine& e = EngineOf(file, engine);
    Require(name, "name");
    QoSelectPaletteVariant(e, name);
    Forget(file, engine);
  });
}

orvalon_status orvalon_engine_set_calc_mode(orvalon_file* file, int engine, int calc_mode) {
  return Guarded([&] {
    // The calc mode is given as a number, so the Number spelling tells the core how to read it.
    QoSelectCalcMode(EngineOf(file, engine), calc_mode, TQoCalcSpelling::Number);
    Forget(file, engine);
  });
}

orvalon_status orvalon_decode(orvalon_file* file, int engine, int frame, int aspect, int flags,
                              orvalon_picture** picture) {
  if (picture) *picture = nullptr;
  return Guarded([&] {
    TQoSourceEngine& e = EngineOf(file, engine);
    Require(picture, "picture");
    // Only the indexed and enlarge bits are known flags. Any other bit fails before anything is
    // decoded.
    if (flags & ~(ORVALON_DECODE_INDEXED | ORVALON_DECODE_ENLARGE)) {
      Fail(ORVALON_INVALID_ARGUMENT, "unknown decode flags " + std::to_string(flags));
    }
    RequireFrame(frame);
    // The export picture's whole-factor enlargement, or the picture as decoded with the
    // shape its pixels have.
    const TQoPicture decoded = QoPictureOf(e, aspect, frame, (flags & ORVALON_DECODE_ENLARGE) != 0);
    const TQoBitmap& bmp = *decoded.Bitmap;
    // The indexed layout is used only when asked for and when the bitmap has 8 or fewer bits per
    // pixel. A 24-bit picture asked for as indexed comes back as RGBA, so callers check
    // picture->indexed.
    std::unique_ptr<TPicture> result = (flags & ORVALON_DECODE_INDEXED) && bmp.BitsPerPixel <= 8
                                           ? IndexedPicture(bmp)
                                           : RgbaPicture(*bmp.ToBitmap32());
    result->frame_count = decoded.FrameCount;
    SetAspect(*result, decoded.AspectIndex, decoded.Repeat);
    *picture = HandOver(std::move(result));
  });
}

orvalon_status orvalon_thumbnail(orvalon_file* file, int box_width, int box_height,
                                 orvalon_picture** picture) {
  if (picture) *picture = nullptr;
  return Guarded([&] {
    // Always the first engine, which the caller cannot choose here.
    TQoSourceEngine& e = EngineOf(file, 0);
    Require(picture, "picture");
    // A file manager asks for whole folders: what only forcing brought in stays out.
    if (!e.DropReason.empty()) {
      Fail(ORVALON_NO_ENGINE,
           file->Name + ": no thumbnail; the best engine was set aside (" + e.DropReason + ")");
    }
    // A side of 0 passes this check. The bound is kQoMaxThumbnailSide on each side.
    if (box_width < 0 || box_height < 0 || box_width > kQoMaxThumbnailSide ||
        box_height > kQoMaxThumbnailSide) {
      Fail(ORVALON_INVALID_ARGUMENT, "the box takes sides of 0 to 4096 pixels, not " +
                                         std::to_string(box_width) + "x" +
                                         std::to_string(box_height));
    }
    std::unique_ptr<TPicture> result = RgbaPicture(*QoThumbnailOfEngine(e, box_width, box_height));
    // The thumbnail's pixels are treated as square, so it is given the 1:1 entry and default
    // repeat factors.
    SetAspect(*result, kQoAspect1to1Index, TQoExportRepeat{});
    *picture = HandOver(std::move(result));
  });
}

void orvalon_picture_free(orvalon_picture* picture) {
  // Every picture handed out is a TPicture, so casting back reaches the vectors that own its
  // bytes.
  delete static_cast<TPicture*>(picture);
}

orvalon_status orvalon_decode_shown(orvalon_file* file, int engine, int frame, int aspect,
                                    int flags, int grey, orvalon_picture** picture) {
  if (picture) *picture = nullptr;
  return Guarded([&] {
    TQoSourceEngine& e = EngineOf(file, engine);
    Require(picture, "picture");
    if (flags & ~ORVALON_DECODE_ENLARGE) {
      Fail(ORVALON_INVALID_ARGUMENT, "unknown flags " + std::to_string(flags) +
                                         " (the shown picture takes ORVALON_DECODE_ENLARGE)");
    }
    RequireFrame(frame);
    const TQoPicture decoded = QoPictureOf(e, aspect, frame, (flags & ORVALON_DECODE_ENLARGE) != 0);
    // Always RGBA. grey is treated as a boolean, and any nonzero value converts the picture to
    // grey.
    std::unique_ptr<TPicture> result = RgbaPicture(*QoShownPicture(*decoded.Bitmap, grey != 0));
    result->frame_count = decoded.FrameCount;
    SetAspect(*result, decoded.AspectIndex, decoded.Repeat);
    *picture = HandOver(std::move(result));
  });
}

orvalon_status orvalon_animation_get(orvalon_file* file, int engine, int aspect, int grey,
                                     orvalon_animation** animation) {
  if (animation) *animation = nullptr;
  return Guarded([&] {
    TQoSourceEngine& e = EngineOf(file, engine);
    Require(animation, "animation");
    const bool cycling = QoHasMovingCycleRange(e.CycleRanges);
    // Either a colour cycle that moves or exactly two screens makes an animation. One or three
    // screens with no cycling are refused.
    if (!cycling && e.FrameCount != 2) {
      Fail(ORVALON_INVALID_ARGUMENT,
           "nothing to animate: the picture has no colour cycling and is not made of two "
           "screens");
    }
    // Decoded without enlargement, so the pictures keep their native size and the pixel shape is
    // reported through pixel_aspect.
    const TQoAnimation source = QoAnimationOf(e, aspect, false);
    auto result = std::make_unique<TAnimation>();
    const TQoBitmap& first = *source.Pictures.front();
    // Every picture is read with the first one's width and height.
    const std::size_t width = static_cast<std::size_t>(first.Width);
    std::vector<uint32_t> row(width);
    for (const std::unique_ptr<TQoBitmap>& picture : source.Pictures) {
      std::vector<unsigned char> bytes(width * static_cast<std::size_t>(first.Height));
      for (int32_t y = 0; y < first.Height; ++y) {
        picture->GetRow(y, row.data());
        unsigned char* out = bytes.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) out[x] = static_cast<unsigned char>(row[x]);
      }
      result->PictureBytes.push_back(std::move(bytes));
    }
    // The pointers are taken only after every picture's bytes have been stored.
    for (const std::vector<unsigned char>& bytes : result->PictureBytes)
      result->PicturePointers.push_back(bytes.data());
    // ColorCount 0 becomes 1 and 300 becomes 256, matching the one-byte indices and the C field's
    // range.
    const int colorCount = std::clamp(source.ColorCount, 1, 256);
    for (const TQoAnimationFrame& frame : source.Frames)
      result->ColorBytes.push_back(FrameColors(frame, colorCount, grey != 0));
    for (std::size_t i = 0; i < source.Frames.size(); ++i) {
      result->FrameRecords.push_back({source.Frames[i].Picture, result->ColorBytes[i].data(),
                                      source.Frames[i].DelayCentiseconds});
    }
    result->width = first.Width;
    result->height = first.Height;
    result->picture_count = static_cast<int>(result->PicturePointers.size());
    result->pictures = result->PicturePointers.data();
    result->color_count = colorCount;
    result->frame_count = static_cast<int>(result->FrameRecords.size());
    result->frames = result->FrameRecords.data();
    result->cycling = cycling ? 1 : 0;
    result->truncated = source.Truncated ? 1 : 0;
    result->aspect_index = QoSelectAspect(e, aspect);
    // The pixel shape is taken from the aspect entry as chosen, with no enlargement applied.
    result->pixel_aspect = QoNativeRepeat(result->aspect_index).PixelAspect;
    *animation = result.release();
  });
}

void orvalon_animation_free(orvalon_animation* animation) {
  delete static_cast<TAnimation*>(animation);
}

orvalon_status orvalon_encode(orvalon_file* file, int engine, int frame, int aspect, int flags,
                              int format, unsigned char** data, size_t* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  return Guarded([&] {
    TQoSourceEngine& e = EngineOf(file, engine);
    Require(data, "data");
    Require(size, "size");
    if (flags & ~ORVALON_DECODE_ENLARGE) {
      Fail(ORVALON_INVALID_ARGUMENT,
           "unknown flags " + std::to_string(flags) + " (files take ORVALON_DECODE_ENLARGE)");
    }
    RequireFrame(frame);
    const bool enlarge = (flags & ORVALON_DECODE_ENLARGE) != 0;
    std::vector<uint8_t> bytes;
    // Formats 0 to 2 share the still-picture path, 3 encodes the animation with the same
    // enlargement, and 4 writes the palette as text.
    switch (format) {
      case ORVALON_FORMAT_PNG:
      case ORVALON_FORMAT_BMP:
      case ORVALON_FORMAT_GIF: {
        const TQoPicture picture = QoPictureOf(e, aspect, frame, enlarge);
        // The pixel shape that remains after the enlargement rides along in the PNG.
        TQoPngOptions png;
        png.PixelAspect = picture.Repeat.PixelAspect;
        // Indexed by format, which assumes PNG, BMP and GIF are 0, 1 and 2, as the error message
        // below lists them.
        static const char* const kExtensions[] = {".png", ".bmp", ".gif"};
        bytes = QoEncodeForExtension(*picture.Bitmap, kExtensions[format], png);
        break;
      }
      case ORVALON_FORMAT_ANIMATED_GIF:
        bytes = QoEncodeAnimatedGif(QoAnimationOf(e, aspect, enlarge));
        break;
      case ORVALON_FORMAT_PALETTE: {
        const std::string text = QoPaletteFileOf(e);
        bytes.assign(text.begin(), text.end());
        break;
      }
      default:
        Fail(ORVALON_INVALID_ARGUMENT, "format " + std::to_string(format) +
                                           " is not 0 (PNG), 1 (BMP), 2 (GIF), 3 (animated "
                                           "GIF) or 4 (palette)");
    }
    // At least one byte is allocated, so an empty result still returns a non-NULL pointer with
    // size 0. malloc is used so orvalon_bytes_free can release it with free.
    auto* out = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(bytes.size(), 1)));
    // Thrown so Guarded reports ORVALON_OUT_OF_MEMORY, the same as a failed allocation inside the
    // encoders.
    if (!out) throw std::bad_alloc();
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    *data = out;
    *size = bytes.size();
  });
}

void orvalon_bytes_free(unsigned char* data) {
  std::free(data);
}

orvalon_status orvalon_aspect_get(int index, const orvalon_aspect** aspect) {
  if (aspect) *aspect = nullptr;
  return Guarded([&] {
    Require(aspect, "aspect");
    if (index < 0 || index >= ORVALON_ASPECT_COUNT) {
      Fail(ORVALON_INVALID_ARGUMENT, "aspect entry " + std::to_string(index) + " is not 0 to " +
                                         std::to_string(ORVALON_ASPECT_COUNT - 1));
    }
    // Built on the first request that passes the range check, then shared by every later call.
    static const TAspectTable table;
    *aspect = &table.Entries[index];
  });
}

size_t orvalon_max_file_size(void) {
  return static_cast<size_t>(kQoMaxFileSize);
}

orvalon_status orvalon_format_count(int* count) {
  // Counts the classes in the default registry.
  return Guarded([&] {
    Require(count, "count");
    *count = QoDefaultRegistry().Count();
  });
}

orvalon_status orvalon_format_get(int index, const orvalon_format_info** format) {
  if (format) *format = nullptr;
  return Guarded([&] {
    Require(format, "format");
    const auto& formats = Formats();
    // The range comes from the catalogue list that orvalon_format_get indexes, and the message
    // names its size.
    if (index < 0 || index >= static_cast<int>(formats.size())) {
      Fail(ORVALON_INVALID_ARGUMENT, "format " + std::to_string(index) +
                                         " is out of range; there are " +
                                         std::to_string(formats.size()));
    }
    *format = &formats[static_cast<std::size_t>(index)]->Info;
  });
}

}  // extern "C"
