// When a waiting window must next act on its own. Keys, clicks, window
// events and a device plugged in wake it by themselves; besides them it
// wakes only for what is due: a picture to show, a notice to take down, the
// next step of the mark's walk to a clicked item, and the game controllers,
// which SDL reads only when asked.
#pragma once

#include <cstdint>

namespace host {

// The shortest time between two refreshes of the window.
constexpr unsigned window_frame_ms = 16;
// How often the walk of the mark checks whether the game moved it.
constexpr unsigned walk_check_ms = 5;
// How often open controllers are read.
constexpr unsigned controller_read_ms = window_frame_ms;
// After a device node came, went or changed, the window looks for new
// controllers this often for a while: the system may take a moment to set
// the device up after its node appears.
constexpr unsigned device_look_ms = 250;
constexpr unsigned device_settle_ms = 3000;
// How often it looks when device nodes cannot be watched.
constexpr unsigned device_fallback_ms = 3000;

// What the window holds that may fall due.
struct WindowWake {
    bool picture_stale = false;  // the picture changed since it was drawn at last_draw_ms
    uint64_t last_draw_ms = 0;
    uint64_t notice_until_ms = 0;   // the title's notice ends then; 0: none
    uint64_t overlay_until_ms = 0;  // the notice over the picture ends then; 0: none
    bool walking = false;
    bool controllers_open = false;
    bool devices_watched = false;     // a DeviceWatch tells of device nodes (or no controllers are looked for)
    uint64_t devices_changed_ms = 0;  // when one last changed; 0: not since the start
};

// Whether SDL should look for new controllers at `now`.
bool looking_for_devices(const WindowWake& wake, uint64_t now);

// The moment the window must next act on its own, from `now`; UINT64_MAX
// when nothing falls due (it sleeps until an event or the game's limit).
uint64_t next_wake_ms(const WindowWake& wake, uint64_t now);

}  // namespace host
