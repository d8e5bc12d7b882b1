#include "web/web_host.h"

#include <emscripten.h>

#include <cstring>
#include <string>

#include "narration/narrator.h"
#include "pc/display.h"

// The page's side (index.html) queues its keys in `Hideout.keys` and shows
// the picture; these are the few calls between the two.

// Draws an RGBA picture of w by h pixels on the page's canvas.
EM_JS(void, hideout_page_show, (const uint8_t* rgba, int w, int h), {
    Hideout.show(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h);
});

// The next key the page queued, or -1.
EM_JS(int, hideout_page_take_key, (), { return Hideout.keys.length ? Hideout.keys.shift() : -1; });

// Sleeps until the page has a key; at once when one is already there.
EM_JS(void, hideout_page_wait_for_key, (), {
    Asyncify.handleSleep(function(wakeUp) { Hideout.waitForKey(wakeUp); });
});

EM_JS(double, hideout_page_now, (), { return performance.now(); });
EM_JS(void, hideout_page_not_saved, (const char* name, const char* reason), {
    Hideout.notSaved(UTF8ToString(name), UTF8ToString(reason));
});

namespace {
web::WebHost* shown_host = nullptr;  // the host that shows the picture clicked
}  // namespace

// The page's click on the picture at its pixel (x, y): the key to press.
extern "C" EMSCRIPTEN_KEEPALIVE int hideout_click(int x, int y) { return shown_host ? shown_host->click(x, y) : '\r'; }

namespace web {

uint8_t WebHost::click(int x, int y) {
    if (!pc_) return '\r';
    auto cell = narration::text_cell_at(pc::displayed_size(pc_->kind()), x, y);
    uint8_t key = pointer_.click(narration::screen_rows(*pc_), cell, static_cast<uint64_t>(hideout_page_now()));
    click_key_ = key;
    return key;
}

std::optional<uint8_t> WebHost::walk_key(pc::Pc& pc) {
    if (!pointer_.walking() || !pc.keyboard().buffer().empty()) return std::nullopt;
    return pointer_.next(narration::screen_rows(pc), static_cast<uint64_t>(hideout_page_now()));
}

void WebHost::present(const pc::Pc& pc) {
    pc_ = &pc;
    shown_host = this;
    pc::Image image = pc::displayed_image(pc);
    size_t pixels = static_cast<size_t>(image.width) * image.height;
    rgba_.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        std::memcpy(&rgba_[i * 4], &image.rgb[i * 3], 3);
        rgba_[i * 4 + 3] = 0xFF;
    }
    hideout_page_show(rgba_.data(), image.width, image.height);
}

bool WebHost::take_page_keys(pc::Pc& pc) {
    bool any = false;
    // Every key the page queued is typed now; a full buffer drops the rest.
    // A key other than the one a click gave stops the walk to its item.
    for (int key; (key = hideout_page_take_key()) >= 0; any = true) {
        if (click_key_ == key) click_key_.reset();
        else pointer_.stop();
        pc.keyboard().push(static_cast<uint8_t>(key));
    }
    if (auto key = walk_key(pc)) {
        pc.keyboard().push(*key);
        any = true;
    }
    return any;
}

bool WebHost::service(pc::Pc& pc) {
    // Something was drawn or a delay passed since the last poll: the game is
    // animating between polls (the title), so give the page a turn.
    bool busy = pc.video_generation() != seen_generation_ || delayed_;
    seen_generation_ = pc.video_generation();
    delayed_ = false;
    if (busy) emscripten_sleep(1);
    take_page_keys(pc);
    return false;
}

uint64_t WebHost::sleep(pc::Pc& pc, unsigned) {
    // Nothing changes until a key comes.
    if (idle_hook_) idle_hook_();
    double start = hideout_page_now();
    hideout_page_wait_for_key();
    double slept = hideout_page_now() - start;
    take_page_keys(pc);
    return slept > 0 ? static_cast<uint64_t>(slept) : 0;
}

void WebHost::delay(pc::Pc&, unsigned units) {
    delayed_ = true;
    emscripten_sleep(units * pc::delay_unit_ms);
}

void WebHost::file_saved(std::string_view name) {
    if (saved_hook_) saved_hook_(name);
}

void WebHost::file_not_saved(std::string_view name, std::string_view reason) {
    hideout_page_not_saved(std::string(name).c_str(), std::string(reason).c_str());
}

}  // namespace web
