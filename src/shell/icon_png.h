#pragma once

#include <cairo.h>

#include <string>

namespace vessaro::shell {

// A page's icon, as the engine hands it over, in the form the chrome may show: scaled down to
// fit kMaxIconPixels square (never up), encoded as PNG and written as a data URL (see
// ChildWebViewSpec::on_icon). Empty when there is no icon, when it cannot be drawn or encoded,
// or when its PNG would be larger than kMaxIconPngBytes.
std::string icon_png_data_url(cairo_surface_t* icon);

}  // namespace vessaro::shell
