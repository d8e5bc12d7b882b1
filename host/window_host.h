// The window front end: an SDL2 window showing the video memory as the
// chosen card displays it, and the keyboard as the BIOS would give it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "host/device_watch.h"
#include "host/help_overlay.h"
#include "host/window_keys.h"
#include "host/window_layout.h"
#include "host/window_wake.h"
#include "narration/pointer_choice.h"
#include "pc/pc.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

// How the picture reaches the window: SDL's software renderer (light: no
// graphics driver is loaded) or its accelerated one.
enum class Renderer { software, accelerated };

struct WindowOptions {
    bool integer_scale = false;
    bool full_screen = false;  // start in full screen
    int window_scale = 0;      // the first window at this many times the 4:3 size; 0 fits the desktop
    Renderer renderer = Renderer::software;
    // Where F12 puts its screenshots (made when first needed).
    std::filesystem::path screenshot_folder;
    // Writes a PNG of an RGB picture; F12 does nothing without it.
    std::function<bool(int width, int height, const std::vector<uint8_t>& rgb, const std::filesystem::path& path)>
        write_png;
    // The F1 page and its glyphs; without the glyphs F1 does nothing.
    const HelpFont* help_font = nullptr;
    std::vector<std::string> help_lines;
    // The notice the title shows for a moment after the game wrote the file
    // `name`; empty for none.
    std::function<std::string(std::string_view name)> saved_notice;
    // The notice after a store of the file `name` failed, for `reason`.
    std::function<std::string(std::string_view name, std::string_view reason)> unsaved_notice;
    // F2 (or a controller's Back) reads the screen again; F3 (or the right
    // stick's button) stops the speech. Nothing without a narrator.
    std::function<void()> read_screen;
    std::function<void()> stop_speech;
    // The pointer came over the console's cell at `row`, `column` (row 25
    // and up: off the text), so that a narrator can say what is there.
    std::function<void(unsigned row, unsigned column)> point_at;
    // On the players' page of a shared game (F4), the digits 1 to 7 mute a
    // guest or let its keys count again; nothing at a guest.
    std::function<void(unsigned seat)> mute_seat;
};

// What the window lays over the picture: nothing, the help page (F1), the
// shared game's page (F1 first in a shared game: the invite and the
// players), or the players' page (F4).
enum class Page { none, help, shared, players };

// Names the two screenshot files of one moment: the card's pixels, and the
// same picture stretched to the monitor's 4:3 shape.
struct ScreenshotNames {
    std::filesystem::path card;
    std::filesystem::path four_by_three;
};
ScreenshotNames screenshot_names(const std::filesystem::path& folder, std::string_view stamp);

// The card's picture stretched by repeating rows (and columns) to `size`.
std::vector<uint8_t> stretched(int width, int height, const std::vector<uint8_t>& rgb, Size size);

