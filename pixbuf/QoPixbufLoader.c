/* The GdkPixbuf loader of Orvalon: GTK image viewers, gdk-pixbuf-thumbnailer and every
 * program that opens pictures through GdkPixbuf get these pictures by their MIME types.
 * It is a client of liborvalon like any other program, through orvalon.h alone.
 *
 * A picture comes out as the tool's export picture: the best engine with its own
 * choices, each pixel repeated by the nearest whole factors of the machine's pixel
 * aspect, opaque RGB.
 *
 * GdkPixbuf hands a loader either an open file (gdk_pixbuf_new_from_file) or the bytes
 * piece by piece (GdkPixbufLoader, and so gdk_pixbuf_new_from_file_at_size and the
 * thumbnailer). The file's path is what lets its name rate the formats told by their
 * extension and its companion files be read from its folder: an open file is found again
 * by its descriptor; for bytes, the file GdkPixbuf is reading them from is looked for
 * among the files open in the process. Bytes that come from no file (a stream, a
 * buffer) have no name: the picture is then told by its content and size, and
 * companions are not found.
 */

#define GDK_PIXBUF_ENABLE_BACKEND
#include <dirent.h>
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gmodule.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QoPixbufTypes.h"
#include "orvalon.h"

typedef struct {
  GdkPixbufModuleSizeFunc SizeFunc;
  GdkPixbufModulePreparedFunc PreparedFunc;
  GdkPixbufModuleUpdatedFunc UpdatedFunc;
  gpointer UserData;
  GByteArray* Data;
  gchar* Path; /* the file the bytes seem to come from, or NULL */
} TQoPixbufContext;

static void QoSetError(GError** error, orvalon_status status) {
  GdkPixbufError code = GDK_PIXBUF_ERROR_FAILED;
  switch (status) {
    case ORVALON_NO_ENGINE:
      code = GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
      break;
    case ORVALON_TOO_LARGE:
    case ORVALON_OUT_OF_MEMORY:
      code = GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
      break;
    case ORVALON_DECODE_ERROR:
      code = GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
      break;
    default:
      break;
  }
  g_set_error(error, GDK_PIXBUF_ERROR, code, "%s", orvalon_last_message());
}

/* The export picture of an opened file as an opaque RGB pixbuf. */
static GdkPixbuf* QoPixbufOf(orvalon_file* file, GError** error) {
  orvalon_picture* picture = NULL;
  orvalon_status status = orvalon_decode(file, 0, -1, -1, ORVALON_DECODE_ENLARGE, &picture);
  if (status != ORVALON_OK) {
    QoSetError(error, status);
    return NULL;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture->width, picture->height);
  if (!pixbuf) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                        "Not enough memory for the picture");
    orvalon_picture_free(picture);
    return NULL;
  }
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < picture->height; ++y) {
    const unsigned char* in = picture->pixels + (size_t)y * (size_t)picture->stride;
    guchar* out = rows + (size_t)y * (size_t)rowstride;
    for (int x = 0; x < picture->width; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  orvalon_picture_free(picture);
  return pixbuf;
}

/* The picture of bytes that are the file at path (its name rates the formats, its folder
   holds the companions), or of bytes with no file when path is NULL. */
static GdkPixbuf* QoPixbufOfBytes(const void* data, size_t size, const char* path, GError** error) {
  gchar* name = path ? g_path_get_basename(path) : NULL;
  gchar* folder = path ? g_path_get_dirname(path) : NULL;
  orvalon_file* file = NULL;
  /* Never forced (ORVALON_OPEN_FORCE): thumbnailers go through whole folders, where ROMs,
     fonts and tables of a screen's size must not come out as pictures of noise. */
  orvalon_status status = orvalon_open_memory(data, size, name, folder, NULL, NULL, &file);
  g_free(folder);
  g_free(name);
  if (status != ORVALON_OK) {
    QoSetError(error, status);
    return NULL;
  }
  GdkPixbuf* pixbuf = QoPixbufOf(file, error);
  orvalon_file_free(file);
  return pixbuf;
}

/* The path of the regular file an open stream reads, or FALSE when it has none. */
static gboolean QoPathOfStream(FILE* f, char* path, size_t size) {
  char link[64];
  struct stat info;
  snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(f));
  const ssize_t length = readlink(link, path, size - 1);
  if (length <= 0 || (size_t)length >= size - 1) return FALSE;
  path[length] = '\0';
  return path[0] == '/' && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

static GdkPixbuf* QoLoad(FILE* f, GError** error) {
  GByteArray* data = g_byte_array_new();
  guchar buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) {
    /* The library takes files below its limit (10 MiB); more is not read. */
    if (data->len + got >= orvalon_max_file_size()) {
      g_byte_array_unref(data);
      g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                          "The file is 10 MiB or larger");
      return NULL;
    }
    g_byte_array_append(data, buffer, (guint)got);
  }
  if (ferror(f)) {
    g_byte_array_unref(data);
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED,
                        "The file cannot be read");
    return NULL;
  }
  char path[PATH_MAX];
  GdkPixbuf* pixbuf = QoPixbufOfBytes(data->data, data->len,
                                      QoPathOfStream(f, path, sizeof path) ? path : NULL, error);
  g_byte_array_unref(data);
  return pixbuf;
}

