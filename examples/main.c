/* A tour of zylr through its public interface. */
#include <stdio.h>

#include "resize_demo.h"
#include "sh_demo.h"
#include "zylr.h"
#ifdef ZYLR_EXAMPLE_RENDER
#include "render.h"
#endif

static void PrintVersion(void) {
  const LibraryVersion* v = zylrGetLibVersion();
  printf("%s, version %s, built %s (target %s)\n", v->name, v->version, v->buildDate,
         v->targetCode);
}

int main(void) {
  PrintVersion();
  if (RunResizeDemo() != 0) return 1;
#ifdef ZYLR_EXAMPLE_RENDER
  if (RenderDemo("zylr_render.png") != 0) {
    fprintf(stderr, "render demo failed\n");
    return 1;
  }
#endif
  ShDemo();
  return 0;
}
