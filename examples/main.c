/* A tour of zylr through its public interface. Images go to the directory
 * given as the first argument, else to the build folder of the examples. */
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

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

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : ZYLR_EXAMPLE_OUT_DIR;
  if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
    perror(dir);
    return 1;
  }
  PrintVersion();
  if (RunResizeDemo(dir) != 0) return 1;
#ifdef ZYLR_EXAMPLE_RENDER
  char path[4096];
  if (snprintf(path, sizeof path, "%s/zylr_render.png", dir) >= (int)sizeof path ||
      RenderDemo(path) != 0) {
    fprintf(stderr, "render demo failed\n");
    return 1;
  }
#endif
  ShDemo();
  return 0;
}
