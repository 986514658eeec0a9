#pragma once

// Plain geometry and colour records shared by the platform interfaces.

#include <cstdint>

namespace vessaro::shell {

struct Point {
    double x = 0;
    double y = 0;
};

struct Size {
    double width = 0;
    double height = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

enum class Unit { Logical, Physical };

// A colour given as its red, green and blue components in sRGB.
struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

}  // namespace vessaro::shell
