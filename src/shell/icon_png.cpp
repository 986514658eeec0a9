/*
 * Turns a cairo image surface into a PNG data URL in memory. The surface is checked, its target
 * size worked out, the picture drawn onto a fresh ARGB surface of that size, and the result
 * streamed through append_png into a string that is then base64 encoded. A failure at a checked
 * step yields an empty string.
 */
#include "shell/icon_png.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "shell/gobject_ptr.h"
#include "shell/web_views.h"

namespace vessaro::shell {

namespace {

// Collects the encoder's output, refusing to grow past the bound.
cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
    auto* png = static_cast<std::string*>(closure);
    // The string never grows past the bound, so the subtraction cannot wrap; adding length to the
    // size instead could.
    if (length > kMaxIconPngBytes - png->size()) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    png->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string icon_png_data_url(cairo_surface_t* icon) {
    if (!icon || cairo_surface_status(icon) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(icon) != CAIRO_SURFACE_TYPE_IMAGE) {
        return {};
    }
    const int width = cairo_image_surface_get_width(icon);
    const int height = cairo_image_surface_get_height(icon);
    if (width <= 0 || height <= 0) {
        return {};
    }
    const double fit = std::min(1.0, static_cast<double>(kMaxIconPixels) / std::max(width, height));
    // Rounding could take the short side of a very long, thin icon to 0, which leaves nothing to
    // draw on, so each side keeps at least one pixel.
    const int target_width =
        std::clamp(static_cast<int>(std::lround(width * fit)), 1, kMaxIconPixels);
    const int target_height =
        std::clamp(static_cast<int>(std::lround(height * fit)), 1, kMaxIconPixels);

    // The surface may carry a device scale: it is drawn at its size in user space.
    double scale_x = 1;
    double scale_y = 1;
    cairo_surface_get_device_scale(icon, &scale_x, &scale_y);
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target_width, target_height);
    cairo_t* cr = cairo_create(target);
    // A 64 pixel wide icon with device scale 2 covers 32 units in user space; for a 32 pixel
    // target the factor is 32 * 2 / 64 = 1, which fills it exactly.
    cairo_scale(cr, target_width * scale_x / width, target_height * scale_y / height);
    cairo_set_source_surface(cr, icon, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);

    std::string png;
    const cairo_status_t written = cairo_surface_write_to_png_stream(target, append_png, &png);
    cairo_surface_destroy(target);
    // After a write error the string can still hold the first part of a PNG, so the status decides
    // and not the string alone.
    if (written != CAIRO_STATUS_SUCCESS || png.empty()) {
        return {};
    }
    GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size()));
    return std::string(kIconDataUrlPrefix) + encoded.get();
}

}  // namespace vessaro::shell