class WindowHost : public pc::Host {
public:
    explicit WindowHost(WindowOptions options);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window for the card of this machine; false (with a line on
    // standard error) when there is no display to open it on.
    bool open(pc::MachineKind kind);

    // The picture changed: it is shown at once, or when a frame has passed
    // since the last refresh.
    void present(const pc::Pc& pc) override;

    // Handles the window's events (keys go into the PC's keyboard), the
    // picture when it is due and the end of a notice; true when an event came.
    bool service(pc::Pc& pc) override;
    // Sleeps until the window has something to do (an event, a picture to
    // show, a title to restore), at most `limit_ms`.
    uint64_t sleep(pc::Pc& pc, unsigned limit_ms) override;
    // Lets the picture delay units pass in real time while the window stays
    // responsive; keys pressed meanwhile are queued.
    void delay(pc::Pc& pc, unsigned units) override;
    // A save or the high scores were written: the title says so a moment.
    void file_saved(std::string_view name) override;
    // A save or the high scores could not be written: the title says why.
    void file_not_saved(std::string_view name, std::string_view reason) override;

    // Alt+Enter switches between the window and the desktop's full screen.
    bool fullscreen() const { return fullscreen_; }
    bool help_shown() const { return page_ != Page::none; }
    Page page() const { return page_; }
    // A shared game: a few words for the title (its code and who plays),
    // and the pages F1 and F4 show first; empty for none.
    void set_shared_game(std::string status, std::vector<std::string> shared_page,
                         std::vector<std::string> players_page);
    // The window's title now (with a passing notice, if any).
    std::string title() const;
    // Where the last F12 put its files (empty before the first).
    const ScreenshotNames& last_screenshot() const { return last_screenshot_; }
    // Frames drawn so far, for tests.
    uint64_t frames_drawn() const { return frames_drawn_; }
    // Where the card's picture lies in the window now, in window points.
    Rect picture_place() const;

    // Shows `text` in the window title for notice_ms.
    void notify(std::string text);
    // Writes the screenshot files as F12 does; false (with a notice) on failure.
    bool take_screenshot();

    // The shortest time between two refreshes of the window.
    static constexpr unsigned frame_ms = window_frame_ms;
    // How long a notice stays in the title.
    static constexpr unsigned notice_ms = 4000;
    // How long a notice lies over the picture.
    static constexpr unsigned notice_overlay_ms = 2000;
    // Game controllers open now, for tests.
    size_t controllers() const { return controllers_.size(); }
    // The picture as the window shows it now (the card's, with the help
    // page or a notice over it), for tests.
    std::vector<uint8_t> shown_picture() const;

private:
    void pump_events();
    void handle(const SDL_Event& e);
    void push_key(uint8_t key);
    // Sleeps until an event or the next moment the window must act, at most
    // `limit_ms`; handles the events that came.
    void wait_for_events(uint64_t limit_ms);
    // What may fall due now (host/window_wake.h).
    WindowWake wake() const;
    void tend();
    // The keyboard of the PC the window serves right now.
    pc::Keyboard* keyboard_ = nullptr;
    const pc::Pc* pc_ = nullptr;  // whose text a click may read
    // The console's cell (row, column) at window point (x, y), if any.
    std::optional<std::pair<unsigned, unsigned>> cell_at(int x, int y) const;
    // A left click at window point (x, y), as narration/pointer_choice.h
    // says: a walk of the mark to a menu's item and Enter, a numbered line's
    // number, or Enter.
    void click(int x, int y);
    narration::PointerChoice pointer_;
    // The walk's next key, once the game has read the last.
    void walk_mark();
    std::optional<std::pair<unsigned, unsigned>> pointed_;  // the cell the pointer was last over
    void draw();
    void toggle_fullscreen();
    void update_title();

    WindowOptions options_;
    Size card_{};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool sdl_started_ = false;

    // The last key press gave its key itself: text input that follows it
    // belongs to the same press and is dropped.
    bool press_gave_key_ = false;
    // The letter a middle click or the D-pad's up (and the turns after it)
    // typed, while it is the last key given: the wheel, or the D-pad's up
    // and down, turn it. 0 otherwise.
    uint8_t turning_letter_ = 0;
    // Takes the turning letter back and types the next or the one before.
    void turn_letter(bool towards);

    // The card's picture as last taken, at its own pixel size.
    int picture_w_ = 0, picture_h_ = 0;
    std::vector<uint8_t> picture_;
    std::vector<uint32_t> frame_;  // what the texture holds
    bool picture_stale_ = true;  // the window does not show the picture as it is
    uint64_t last_draw_ms_ = 0;
    uint64_t frames_drawn_ = 0;

    bool events_seen_ = false;  // the last service() handled an event

    Page page_ = Page::none;
    void show_page(Page page);
    const std::vector<std::string>& page_lines() const;
    std::string status_;
    std::vector<std::string> shared_page_, players_page_;
    bool fullscreen_ = false;
    // Without a window manager nobody answers a full-screen request, so the
    // window itself covers the screen; this is where it stood before.
    bool covering_screen_ = false;
    int windowed_x_ = 0, windowed_y_ = 0, windowed_w_ = 0, windowed_h_ = 0;

    std::string notice_;
    uint64_t notice_until_ms_ = 0;
    uint64_t overlay_until_ms_ = 0;  // the notice lies over the picture until then
    void command(WindowCommand command);
    // Game controllers plugged in, by their joystick instance id.
    std::vector<std::pair<int32_t, SDL_GameController*>> controllers_;
    // SDL reads the controllers and looks for new ones only when asked
    // (tend() asks): the window sleeps until a device node changes (the
    // watch's event, 0 without a watch), then looks a while.
    std::unique_ptr<DeviceWatch> device_watch_;
    bool controllers_started_ = false;  // SDL's controller subsystem runs
    uint32_t devices_changed_event_ = 0;
    uint64_t devices_changed_ms_ = 0;
    ScreenshotNames last_screenshot_;
};

}  // namespace host
