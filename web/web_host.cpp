#include "web/web_host.h"

#include <emscripten.h>

#include <cstring>
#include <string>

#include "pc/display.h"

// The page's side (index.html) keeps the keys in `Hideout.keys` and shows the
// picture; these are the few calls between the two.

// Draws an RGBA picture of w by h pixels on the page's canvas.
EM_JS(void, hideout_page_show, (const uint8_t* rgba, int w, int h), {
    Hideout.show(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h);
});

EM_JS(int, hideout_page_key_count, (), { return Hideout.keys.length; });

EM_JS(int, hideout_page_take_key, (), { return Hideout.keys.length ? Hideout.keys.shift() : 0; });

// Sleeps until the page has a key; at once when one is already there.
EM_JS(void, hideout_page_wait_for_key, (), {
    Asyncify.handleSleep(function(wakeUp) { Hideout.waitForKey(wakeUp); });
});

EM_JS(double, hideout_page_now, (), { return performance.now(); });
EM_JS(void, hideout_page_not_saved, (const char* name, const char* reason), {
    Hideout.notSaved(UTF8ToString(name), UTF8ToString(reason));
});

namespace web {

WebHost::WebHost(std::vector<ScriptStep> script) : script_(script.begin(), script.end()) {}

void WebHost::present(const pc::Pc& pc) {
    pc::Image image = pc::displayed_image(pc);
    size_t pixels = static_cast<size_t>(image.width) * image.height;
    rgba_.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        std::memcpy(&rgba_[i * 4], &image.rgb[i * 3], 3);
        rgba_[i * 4 + 3] = 0xFF;
    }
    hideout_page_show(rgba_.data(), image.width, image.height);
}

void WebHost::rest(const pc::Pc& pc) {
    // Something was drawn or a delay passed since the last poll: the game is
    // animating between polls (the title), so give the page a turn and go on.
    bool busy = pc.video_generation() != seen_generation_ || delayed_;
    seen_generation_ = pc.video_generation();
    delayed_ = false;
    if (busy) {
        emscripten_sleep(1);
        return;
    }
    // Nothing changes until a key comes.
    if (idle_hook_) idle_hook_();
    double start = hideout_page_now();
    hideout_page_wait_for_key();
    quiet_polls_ = polls_for_wait(hideout_page_now() - start);
}

bool WebHost::key_waiting(pc::Pc& pc) {
    while (!script_.empty()) {
        ScriptStep& step = script_.front();
        if (step.is_key) return true;
        if (step.polls > 0) {
            --step.polls;
            return false;
        }
        script_.pop_front();
    }
    if (hideout_page_key_count() > 0) {
        if (quiet_polls_ == 0) return true;
        --quiet_polls_;
        return false;
    }
    rest(pc);
    return false;
}

uint8_t WebHost::read_key(pc::Pc& pc) {
    while (!key_waiting(pc)) {
    }
    if (!script_.empty()) {
        uint8_t key = script_.front().key;
        script_.pop_front();
        return key;
    }
    return static_cast<uint8_t>(hideout_page_take_key());
}

void WebHost::delay(pc::Pc&, unsigned units) {
    delayed_ = true;
    emscripten_sleep(units * delay_unit_ms);
}

void WebHost::file_not_saved(std::string_view name, std::string_view reason) {
    hideout_page_not_saved(std::string(name).c_str(), std::string(reason).c_str());
}

}  // namespace web
