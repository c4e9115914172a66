// Linear mode body of the resize driver. Not in yet: the prelude accepts the
// mode and the driver answers StatusBadInterpolation without writing anything.
#include "volume/resize/resize_driver.h"

template <class T, class Layout>
Status ResizeLinearMode(const ResizeJob<T, Layout>&, ResizeWorkBuffer&) {
  return StatusBadInterpolation;
}

template Status ResizeLinearMode(const ResizeJob<uint8_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<uint16_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<float, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<uint8_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<uint16_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<float, LayoutPV>&, ResizeWorkBuffer&);
