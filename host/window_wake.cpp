#include "host/window_wake.h"

#include <algorithm>

namespace host {

bool looking_for_devices(const WindowWake& wake, uint64_t now) {
    if (!wake.devices_watched) return true;
    return wake.devices_changed_ms != 0 && now < wake.devices_changed_ms + device_settle_ms;
}

uint64_t next_wake_ms(const WindowWake& wake, uint64_t now) {
    uint64_t next = UINT64_MAX;
    if (wake.picture_stale) next = wake.last_draw_ms + window_frame_ms;
    if (wake.notice_until_ms) next = std::min(next, wake.notice_until_ms);
    if (wake.overlay_until_ms) next = std::min(next, wake.overlay_until_ms);
    if (wake.walking) next = std::min(next, now + walk_check_ms);
    if (wake.controllers_open) {
        next = std::min(next, now + controller_read_ms);
    } else if (!wake.devices_watched) {
        next = std::min(next, now + device_fallback_ms);
    } else if (looking_for_devices(wake, now)) {
        next = std::min(next, now + device_look_ms);
    }
    return next;
}

}  // namespace host
