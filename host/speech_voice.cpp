#include "host/speech_voice.h"

#include <dlfcn.h>
#include <libspeechd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <type_traits>

namespace host {

namespace {

// The speech service's library, opened the first time a voice is made, so
// that a game that does not speak never loads it (nor glib, which it
// brings). Kept open for the rest of the run.
struct SpeechLibrary {
    decltype(&spd_open2) open2 = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_close) close = nullptr;
    std::string error;  // why it could not be had
};

const SpeechLibrary& speech_library() {
    static const SpeechLibrary library = [] {
        SpeechLibrary lib;
        void* handle = ::dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            lib.error = why ? why : "libspeechd.so.2 cannot be opened";
            return lib;
        }
        auto find = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            return function != nullptr;
        };
        if (!find(lib.open2, "spd_open2") || !find(lib.say, "spd_say") || !find(lib.cancel, "spd_cancel") ||
            !find(lib.close, "spd_close")) {
            lib = SpeechLibrary{};
            lib.error = "libspeechd.so.2 lacks what the game calls";
        }
        return lib;
    }();
    return library;
}

}  // namespace

struct SpeechVoice::Connection {
    SPDConnection* spd = nullptr;
};

SpeechVoice::SpeechVoice() : connection_(std::make_unique<Connection>()) {
    // The service is started on demand, as the desktop does, unless the
    // caller named where one already listens.
    const auto& spd = speech_library();
    if (!spd.open2) {
        std::cerr << "hideout: speech-dispatcher's library is not there (" << spd.error
                  << "); the game plays on without speech\n";
        return;
    }
    bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
    char* error = nullptr;
    connection_->spd = spd.open2("hideout", "narration", nullptr, SPD_MODE_SINGLE, nullptr, autospawn, &error);
    if (!connection_->spd) {
        std::cerr << "hideout: speech-dispatcher is not running (" << (error ? error : "no answer")
                  << "); the game plays on without speech\n";
    }
    std::free(error);
}

SpeechVoice::~SpeechVoice() {
    if (connection_->spd) speech_library().close(connection_->spd);
}

bool SpeechVoice::connected() const { return connection_->spd != nullptr; }

void SpeechVoice::lost(const char* what) {
    std::cerr << "hideout: speech-dispatcher stopped answering (" << what << "); the game plays on without speech\n";
    speech_library().close(connection_->spd);
    connection_->spd = nullptr;
}

void SpeechVoice::say(const narration::Utterance& utterance) {
    if (!connection_->spd || utterance.text.empty()) return;
    // Of the service's priorities, "message" queues lines one after the
    // other (each "text" one would cut off the one before); an interruption
    // cancels first.
    if (speech_library().say(connection_->spd, SPD_MESSAGE, utterance.text.c_str()) < 0) lost("speak");
}

void SpeechVoice::stop() {
    if (!connection_->spd) return;
    if (speech_library().cancel(connection_->spd) < 0) lost("cancel");
}

}  // namespace host
