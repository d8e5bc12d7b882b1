// Where the narrator's words go: a speech service, standard output (for a
// terminal's screen reader or a braille display), a browser's live region.
#pragma once

#include <cstdio>
#include <string>

#include "narration/narrator.h"

namespace narration {

class Voice {
public:
    virtual ~Voice() = default;
    virtual void say(const Utterance& utterance) = 0;
    // Stops what is being said and drops what waits to be said.
    virtual void stop() {}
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
