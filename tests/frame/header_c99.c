/* The public header as a C99 user sees it. */
#include <stdio.h>
#include <string.h>

#include "zylr.h"

int main(void) {
  const LibraryVersion* v = zylrGetLibVersion();
  if (v == NULL || v != zylrGetLibVersion()) return 1;
  if (strcmp(v->name, "zylRR SSE2 (j4)") != 0) return 2;
  if (memcmp(v->targetCode, "j4\0\0", 4) != 0) return 3;
  printf("%s %s %s\n", v->name, v->version, v->buildDate);
  return 0;
}
