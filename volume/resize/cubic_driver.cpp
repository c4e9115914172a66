// Cubic mode body (modes 4 to 7) of the resize driver. Not in yet: the prelude
// accepts the modes and the driver answers StatusBadInterpolation without writing anything.
#include "volume/resize/resize_driver.h"

template <class T, class Layout>
Status ResizeCubicMode(const ResizeJob<T, Layout>&, ResizeWorkBuffer&) {
  return StatusBadInterpolation;
}

template Status ResizeCubicMode(const ResizeJob<uint8_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<uint16_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<float, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<uint8_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<uint16_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<float, LayoutPV>&, ResizeWorkBuffer&);
