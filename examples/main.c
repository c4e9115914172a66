/* A tour of zylr through its public interface. */
#include <stdio.h>

#include "resize_demo.h"
#include "zylr.h"

static void PrintVersion(void) {
  const LibraryVersion* v = zylrGetLibVersion();
  printf("%s, version %s, built %s (target %s)\n", v->name, v->version, v->buildDate,
         v->targetCode);
}

int main(void) {
  PrintVersion();
  if (RunResizeDemo() != 0) return 1;
  return 0;
}
