// The window front end: an SDL2 window showing the video memory as the
// chosen card displays it (pc::displayed_image), and the keyboard as the BIOS would give it.
#pragma once

#include <cstdint>
#include <deque>

#include "host/window_layout.h"
#include "pc/pc.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

struct WindowOptions {
    bool integer_scale = false;
    bool full_screen = false;  // start in full screen
    int window_scale = 0;      // the first window at this many times the 4:3 size; 0 fits the desktop
};

class WindowHost : public pc::Host {
public:
    explicit WindowHost(WindowOptions options);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window for the card of this machine; false (with a line on
    // standard error) when there is no display to open it on.
    bool open(pc::MachineKind kind);

    // The picture changed: it is shown at once, or at the next poll when the
    // last refresh is less than a frame ago.
    void present(const pc::Pc& pc) override;

    // One keyboard poll: handles the window's events, refreshes the window
    // when it is due, and when no key is queued rests about a millisecond so
    // that a key wait does not keep a processor busy.
    bool key_waiting(pc::Pc& pc) override;
    // Waits, resting between polls, until a key comes.
    uint8_t read_key(pc::Pc& pc) override;
    // Lets the picture delay units pass in real time while the window stays
    // responsive; keys pressed meanwhile are queued.
    void delay(pc::Pc& pc, unsigned units) override;

    // Alt+Enter switches between the window and the desktop's full screen.
    bool fullscreen() const;

    // The real time of one picture delay unit in milliseconds.
    static constexpr unsigned delay_unit_ms = 73;
    // The shortest time between two refreshes of the window.
    static constexpr unsigned frame_ms = 16;

private:
    // Handles every pending window event; closing the window ends the program.
    void pump_events();
    void handle(const SDL_Event& e);
    void refresh_if_due(const pc::Pc& pc);
    void draw(const pc::Pc* pc);
    void toggle_fullscreen();

    WindowOptions options_;
    Size card_{};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool sdl_started_ = false;

    std::deque<uint8_t> keys_;
    // The last key press gave its key itself: text input that follows it
    // belongs to the same press and is dropped.
    bool press_gave_key_ = false;

    bool picture_pending_ = false;  // present() came, the texture is not updated yet
    bool has_picture_ = false;
    bool window_changed_ = true;
    uint64_t last_draw_ms_ = 0;
};

}  // namespace host
