/* Opens a picture through GdkPixbuf, as GTK programs do, without GTK, and writes what it
 * got as a binary PPM, for the library tests to compare with the tool's output.
 *
 *   orvalon-pixbuf-check --file PICTURE OUT.ppm
 *       gdk_pixbuf_new_from_file: GdkPixbuf chooses the loader by the file's MIME type;
 *       prints that type (as the shared MIME database gives it) first, then the size.
 *   orvalon-pixbuf-check --at-size PICTURE OUT.ppm
 *       gdk_pixbuf_new_from_file_at_size at the picture's own size: GdkPixbuf reads the
 *       file itself and feeds a GdkPixbufLoader its bytes, as the thumbnailer does.
 *   orvalon-pixbuf-check --stream PICTURE OUT.ppm
 *       a GdkPixbufLoader of the "orvalon" type fed the bytes a little at a time, as
 *       thumbnailers and gdk_pixbuf_new_from_file_at_size do: no file name reaches it.
 *
 * On failure it prints "error CODE MESSAGE" (CODE a GdkPixbufError) and exits with 1.
 */

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>
#include <string.h>

static int Fail(GError* error) {
  fprintf(stderr, "error %d %s\n", error ? error->code : -1, error ? error->message : "no picture");
  if (error) g_error_free(error);
  return 1;
}

static GdkPixbuf* FromStream(const char* path, GError** error) {
  gchar* data = NULL;
  gsize size = 0;
  if (!g_file_get_contents(path, &data, &size, error)) return NULL;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("orvalon", error);
  if (!loader) {
    g_free(data);
    return NULL;
  }
  gboolean ok = TRUE;
  for (gsize at = 0; ok && at < size; at += 1000) {
    ok = gdk_pixbuf_loader_write(loader, (const guchar*)data + at, MIN(1000, size - at), error);
  }
  ok = gdk_pixbuf_loader_close(loader, ok ? error : NULL) && ok;
  GdkPixbuf* pixbuf = NULL;
  if (ok) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf) g_object_ref(pixbuf);
  }
  g_object_unref(loader);
  g_free(data);
  return pixbuf;
}

static int WritePpm(GdkPixbuf* pixbuf, const char* path) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
  FILE* out = fopen(path, "wb");
  if (!out) return 1;
  fprintf(out, "P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const guchar* pixel = rows + (gsize)y * (gsize)stride + (gsize)x * (gsize)channels;
      /* The pictures are opaque: an alpha channel, if any, must say so. */
      if (channels == 4 && pixel[3] != 255) {
        fclose(out);
        fprintf(stderr, "pixel %d,%d is not opaque\n", x, y);
        return 1;
      }
      fwrite(pixel, 1, 3, out);
    }
  }
  return fclose(out) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[1], "--file") != 0 && strcmp(argv[1], "--at-size") != 0 &&
                    strcmp(argv[1], "--stream") != 0)) {
    fprintf(stderr, "usage: orvalon-pixbuf-check --file|--at-size|--stream PICTURE OUT.ppm\n");
    return 2;
  }
  GError* error = NULL;
  GdkPixbuf* pixbuf;
  if (strcmp(argv[1], "--file") == 0) {
    gchar* data = NULL;
    gsize size = 0;
    gchar* mime = NULL;
    if (g_file_get_contents(argv[2], &data, &size, NULL)) {
      gchar* type = g_content_type_guess(argv[2], (const guchar*)data, size, NULL);
      mime = g_content_type_get_mime_type(type);
      g_free(type);
      g_free(data);
    }
    printf("%s\n", mime ? mime : "?");
    g_free(mime);
    pixbuf = gdk_pixbuf_new_from_file(argv[2], &error);
    if (pixbuf) printf("%dx%d\n", gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
  } else if (strcmp(argv[1], "--at-size") == 0) {
    pixbuf = gdk_pixbuf_new_from_file_at_size(argv[2], -1, -1, &error);
  } else {
    pixbuf = FromStream(argv[2], &error);
  }
  if (!pixbuf) return Fail(error);
  const int written = WritePpm(pixbuf, argv[3]);
  g_object_unref(pixbuf);
  return written;
}
