// The narrator's voice in the browser: each line goes to the page's live
// regions (which a screen reader reads), and aloud with the browser's own
// speech when the player turned on Speak; the page also keeps the screen's
// lines for a screen reader's browse mode and for F2.
#pragma once

#include "narration/voice.h"

namespace web {

class WebVoice : public narration::Voice {
public:
    void say(const narration::Utterance& utterance) override;
    void stop() override;
    bool keeps_screen() const override { return true; }
    void screen(const std::vector<narration::Utterance>& lines) override;
};

}  // namespace web
