/*
 * Shows the PC's picture in an SDL window and turns keys, text, mouse and controller events into
 * bytes for the PC's keyboard. open() builds the window; after that present() hands over pictures,
 * and service(), sleep() and delay() all run tend(), which pumps events, ends notices, draws and
 * walks the mark. Whatever changes the view mostly just sets picture_stale_, and tend() draws once
 * frame_ms has passed since the last drawing. keyboard_ and pc_ are borrowed from the latest
 * service(), sleep() or delay() call. Closing the window throws pc::ProgramExit out through
 * whichever call was handling events.
 */
#include "host/window_host.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "host/error_box.h"
#include "host/notice_overlay.h"
#include "host/window_keys.h"
#include "narration/narrator.h"
#include "pc/display.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// Read from the steady clock, so setting the system's time moves no deadline. Only differences and
// comparisons between two readings mean anything.
uint64_t now_ms() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// SDL's drivers that open a window without any display, so nobody would see it. A null name, SDL's
// answer when no driver runs, is not one of them.
bool is_stand_in_driver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// Whether SDL was told to use `driver` (tests and tools ask for the dummy).
bool driver_asked_for(const char* driver) {
    // Searched as a substring because SDL takes a list here: "x11,dummy" also counts as asking for
    // "dummy".
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && driver && SDL_strcasestr(asked, driver) != nullptr;
}

// Whether a window manager runs on the window's X display: one that does
// names itself on the root window (_NET_SUPPORTING_WM_CHECK). Xlib is
// reached through SDL's loader so that the program does not need it to run
// elsewhere. Anything not X11 counts as managed.
bool window_manager_present(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL compares this version before it fills the structure in, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    void* xlib = SDL_LoadObject("libX11.so.6");
    // Every doubtful case answers true, which leaves toggle_fullscreen() with the ordinary
    // full-screen request.
    if (!xlib) return true;
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using GetWindowProperty = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long,
                                      unsigned long*, int*, unsigned long*, unsigned long*, unsigned char**);
    using DefaultRootWindow = unsigned long (*)(void*);
    using Free = int (*)(void*);
    auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(xlib, "XInternAtom"));
    auto property = reinterpret_cast<GetWindowProperty>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
    auto root = reinterpret_cast<DefaultRootWindow>(SDL_LoadFunction(xlib, "XDefaultRootWindow"));
    auto x_free = reinterpret_cast<Free>(SDL_LoadFunction(xlib, "XFree"));
    bool present = true;
    if (intern && property && root && x_free) {
        void* display = info.info.x11.display;
        unsigned long check = intern(display, "_NET_SUPPORTING_WM_CHECK", 0);
        constexpr unsigned long xa_window = 33;
        unsigned long type = 0, count = 0, after = 0;
        int format = 0;
        unsigned char* data = nullptr;
        // Reads one item of the property and only if its type is a window. A property that is not
        // set still returns status 0, with a count of 0, so both must be tested.
        int status = property(display, root(display), check, 0, 1, 0, xa_window, &type, &format, &count, &after, &data);
        present = status == 0 && count == 1;
        // Xlib allocated the data, so Xlib's own function frees it, and that before the library is
        // unloaded.
        if (data) x_free(data);
    }
    SDL_UnloadObject(xlib);
    return present;
}

}  // namespace

// Both names share one stem, so the stamp "A" gives hideout-A.png and hideout-A-4x3.png.
// take_screenshot() looks only for the first to tell whether a stamp is taken.
ScreenshotNames screenshot_names(const std::filesystem::path& folder, std::string_view stamp) {
    std::string base = "hideout-" + std::string(stamp);
    return {folder / (base + ".png"), folder / (base + "-4x3.png")};
}

// Scales by picking for each target pixel the source pixel at the same proportion, rounded down.
// From 200 rows to 240, target rows 6 and 7 both give 5 (1200 / 240 and 1400 / 240), and the last,
// 239, gives 199, so the source is never overrun. The products are 64-bit so that they cannot
// overflow. rgb must hold width * height * 3 bytes.
std::vector<uint8_t> stretched(int width, int height, const std::vector<uint8_t>& rgb, Size size) {
    std::vector<uint8_t> out(static_cast<size_t>(size.w) * size.h * 3);
    for (int y = 0; y < size.h; ++y) {
        int sy = static_cast<int>(static_cast<int64_t>(y) * height / size.h);
        for (int x = 0; x < size.w; ++x) {
            int sx = static_cast<int>(static_cast<int64_t>(x) * width / size.w);
            std::memcpy(&out[(static_cast<size_t>(y) * size.w + x) * 3], &rgb[(static_cast<size_t>(sy) * width + sx) * 3], 3);
        }
    }
    return out;
}