/* GdkPixbuf reads some files itself and feeds a loader their bytes without their name
   (gdk_pixbuf_new_from_file_at_size, the thumbnailer). While the first bytes arrive that
   file is open in this process: the one open regular file that begins with them is the
   candidate, or none when several different files do. */
static gchar* QoOpenFileBeginningWith(const guchar* bytes, guint size) {
  const guint compared = MIN(size, 4096u);
  DIR* descriptors = compared > 0 ? opendir("/proc/self/fd") : NULL;
  if (!descriptors) return NULL;
  guchar* head = g_malloc(compared);
  gchar* found = NULL;
  gboolean several = FALSE;
  const struct dirent* entry;
  while (!several && (entry = readdir(descriptors)) != NULL) {
    if (entry->d_name[0] == '.') continue;
    gchar* link = g_strdup_printf("/proc/self/fd/%s", entry->d_name);
    gchar* path = g_file_read_link(link, NULL);
    g_free(link);
    struct stat info;
    if (path && path[0] == '/' && (!found || strcmp(found, path) != 0) && stat(path, &info) == 0 &&
        S_ISREG(info.st_mode) && info.st_size >= (off_t)compared &&
        (size_t)info.st_size < orvalon_max_file_size()) {
      FILE* f = fopen(path, "rb");
      if (f) {
        if (fread(head, 1, compared, f) == compared && memcmp(head, bytes, compared) == 0) {
          if (found) {
            several = TRUE;
          } else {
            found = path;
            path = NULL;
          }
        }
        fclose(f);
      }
    }
    g_free(path);
  }
  closedir(descriptors);
  g_free(head);
  if (several) {
    g_free(found);
    return NULL;
  }
  return found;
}

/* True when the file at path holds exactly these bytes: only then is it the picture's
   file. */
static gboolean QoFileHolds(const char* path, const guchar* bytes, gsize size) {
  gchar* contents = NULL;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, NULL)) return FALSE;
  const gboolean same = length == size && memcmp(contents, bytes, size) == 0;
  g_free(contents);
  return same;
}

static gpointer QoBeginLoad(GdkPixbufModuleSizeFunc size_func,
                            GdkPixbufModulePreparedFunc prepared_func,
                            GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data,
                            GError** error) {
  (void)error;
  TQoPixbufContext* context = g_new0(TQoPixbufContext, 1);
  context->SizeFunc = size_func;
  context->PreparedFunc = prepared_func;
  context->UpdatedFunc = updated_func;
  context->UserData = user_data;
  context->Data = g_byte_array_new();
  return context;
}

static gboolean QoLoadIncrement(gpointer data, const guchar* buf, guint size, GError** error) {
  TQoPixbufContext* context = data;
  if ((size_t)context->Data->len + size >= orvalon_max_file_size()) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                        "The file is 10 MiB or larger");
    return FALSE;
  }
  if (context->Data->len == 0) context->Path = QoOpenFileBeginningWith(buf, size);
  g_byte_array_append(context->Data, buf, size);
  return TRUE;
}

/* The whole picture is known only once all its bytes are there: it is decoded at the
   end, announced (the size, then the pixbuf) and reported done in one step. */
static gboolean QoStopLoad(gpointer data, GError** error) {
  TQoPixbufContext* context = data;
  const gboolean named =
      context->Path && QoFileHolds(context->Path, context->Data->data, context->Data->len);
  GdkPixbuf* pixbuf =
      QoPixbufOfBytes(context->Data->data, context->Data->len, named ? context->Path : NULL, error);
  gboolean ok = pixbuf != NULL;
  if (pixbuf) {
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    if (context->SizeFunc) context->SizeFunc(&width, &height, context->UserData);
    /* A caller that asks for a size of 0 wanted to know the size only. */
    if (width != 0 && height != 0) {
      if (context->PreparedFunc) context->PreparedFunc(pixbuf, NULL, context->UserData);
      if (context->UpdatedFunc) {
        context->UpdatedFunc(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf),
                             gdk_pixbuf_get_height(pixbuf), context->UserData);
      }
    }
    g_object_unref(pixbuf);
  }
  g_byte_array_unref(context->Data);
  g_free(context->Path);
  g_free(context);
  return ok;
}

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module);
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info);

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
  module->load = QoLoad;
  module->begin_load = QoBeginLoad;
  module->stop_load = QoStopLoad;
  module->load_increment = QoLoadIncrement;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
  /* The types come from the MIME catalogue; on Linux GdkPixbuf picks a loader by the
     type the shared MIME database gives a file (by its extension or signature), so the
     loader declares no signature patterns of its own. */
  static GdkPixbufModulePattern no_patterns[] = {{NULL, NULL, 0}};
  info->name = "orvalon";
  info->signature = no_patterns;
  info->description = "Picture of an old home computer (Orvalon)";
  info->mime_types = (gchar**)kQoPixbufMimeTypes;
  info->extensions = (gchar**)kQoPixbufExtensions;
  info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = "unstated";
}
