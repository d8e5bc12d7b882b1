// The narrator's words spoken through the desktop's speech service
// (speech-dispatcher, the one screen readers use), with its own voice and
// rate. SPEECHD_ADDRESS, when set, says where the service listens.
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

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    void lost(const char* what);
};

}  // namespace host
