// The narrator's words spoken through the desktop's speech service
// (speech-dispatcher, the one screen readers use), with its own voice and
// rate. SPEECHD_ADDRESS, when set, says where the service listens. A step
// of the mark (an interrupting line) cuts off what is being said, but never
// another step: a step that comes while the last is still being said waits,
// in place of any step that waited before, and is said once that one ends,
// so that walking a menu fast says whole items and ends on the one the mark
// stopped at.
#pragma once

#include <memory>
#include <string>

#include "narration/voice.h"

namespace host {

class SpeechVoice : public narration::Voice {
public:
    // Connects to the service; when it cannot, says so in one line on
    // standard error and stays silent.
    SpeechVoice();
    ~SpeechVoice() override;
    SpeechVoice(const SpeechVoice&) = delete;
    SpeechVoice& operator=(const SpeechVoice&) = delete;

    bool connected() const;
    void say(const narration::Utterance& utterance) override;
    void stop() override;

    struct Connection;  // the service's connection, which its notices reach

private:
    std::unique_ptr<Connection> connection_;
    void lost(const char* what);
    int send(const std::string& text);
    void say_step(const narration::Utterance& step);
    void flush_loop();
};

}  // namespace host
