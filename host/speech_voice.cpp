#include "host/speech_voice.h"

#include <libspeechd.h>

#include <cstdlib>
#include <iostream>

namespace host {

struct SpeechVoice::Connection {
    SPDConnection* spd = nullptr;
};

SpeechVoice::SpeechVoice() : connection_(std::make_unique<Connection>()) {
    // The service is started on demand, as the desktop does, unless the
    // caller named where one already listens.
    bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
    char* error = nullptr;
    connection_->spd = spd_open2("hideout", "narration", nullptr, SPD_MODE_SINGLE, nullptr, autospawn, &error);
    if (!connection_->spd) {
        std::cerr << "hideout: speech-dispatcher is not running (" << (error ? error : "no answer")
                  << "); the game plays on without speech\n";
    }
    std::free(error);
}

SpeechVoice::~SpeechVoice() {
    if (connection_->spd) spd_close(connection_->spd);
}

bool SpeechVoice::connected() const { return connection_->spd != nullptr; }

void SpeechVoice::lost(const char* what) {
    std::cerr << "hideout: speech-dispatcher stopped answering (" << what << "); the game plays on without speech\n";
    spd_close(connection_->spd);
    connection_->spd = nullptr;
}

void SpeechVoice::say(const narration::Utterance& utterance) {
    if (!connection_->spd || utterance.text.empty()) return;
    // Of the service's priorities, "message" queues lines one after the
    // other (each "text" one would cut off the one before); an interruption
    // cancels first.
    if (spd_say(connection_->spd, SPD_MESSAGE, utterance.text.c_str()) < 0) lost("speak");
}

void SpeechVoice::stop() {
    if (!connection_->spd) return;
    if (spd_cancel(connection_->spd) < 0) lost("cancel");
}

}  // namespace host