WindowHost::WindowHost(WindowOptions options) : options_(std::move(options)) {}

WindowHost::~WindowHost() {
    device_watch_.reset();  // its thread pushes SDL events
    // What was made last goes first, since a texture belongs to its renderer and a renderer to its
    // window, and SDL itself ends last. The tests let this run after an open() that gave up
    // halfway.
    for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_started_) SDL_Quit();
}

// On false the reason has already been printed, and whatever was made by then stays for the
// destructor to release.
bool WindowHost::open(pc::MachineKind kind) {
    card_ = card_size(kind);
    picture_w_ = card_.w;
    picture_h_ = card_.h;
    // picture_ has three bytes a pixel and frame_ one 32-bit word a pixel, the form the texture
    // takes. Both start black, which is what the first draw() shows before any present().
    picture_.assign(static_cast<size_t>(card_.w) * card_.h * 3, 0);
    frame_.assign(static_cast<size_t>(card_.w) * card_.h, 0);

    auto refuse = [](const char* why) {
        std::fprintf(stderr, "hideout: cannot open a window: %s (try --headless)\n", why);
        if (errors_unseen()) show_error_box(std::string("Hideout cannot open a window: ") + why + ".");
        return false;
    };
    // Asked before SDL starts, because SDL might otherwise settle for a driver without a display.
    // A driver named in SDL_VIDEODRIVER skips the test.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
        return refuse("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (options_.renderer == Renderer::software) {
        // The window's own surface, never a graphics driver behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Sharp pixels: the picture is scaled by repeating pixels, never blurred.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A full-screen window stays up when the player turns to another screen, instead of minimizing
    // itself.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return refuse(SDL_GetError());
    // Game controllers, plugged in now or later: each comes as an event.
    // SDL reads them and looks for new ones only when tend() asks, so that
    // it does not wake a waiting window every few seconds to look.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // Failing here is no reason to refuse: the game plays on with keyboard and mouse, and
    // controllers_started_ stays unset.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "hideout: no game controllers: %s\n", SDL_GetError());
    } else {
        controllers_started_ = true;
        // An event number of the program's own for the watch to push. Once it is set back to 0,
        // handle() and wake() take it that nobody reports changes.
        devices_changed_event_ = SDL_RegisterEvents(1);
        if (devices_changed_event_ != static_cast<uint32_t>(-1)) {
            // Copied into the callback so that the watch's thread reads none of the window's
            // members. SDL allows pushing from another thread, and the event also ends a wait in
            // wait_for_events().
            uint32_t type = devices_changed_event_;
            device_watch_ = std::make_unique<DeviceWatch>(DeviceWatch::controller_folders(), [type] {
                SDL_Event e{};
                e.type = type;
                SDL_PushEvent(&e);
            });
        }
        // Without a watch, the window looks now and then, as SDL would.
        if (!device_watch_ || !device_watch_->watching()) devices_changed_event_ = 0;
        SDL_GameControllerUpdate();  // those plugged in already
    }
    sdl_started_ = true;
    // A display can be named in the environment and still not answer, so the driver SDL really
    // chose is looked at too.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (is_stand_in_driver(driver) && !driver_asked_for(driver))
        return refuse("no display found (SDL fell back to its display-less driver)");

    SDL_Rect usable{};
    Size room{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) room = {usable.w, usable.h};
    Size size = initial_window_size(card_, options_.integer_scale, room);
    // A scale asked for replaces the size fitted to the desktop, even if it is larger than the
    // desktop. With a 4:3 size of 320 by 240, a scale of 2 gives 640 by 480.
    if (options_.window_scale > 0) {
        Size one = four_by_three(card_);
        size = {one.w * options_.window_scale, one.h * options_.window_scale};
    }
    window_ = SDL_CreateWindow("Hideout", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    Uint32 flags = options_.renderer == Renderer::software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (window_ && !renderer_ && options_.renderer == Renderer::accelerated) {
        std::fprintf(stderr, "hideout: no accelerated renderer (%s); drawing in software\n", SDL_GetError());
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    // The texture keeps the card's size for good; the renderer does the scaling when it is copied
    // to the window.
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, card_.w, card_.h);
    // Each step above runs only if the one before succeeded, so a missing texture stands for a
    // failure of any of the three.
    if (!texture_) return refuse(SDL_GetError());
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    Size least = four_by_three(card_);
    SDL_SetWindowMinimumSize(window_, least.w / 2, least.h / 2);
    // SDL sends SDL_TEXTINPUT only while text input is on, and handle() needs it for the
    // characters that a key press alone does not give.
    SDL_StartTextInput();
    if (options_.full_screen) toggle_fullscreen();
    draw();
    return true;
}

// The notice comes before the status: "Saved" and "2 players" give "Hideout - Saved - 2 players".
std::string WindowHost::title() const {
    std::string title = "Hideout";
    if (!notice_.empty()) title += " - " + notice_;
    if (!status_.empty()) title += " - " + status_;
    return title;
}

void WindowHost::set_shared_game(std::string status, std::vector<std::string> shared_page,
                                 std::vector<std::string> players_page) {
    shared_page_ = std::move(shared_page);
    players_page_ = std::move(players_page);
    if (status != status_) {
        status_ = std::move(status);
        update_title();
    }
    // The lines of the page being shown may just have been replaced.
    if (page_ == Page::shared || page_ == Page::players) picture_stale_ = true;
}

// Without a font no page can be drawn, so none opens. With no shared game, its page gives way to
// the help, while the players' page simply does not open.
void WindowHost::show_page(Page page) {
    if (!options_.help_font) return;
    if (page == Page::shared && shared_page_.empty()) page = Page::help;
    if (page == Page::players && players_page_.empty()) return;
    page_ = page;
    picture_stale_ = true;
}

// The reference is to a member, so set_shared_game() changes what it shows. Page::none also gives
// the help lines; callers test page_ first.
const std::vector<std::string>& WindowHost::page_lines() const {
    return page_ == Page::shared ? shared_page_ : page_ == Page::players ? players_page_ : options_.help_lines;
}

void WindowHost::update_title() {
    if (window_) SDL_SetWindowTitle(window_, title().c_str());
}

// Measured in window coordinates, the ones mouse events use. On a high-density screen these differ
// from the renderer's pixels, which draw() measures for itself.
Rect WindowHost::picture_place() const {
    if (!window_) return {};
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return picture_rect({w, h}, card_, options_.integer_scale);
}

std::optional<std::pair<unsigned, unsigned>> WindowHost::cell_at(int x, int y) const {
    Rect r = picture_place();
    // The borders around the picture belong to no cell. Turning them away first also keeps the
    // scaled position on the card: with r.x 40, r.w 960 and a card 320 wide, x 999 gives 959 * 320
    // / 960 = 319.
    if (r.w <= 0 || r.h <= 0 || x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h) return std::nullopt;
    return narration::text_cell_at({card_.w, card_.h}, (x - r.x) * card_.w / r.w, (y - r.y) * card_.h / r.h);
}

// Gives one key at once; if the mark has further to go, walk_mark() feeds the rest one at a time.
void WindowHost::click(int x, int y) {
    std::vector<std::string> rows = pc_ ? narration::screen_rows(*pc_) : std::vector<std::string>{};
    push_key(pointer_.click(rows, cell_at(x, y), now_ms()));
}

// Rubs out the letter already typed with a backspace and types its neighbour, which becomes the
// start of the next turn.
void WindowHost::turn_letter(bool towards) {
    turning_letter_ = turned_letter(turning_letter_, towards);
    push_key(0x08);
    push_key(turning_letter_);
}

// Waits until the program has taken every key before choosing the next, so that keys do not pile
// up and each choice is made from the screen as it then stands.
void WindowHost::walk_mark() {
    if (!pointer_.walking() || !pc_ || !keyboard_ || !keyboard_->buffer().empty()) return;
    if (auto key = pointer_.next(narration::screen_rows(*pc_), now_ms())) push_key(*key);
}

void WindowHost::command(WindowCommand command) {
    switch (command) {
    case WindowCommand::help: show_page(Page::shared); break;
    case WindowCommand::players: show_page(Page::players); break;
    case WindowCommand::read_screen:
        if (options_.read_screen) options_.read_screen();
        break;
    case WindowCommand::stop_speech:
        if (options_.stop_speech) options_.stop_speech();
        break;
    case WindowCommand::fullscreen: toggle_fullscreen(); break;
    case WindowCommand::screenshot: take_screenshot(); break;
    case WindowCommand::none: break;
    }
}

// A new notice replaces the old one. It has two ends: notice_ms for the window's title and
// notice_overlay_ms for the line drawn over the picture, where 0 means nothing is drawn. An empty
// text takes both away.
void WindowHost::notify(std::string text) {
    notice_ = std::move(text);
    notice_until_ms_ = now_ms() + notice_ms;
    overlay_until_ms_ = notice_.empty() ? 0 : now_ms() + notice_overlay_ms;
    picture_stale_ = true;
    update_title();
}

// The caller supplies the wording, and an empty answer means that this file is saved without a
// word.
void WindowHost::file_saved(std::string_view name) {
    std::string notice = options_.saved_notice ? options_.saved_notice(name) : std::string();
    if (!notice.empty()) notify(std::move(notice));
}

void WindowHost::file_not_saved(std::string_view name, std::string_view reason) {
    if (options_.unsaved_notice) notify(options_.unsaved_notice(name, reason));
}

void WindowHost::toggle_fullscreen() {
    if (!window_) return;
    bool full = !fullscreen_;
    if (full) {
        // Noted before anything changes, as the covering branch below has to put the window back
        // by hand.
        SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
        SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
        covering_screen_ = !window_manager_present(window_);
    }
    if (covering_screen_) {
        // Nobody would carry out a full-screen request (SDL would believe
        // it done and draw for a size the window never gets), so the window
        // covers the screen itself, and stands where it stood after.
        if (full) {
            SDL_Rect bounds{};
            // SDL answers with a negative number when it cannot tell the display; the first one is
            // used then.
            int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
            SDL_GetDisplayBounds(display, &bounds);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        } else {
            SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
            SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
            SDL_SetWindowBordered(window_, SDL_TRUE);
        }
    } else {
        // The desktop kind of full screen keeps the screen's resolution, and the picture is scaled
        // to it.
        SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    // Cleared only after the branch above, because full screen must be left by the same way it was
    // entered.
    if (!full) covering_screen_ = false;
    fullscreen_ = full;
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    picture_stale_ = true;
}

// Saves picture_ itself, so an open page or a notice on the screen is not in the files. True means
// that both files were written.
bool WindowHost::take_screenshot() {
    if (!options_.write_png) return false;
    if (options_.screenshot_folder.empty()) {
        notify("Cannot save a screenshot: there is no pictures folder or home folder");
        return false;
    }
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    ScreenshotNames names = screenshot_names(options_.screenshot_folder, stamp);
    // A second F12 within the same second gets its own names.
    for (int n = 2; std::filesystem::exists(names.card) && n < 100; ++n)
        names = screenshot_names(options_.screenshot_folder, std::string(stamp) + "-" + std::to_string(n));
    // Folders made on the way (the player's folder, say) are the owner's alone.
    bool made = pc::make_private_folders(options_.screenshot_folder);
    Size tall = four_by_three({picture_w_, picture_h_});
    // The steps run from left to right and stop at the first failure, so nothing is written when
    // the folder could not be made.
    bool ok = made && options_.write_png(picture_w_, picture_h_, picture_, names.card) &&
              options_.write_png(tall.w, tall.h, stretched(picture_w_, picture_h_, picture_, tall), names.four_by_three);
    if (ok) {
        last_screenshot_ = names;
        notify("Screenshot saved to " + names.card.string());
    } else {
        notify("Cannot save a screenshot in " + options_.screenshot_folder.string());
    }
    return ok;
}

void WindowHost::handle(const SDL_Event& e) {
    if (devices_changed_event_ && e.type == devices_changed_event_) {
        // A device node came, went or changed: look for controllers now and
        // a while yet (tend()).
        devices_changed_ms_ = std::max<uint64_t>(now_ms(), 1);
        // The update makes SDL queue events for controllers added or removed, and those come
        // through this method in turn.
        SDL_GameControllerUpdate();
        return;
    }
    // SDL follows the press of a character key with a text event for the same character, which
    // must not count twice. Pressing 2 on the players' page mutes seat 2 and sets this; the text
    // "2" that follows is then ignored instead of closing the page.
    bool gave_key = false;
    switch (e.type) {
    case SDL_QUIT: throw pc::ProgramExit{0};
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw pc::ProgramExit{0};
        picture_stale_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: picture_stale_ = true; break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        WindowCommand command = window_command(k.sym, k.mod);
        if (page_ != Page::none && command != WindowCommand::fullscreen) {
            // Any key closes the page, and goes no further; F1 on the
            // shared game's page turns to the help, and on the players'
            // page a guest's number mutes it or lets it count again.
            gave_key = true;
            // Set above even for a repeat, so a held key's text is swallowed too. Ignoring the
            // repeat keeps a held F1 from closing the page it just opened.
            if (e.key.repeat) break;
            if (page_ == Page::players && options_.mute_seat && k.sym >= SDLK_1 && k.sym <= SDLK_7) {
                options_.mute_seat(static_cast<unsigned>(k.sym - SDLK_0));
                break;
            }
            Page next = page_ == Page::shared && command == WindowCommand::help ? Page::help : Page::none;
            // Closed first, so that the page is gone even if show_page() declines to open the
            // next.
            page_ = Page::none;
            picture_stale_ = true;
            if (next != Page::none) show_page(next);
            break;
        }
        switch (command) {
        case WindowCommand::fullscreen:
            if (!e.key.repeat) toggle_fullscreen();
            gave_key = true;
            break;
        case WindowCommand::help:
        case WindowCommand::players:
            if (!e.key.repeat) this->command(command);
            gave_key = true;
            break;
        case WindowCommand::screenshot:
            if (!e.key.repeat) take_screenshot();
            gave_key = true;
            break;
        case WindowCommand::read_screen:
        case WindowCommand::stop_speech:
            if (!e.key.repeat) this->command(command);
            gave_key = true;
            break;
        case WindowCommand::none:
            // A press with no key of its own is left to the text event that follows. Repeats are
            // let through here, so a held key goes on typing.
            if (auto key = key_from_press(k.sym, k.scancode, k.mod)) {
                push_key(*key);
                gave_key = true;
            }
            break;
        }
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            // An added event carries a device index but a removed one an instance id, so the pad
            // is kept under its instance id to be found again.
            int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            bool known = false;
            for (auto& [open_id, open_pad] : controllers_) known = known || open_id == id;
            if (known) SDL_GameControllerClose(pad);  // already open: SDL lent the same one again
            else controllers_.emplace_back(id, pad);
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (size_t i = 0; i < controllers_.size(); ++i)
            if (controllers_[i].first == e.cdevice.which) {
                SDL_GameControllerClose(controllers_[i].second);
                controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        break;
    case SDL_CONTROLLERBUTTONDOWN: {
        // Up on the pad types its key and remembers it; up or down then replace that letter, and
        // right lets it stand. Those cases are tested before press.key, or the pad would type its
        // plain keys while a letter is being turned.
        PadPress press = pad_button(static_cast<SDL_GameControllerButton>(e.cbutton.button));
        if (page_ != Page::none) {
            // Any button closes the page, and goes no further.
            page_ = Page::none;
            picture_stale_ = true;
        } else if (turning_letter_ && (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP ||
                                       e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN)) {
            turn_letter(e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP);
        } else if (turning_letter_ && e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
            turning_letter_ = 0;  // the letter stands: the next up types a new one
        } else if (press.key) {
            push_key(*press.key);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP) turning_letter_ = *press.key;
        } else {
            command(press.command);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (page_ != Page::none) {
            page_ = Page::none;
            picture_stale_ = true;
        } else if (auto key = key_from_click(e.button.button)) {
            // Stopped before click(), which may begin a new walk.
            pointer_.stop();
            if (e.button.button == SDL_BUTTON_LEFT) click(e.button.x, e.button.y);
            else push_key(*key);
            if (e.button.button == SDL_BUTTON_MIDDLE) turning_letter_ = *key;
        }
        break;
    case SDL_MOUSEMOTION:
        if (page_ == Page::none && options_.point_at) {
            auto cell = cell_at(e.motion.x, e.motion.y);
            // Motion within one cell is not reported again. Leaving the picture is, as a row one
            // past the last.
            if (cell != pointed_) {
                pointed_ = cell;
                options_.point_at(cell ? cell->first : pc::TextCells::rows, cell ? cell->second : 0);
            }
        }
        break;
    case SDL_MOUSEWHEEL:
        // Each notch of the wheel, either way, moves the mark once, or turns
        // the letter a middle click just typed.
        if (page_ != Page::none || e.wheel.y == 0) break;
        if (turning_letter_) {
            // A flipped wheel reports the opposite sign, so the sign is turned back: y -1 is
            // towards the player on an ordinary wheel and away on a flipped one.
            turn_letter((e.wheel.y < 0) != (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED));
        } else {
            push_key(' ');
        }
        break;
    case SDL_TEXTINPUT:
        if (!press_gave_key_) {
            if (page_ != Page::none) {
                page_ = Page::none;
                picture_stale_ = true;
                break;
            }
            // One text event can hold several characters, and they are typed in order.
            for (uint8_t key : keys_from_text(e.text.text)) push_key(key);
        }
        break;
    default: break;
    }
    // A text event clears this again, so one press silences at most one text event. Mouse and
    // controller events leave it as it was.
    if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT) press_gave_key_ = gave_key;
    // Any other key or button ends the turning of a letter, and any key,
    // button or wheel the walk of the mark to a clicked item.
    bool turns = (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_MIDDLE) ||
                 (e.type == SDL_CONTROLLERBUTTONDOWN && (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP ||
                                                         e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    // The middle click and the pad's up have only just set the letter above, so they must not
    // clear it here. For the same reason a left click is left out of the test below: it may have
    // just begun a walk.
    if (!turns && (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT || e.type == SDL_CONTROLLERBUTTONDOWN ||
                   e.type == SDL_MOUSEBUTTONDOWN))
        turning_letter_ = 0;
    if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT || e.type == SDL_CONTROLLERBUTTONDOWN ||
        e.type == SDL_MOUSEWHEEL || (e.type == SDL_MOUSEBUTTONDOWN && e.button.button != SDL_BUTTON_LEFT))
        pointer_.stop();
}

void WindowHost::pump_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        handle(e);
        events_seen_ = true;
    }
}

void WindowHost::present(const pc::Pc& pc) {
    pc::Image image = pc::displayed_image(pc);
    picture_w_ = image.width;
    picture_h_ = image.height;
    picture_ = std::move(image.rgb);
    picture_stale_ = true;
    // A picture that comes too soon stays marked stale and tend() draws it later, so the last of a
    // quick run of pictures still reaches the screen.
    if (now_ms() - last_draw_ms_ >= frame_ms) draw();
}

// Draws on a copy, which leaves picture_ clean for screenshots and for when the page closes. An
// open page hides a notice.
std::vector<uint8_t> WindowHost::shown_picture() const {
    std::vector<uint8_t> shown = picture_;
    if (page_ != Page::none && options_.help_font) {
        draw_help(picture_w_, picture_h_, shown, *options_.help_font, page_lines());
    } else if (options_.help_font && !notice_.empty() && now_ms() < overlay_until_ms_) {
        draw_notice(picture_w_, picture_h_, shown, *options_.help_font, notice_);
    }
    return shown;
}

void WindowHost::draw() {
    if (!renderer_ || !texture_) return;
    std::vector<uint8_t> shown;
    const std::vector<uint8_t>* rgb = &picture_;
    if ((page_ != Page::none || (!notice_.empty() && now_ms() < overlay_until_ms_)) && options_.help_font) {
        shown = shown_picture();
        rgb = &shown;
    }
    size_t pixels = static_cast<size_t>(picture_w_) * picture_h_;
    // The texture fits the card's size only. A picture of any other size is not loaded, and the
    // texture's earlier contents are shown again.
    if (picture_w_ == card_.w && picture_h_ == card_.h && rgb->size() >= pixels * 3) {
        // Packs each pixel as the texture's format wants it: red 170, green 85 and blue 0 become
        // 0x00AA5500.
        for (size_t i = 0; i < pixels; ++i)
            frame_[i] = uint32_t{(*rgb)[3 * i]} << 16 | uint32_t{(*rgb)[3 * i + 1]} << 8 | (*rgb)[3 * i + 2];
        // The last argument is the length of a row in bytes: 320 pixels make 1280.
        SDL_UpdateTexture(texture_, nullptr, frame_.data(), card_.w * 4);
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    Rect r = picture_rect({out_w, out_h}, card_, options_.integer_scale);
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Blackens the borders that the picture leaves free.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    last_draw_ms_ = now_ms();
    ++frames_drawn_;
    picture_stale_ = false;
}

// A key the player typed goes to the PC's keyboard, which drops it when its
// buffer is full, as the BIOS does.
void WindowHost::push_key(uint8_t key) {
    // Keys that come before the first service(), sleep() or delay() have no keyboard to go to and
    // are dropped.
    if (keyboard_) keyboard_->push(key);
}

// Events, the picture when it is due, and the end of a notice.
void WindowHost::tend() {
    uint64_t now = now_ms();
    // The open controllers' buttons, and a device plugged in meanwhile.
    WindowWake due = wake();
    // SDL's own polling is switched off, so without this an open controller would never report a
    // button. It comes before pump_events() so that what it queues is handled in the same call.
    if (controllers_started_ && (due.controllers_open || looking_for_devices(due, now))) SDL_GameControllerUpdate();
    pump_events();
    // Read again because handling events takes time and may itself have set new deadlines.
    now = now_ms();
    if (!notice_.empty() && now >= notice_until_ms_) {
        notice_.clear();
        update_title();
    }
    if (overlay_until_ms_ && now >= overlay_until_ms_) {
        overlay_until_ms_ = 0;
        picture_stale_ = true;
    }
    if (picture_stale_ && now - last_draw_ms_ >= frame_ms) draw();
    // Comes after the events, so a key that stops the walk takes effect before another step is
    // made.
    walk_mark();
}

WindowWake WindowHost::wake() const {
    WindowWake wake;
    wake.picture_stale = picture_stale_;
    wake.last_draw_ms = last_draw_ms_;
    // notice_until_ms_ keeps its old value after a notice ends, so the notice's text decides
    // whether there is a deadline; 0 stands for none.
    wake.notice_until_ms = notice_.empty() ? 0 : notice_until_ms_;
    wake.overlay_until_ms = overlay_until_ms_;
    wake.walking = pointer_.walking();
    wake.controllers_open = !controllers_.empty();
    // If controllers never started there is nothing to look for, which counts as watched and
    // spares the window from waking to look.
    wake.devices_watched = devices_changed_event_ != 0 || !controllers_started_;
    wake.devices_changed_ms = devices_changed_ms_;
    return wake;
}

void WindowHost::wait_for_events(uint64_t limit_ms) {
    uint64_t now = now_ms();
    // Sleeps until the window's next duty or the caller's limit, whichever comes first: at 1000,
    // with a duty at 1040 and a limit of 500, the wait is 40 ms. Any event ends it sooner, so
    // callers that need the full time must loop.
    uint64_t deadline = std::min(next_wake_ms(wake(), now), now + limit_ms);
    // A deadline already past only polls. The cap keeps the 64-bit difference within an int.
    int timeout = deadline <= now ? 0 : static_cast<int>(std::min<uint64_t>(deadline - now, 60'000));
    SDL_Event e;
    if (timeout > 0 ? SDL_WaitEventTimeout(&e, timeout) : SDL_PollEvent(&e)) handle(e);
    // The event that ended the wait is handled already; this takes the others queued behind it and
    // does whatever has fallen due.
    tend();
    events_seen_ = false;
}

// True when events were handled during this call.
bool WindowHost::service(pc::Pc& pc) {
    keyboard_ = &pc.keyboard();
    pc_ = &pc;
    events_seen_ = false;
    tend();
    return events_seen_;
}

// Gives the time that really passed, which is shorter than limit_ms when an event ends the wait
// early.
uint64_t WindowHost::sleep(pc::Pc& pc, unsigned limit_ms) {
    keyboard_ = &pc.keyboard();
    pc_ = &pc;
    uint64_t start = now_ms();
    wait_for_events(limit_ms);
    return now_ms() - start;
}

void WindowHost::delay(pc::Pc& pc, unsigned units) {
    keyboard_ = &pc.keyboard();
    pc_ = &pc;
    // The end is fixed once and the loop waits again after every event, so typing neither shortens
    // nor stretches the delay. Even 0 units tend the window once.
    const auto end = Clock::now() + std::chrono::milliseconds(uint64_t{units} * pc::delay_unit_ms);
    for (;;) {
        tend();
        auto now = Clock::now();
        if (now >= end) return;
        // Rounded up, since a remainder of 0.4 ms rounded down would be a wait of 0 and the loop
        // would spin until the end.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        wait_for_events(static_cast<uint64_t>(left.count()));
    }
}

}  // namespace host
