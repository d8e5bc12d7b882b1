// Where the window front end puts the picture: the monitor's 4:3 shape,
// letterboxed in the window, at any scale or at whole multiples only.
#pragma once

#include "pc/pc.h"

namespace host {

struct Size {
    int w = 0;
    int h = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const Rect&) const = default;
};

// The card's picture in video pixels: 320 by 200 (colour adapter) or 720 by
// 348 (Hercules card and plain monochrome adapter).
Size card_size(pc::MachineKind kind);

// The picture at its smallest 4:3 size that loses no pixel: the card's width
// and three quarters of it as height (320 by 240, 720 by 540).
Size four_by_three(Size card);

// The window's first size: three times the card's height in the 4:3 shape,
// rounded up to a whole multiple of the 4:3 size when only whole scales are
// allowed, and shrunk to fit the desktop's usable area when given (w, h > 0).
Size initial_window_size(Size card, bool integer_scale, Size usable);

// The picture's place in an output of the given size: the largest 4:3 rect
// that fits, centred; with integer_scale a whole multiple of four_by_three
// (unless the output is smaller than one multiple, then it fits as it can).
Rect picture_rect(Size output, Size card, bool integer_scale);

}  // namespace host
