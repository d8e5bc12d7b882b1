/*
 * Forwards narration to the page's Hideout object, flattening C++ strings and flags into pointers
 * and ints that the JavaScript stubs decode.
 */
#include "web/web_voice.h"

#include <emscripten.h>

#include <string>

namespace web {

namespace {
EM_JS(void, hideout_page_speak, (const char* text, int interrupt), {
    Hideout.speak(UTF8ToString(text), interrupt !== 0);
});
EM_JS(void, hideout_page_stop_speech, (), { Hideout.stopSpeech(); });
// Splitting "" would give one blank line, so empty text becomes an empty array.
EM_JS(void, hideout_page_screen, (const char* lines), {
    const text = UTF8ToString(lines);
    Hideout.screen(text ? text.split("\n") : []);
});
}  // namespace

void WebVoice::say(const narration::Utterance& utterance) {
    hideout_page_speak(utterance.text.c_str(), utterance.interrupt ? 1 : 0);
}

void WebVoice::stop() { hideout_page_stop_speech(); }

void WebVoice::screen(const std::vector<narration::Utterance>& lines) {
    std::string joined;
    for (const auto& line : lines) {
        // Separator goes between lines only: "A", "B" becomes "A\nB", which the page splits back
        // into two.
        if (!joined.empty()) joined += '\n';
        joined += line.text;
    }
    hideout_page_screen(joined.c_str());
}

}  // namespace web
