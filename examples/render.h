/* Renders a small procedural scene into a PNG file; returns 0 on success. */
#ifndef ZYLR_EXAMPLE_RENDER_H
#define ZYLR_EXAMPLE_RENDER_H

int RenderDemo(const char* path);

#endif
