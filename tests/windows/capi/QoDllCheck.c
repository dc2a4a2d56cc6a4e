/* A program of someone else's, in C, built against the Windows package alone (orvalon.h
   and liborvalon.dll through its import library): decodes a file's best engine at the
   machine's resolution and writes the RGBA pixels as a PAM file, which the test compares
   with the native tool's `orvalon convert --native`.
     QoDllCheck.exe FILE OUT.pam */
#include <stdio.h>
#include <string.h>

#include "orvalon.h"

int main(int argc, char** argv) {
  orvalon_file* file = NULL;
  orvalon_picture* picture = NULL;
  FILE* out;
  int y;
  if (argc != 3) {
    fprintf(stderr, "usage: QoDllCheck.exe FILE OUT.pam\n");
    return 2;
  }
  if (strcmp(orvalon_version(), ORVALON_VERSION_STRING) != 0) {
    fprintf(stderr, "liborvalon.dll is %s, orvalon.h %s\n", orvalon_version(),
            ORVALON_VERSION_STRING);
    return 1;
  }
  if (orvalon_open_file(argv[1], &file) != ORVALON_OK ||
      orvalon_decode(file, 0, -1, -1, 0, &picture) != ORVALON_OK) {
    fprintf(stderr, "%s: %s\n", argv[1], orvalon_last_message());
    orvalon_file_free(file);
    return 1;
  }
  out = fopen(argv[2], "wb");
  if (!out) {
    fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
          picture->width, picture->height);
  for (y = 0; y < picture->height; ++y) {
    fwrite(picture->pixels + (size_t)y * (size_t)picture->stride, 4, (size_t)picture->width, out);
  }
  fclose(out);
  orvalon_picture_free(picture);
  orvalon_file_free(file);
  return 0;
}
