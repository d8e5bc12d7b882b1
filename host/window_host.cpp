#include "host/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/window_keys.h"
#include "pc/display.h"

namespace host {

WindowHost::WindowHost(WindowOptions options) : options_(options) {}

WindowHost::~WindowHost() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_started_) SDL_Quit();
}

bool WindowHost::open(pc::MachineKind kind) {
    card_ = card_size(kind);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "hideout: cannot open a window: %s (try --headless)\n", SDL_GetError());
        return false;
    }
    sdl_started_ = true;
    // Sharp pixels: the picture is scaled by repeating pixels, never blurred.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

    SDL_Rect usable{};
    Size room{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) room = {usable.w, usable.h};
    Size size = initial_window_size(card_, options_.integer_scale, room);
    if (options_.window_scale > 0) {
        Size one = four_by_three(card_);
        size = {one.w * options_.window_scale, one.h * options_.window_scale};
    }
    window_ = SDL_CreateWindow("Hideout", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, card_.w, card_.h);
    if (!texture_) {
        std::fprintf(stderr, "hideout: cannot open a window: %s (try --headless)\n", SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    Size least = four_by_three(card_);
    SDL_SetWindowMinimumSize(window_, least.w / 2, least.h / 2);
    SDL_StartTextInput();
    if (options_.full_screen) toggle_fullscreen();
    draw(nullptr);
    return true;
}

bool WindowHost::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void WindowHost::toggle_fullscreen() {
    bool full = fullscreen();
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    window_changed_ = true;
}

void WindowHost::handle(const SDL_Event& e) {
    bool gave_key = false;
    switch (e.type) {
    case SDL_QUIT: throw pc::ProgramExit{0};
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw pc::ProgramExit{0};
        window_changed_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: window_changed_ = true; break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        if (is_fullscreen_toggle(k.sym, k.mod)) {
            if (!e.key.repeat) toggle_fullscreen();
            gave_key = true;
        } else if (auto key = key_from_press(k.sym, k.scancode, k.mod)) {
            keys_.push_back(*key);
            gave_key = true;
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (!press_gave_key_)
            for (uint8_t key : keys_from_text(e.text.text)) keys_.push_back(key);
        break;
    default: break;
    }
    press_gave_key_ = gave_key;
}

void WindowHost::pump_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void WindowHost::draw(const pc::Pc* pc) {
    if (pc && picture_pending_) {
        pc::Image image = pc::displayed_image(*pc);
        SDL_UpdateTexture(texture_, nullptr, image.rgb.data(), image.width * 3);
        picture_pending_ = false;
        has_picture_ = true;
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    Rect r = picture_rect({out_w, out_h}, card_, options_.integer_scale);
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (has_picture_) SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    last_draw_ms_ = SDL_GetTicks64();
    window_changed_ = false;
}

void WindowHost::refresh_if_due(const pc::Pc& pc) {
    if (!picture_pending_ && !window_changed_) return;
    if (SDL_GetTicks64() - last_draw_ms_ < frame_ms) return;
    draw(&pc);
}

void WindowHost::present(const pc::Pc& pc) {
    picture_pending_ = true;
    refresh_if_due(pc);
}

bool WindowHost::key_waiting(pc::Pc& pc) {
    pump_events();
    refresh_if_due(pc);
    if (!keys_.empty()) return true;
    SDL_Delay(1);
    return false;
}

uint8_t WindowHost::read_key(pc::Pc& pc) {
    while (!key_waiting(pc)) {
    }
    uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}

void WindowHost::delay(pc::Pc& pc, unsigned units) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(uint64_t{units} * delay_unit_ms);
    for (;;) {
        pump_events();
        refresh_if_due(pc);
        auto now = clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(std::min<clock::duration>(end - now, std::chrono::milliseconds(4)));
    }
}

}  // namespace host
