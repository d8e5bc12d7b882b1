// Where the narrator's words go: a speech service, standard output (for a
// terminal's screen reader or a braille display), a browser's live region.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "narration/narrator.h"

namespace narration {

class Voice {
public:
    virtual ~Voice() = default;
    // An interrupting utterance (the mark's step) cuts off what is being
    // said; a voice that can tell when a line ends lets a step being said
    // end whole and says the newest step that came meanwhile after it.
    virtual void say(const Utterance& utterance) = 0;
    // Stops what is being said and drops what waits to be said.
    virtual void stop() {}
    // The whole screen's lines as they are now (after each change), for a
    // voice that keeps a copy to be browsed or read again.
    virtual bool keeps_screen() const { return false; }
    virtual void screen(const std::vector<Utterance>& lines) { (void)lines; }
};

// Writes each line as it is said, one a line.
class PrintVoice : public Voice {
public:
    explicit PrintVoice(std::FILE* out = stdout) : out_(out) {}
    void say(const Utterance& utterance) override;

private:
    std::FILE* out_;
};

}  // namespace narration
