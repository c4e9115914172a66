/* Volume resize demo: resizes a synthetic volume and writes slices as images. */
#ifndef ZYLR_EXAMPLES_RESIZE_DEMO_H
#define ZYLR_EXAMPLES_RESIZE_DEMO_H

/* Writes its images into dir. Returns 0 on success, a Status or -1
 * (allocation or file error) otherwise. */
int RunResizeDemo(const char* dir);

#endif
