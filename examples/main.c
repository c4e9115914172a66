/* A tour of zylr through its public interface. */
#include <stdio.h>

#include "zylr.h"

static void PrintVersion(void) {
  const LibraryVersion* v = zylrGetLibVersion();
  printf("%s, version %s, built %s (target %s)\n", v->name, v->version, v->buildDate,
         v->targetCode);
}

int main(void) {
  PrintVersion();
  return 0;
}
