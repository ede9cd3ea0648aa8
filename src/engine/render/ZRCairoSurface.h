// An owned cairo surface.
#pragma once

#include <memory>

typedef struct _cairo_surface cairo_surface_t;

// Lets ZRSurfacePtr release its surface through cairo_surface_destroy when the pointer lets go of
// it.
struct ZRSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const;
};
using ZRSurfacePtr = std::unique_ptr<cairo_surface_t, ZRSurfaceDeleter>;
