#include "host/window_layout.h"

#include <algorithm>
#include <cmath>

namespace host {

Size card_size(pc::MachineKind kind) {
    if (kind == pc::MachineKind::hercules || kind == pc::MachineKind::mda) return {720, 348};
    return {320, 200};
}

Size four_by_three(Size card) { return {card.w, card.w * 3 / 4}; }

namespace {

// The scale of `base` that fits in `room`, whole when asked and possible.
double fitting_scale(Size room, Size base, bool whole) {
    double s = std::min(static_cast<double>(room.w) / base.w, static_cast<double>(room.h) / base.h);
    if (whole && s >= 1.0) s = std::floor(s);
    return std::max(s, 0.0);
}

Size scaled(Size base, double s) {
    return {static_cast<int>(std::lround(base.w * s)), static_cast<int>(std::lround(base.h * s))};
}

}  // namespace

Size initial_window_size(Size card, bool integer_scale, Size usable) {
    Size base = four_by_three(card);
    int h = 3 * card.h;
    Size want{(h * 4 + 2) / 3, h};
    if (integer_scale) {
        int k = (h + base.h - 1) / base.h;
        want = {base.w * k, base.h * k};
    }
    if (usable.w > 0 && usable.h > 0 && (want.w > usable.w || want.h > usable.h))
        want = scaled(base, fitting_scale(usable, base, integer_scale));
    return want;
}

Rect picture_rect(Size output, Size card, bool integer_scale) {
    Size base = four_by_three(card);
    Size size = scaled(base, fitting_scale(output, base, integer_scale));
    size.w = std::min(size.w, output.w);
    size.h = std::min(size.h, output.h);
    return {(output.w - size.w) / 2, (output.h - size.h) / 2, size.w, size.h};
}

}  // namespace host
