#include "host/speech_voice.h"

#include <dlfcn.h>
#include <libspeechd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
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
    decltype(&spd_set_notification_on) notify = nullptr;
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
            !find(lib.close, "spd_close") || !find(lib.notify, "spd_set_notification_on")) {
            lib = SpeechLibrary{};
            lib.error = "libspeechd.so.2 lacks what the game calls";
        }
        return lib;
    }();
    return library;
}

}  // namespace

// The service tells of each message's end (or cancelling) on its own
// thread, which must not speak: it only notes how far the service has got
// and wakes the voice's own thread, which says the step that waited.
struct SpeechVoice::Connection {
    using Clock = std::chrono::steady_clock;
    SPDConnection* spd = nullptr;
    std::mutex sending;  // one call to the service at a time, and the state below
    int step = 0;        // the message id of the last step said
    std::vector<narration::Utterance> waiting;  // a step (and what followed it) held back
    bool quitting = false;

    Clock::time_point step_at;  // when it was sent
    size_t step_length = 0;

    std::mutex ending;  // held only for a moment: the service's thread takes it
    std::condition_variable ended_cv;
    bool ended = false;              // a message ended since the voice's thread last looked
    std::atomic<long> finished = 0;  // the highest message id ended or cancelled
    std::thread flusher;

    // Whether the last step has been said: the service told of its end, or
    // (should it tell of none) far longer than saying it takes has passed.
    bool step_finished() const {
        auto limit = std::chrono::milliseconds(10000 + 200 * step_length);
        return step <= finished.load() || Clock::now() - step_at > limit;
    }
};

namespace {

// Messages end in the order they were queued and ids only grow, so the
// highest id that ended says which are done. One voice speaks at a time.
SpeechVoice::Connection* speaking = nullptr;
std::mutex speaking_mutex;

void message_ended(size_t msg_id, size_t, SPDNotificationType) {
    std::lock_guard<std::mutex> lock(speaking_mutex);
    if (!speaking) return;
    {
        std::lock_guard<std::mutex> ending(speaking->ending);
        long id = static_cast<long>(msg_id);
        if (id > speaking->finished.load()) speaking->finished.store(id);
        speaking->ended = true;
    }
    speaking->ended_cv.notify_all();
}

}  // namespace

SpeechVoice::SpeechVoice() : connection_(std::make_unique<Connection>()) {
    // The service is started on demand, as the desktop does, unless the
    // caller named where one already listens. It tells of each message's
    // end on a thread of the library's own.
    const auto& spd = speech_library();
    if (!spd.open2) {
        std::cerr << "hideout: speech-dispatcher's library is not there (" << spd.error
                  << "); the game plays on without speech\n";
        return;
    }
    bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
    char* error = nullptr;
    connection_->spd = spd.open2("hideout", "narration", nullptr, SPD_MODE_THREADED, nullptr, autospawn, &error);
    if (!connection_->spd) {
        std::cerr << "hideout: speech-dispatcher is not running (" << (error ? error : "no answer")
                  << "); the game plays on without speech\n";
    }
    std::free(error);
    if (!connection_->spd) return;
    {
        std::lock_guard<std::mutex> lock(speaking_mutex);
        speaking = connection_.get();
    }
    connection_->spd->callback_end = message_ended;
    connection_->spd->callback_cancel = message_ended;
    spd.notify(connection_->spd, SPD_END);
    spd.notify(connection_->spd, SPD_CANCEL);
    connection_->flusher = std::thread([this] { flush_loop(); });
}

SpeechVoice::~SpeechVoice() {
    Connection& c = *connection_;
    if (c.flusher.joinable()) {
        {
            std::lock_guard<std::mutex> lock(c.ending);
            c.quitting = true;
        }
        c.ended_cv.notify_all();
        c.flusher.join();
    }
    {
        std::lock_guard<std::mutex> lock(speaking_mutex);
        if (speaking == &c) speaking = nullptr;
    }
    if (c.spd) {
        // A step still held back is said after the one being said.
        std::lock_guard<std::mutex> lock(c.sending);
        for (const auto& u : c.waiting) send(u.text);
        c.waiting.clear();
        speech_library().close(c.spd);
    }
}

bool SpeechVoice::connected() const {
    std::lock_guard<std::mutex> lock(connection_->sending);
    return connection_->spd != nullptr;
}

void SpeechVoice::lost(const char* what) {
    std::cerr << "hideout: speech-dispatcher stopped answering (" << what << "); the game plays on without speech\n";
    speech_library().close(connection_->spd);
    connection_->spd = nullptr;
}

int SpeechVoice::send(const std::string& text) {
    // Of the service's priorities, "message" queues lines one after the
    // other (each "text" one would cut off the one before).
    if (!connection_->spd || text.empty()) return 0;
    int id = speech_library().say(connection_->spd, SPD_MESSAGE, text.c_str());
    if (id < 0) lost("speak");
    return id;
}

void SpeechVoice::say_step(const narration::Utterance& step) {
    // A step cuts off what is being said, unless that is a step too.
    if (speech_library().cancel(connection_->spd) < 0) {
        lost("cancel");
        return;
    }
    connection_->step = send(step.text);
    connection_->step_at = Connection::Clock::now();
    connection_->step_length = step.text.size();
}

void SpeechVoice::say(const narration::Utterance& utterance) {
    Connection& c = *connection_;
    std::lock_guard<std::mutex> lock(c.sending);
    if (!c.spd || utterance.text.empty()) return;
    if (utterance.interrupt) {
        // The mark walked on while the last step is still being said: that
        // one ends whole, and this one, in place of any step held back
        // before, is said then.
        if (!c.step_finished()) {
            c.waiting.assign(1, utterance);
            return;
        }
        c.waiting.clear();
        say_step(utterance);
    } else if (!c.waiting.empty()) {
        c.waiting.push_back(utterance);  // it follows the step held back
    } else {
        send(utterance.text);
    }
}

void SpeechVoice::flush_loop() {
    Connection& c = *connection_;
    for (;;) {
        {
            // Woken at each message's end, and now and then in case the
            // service tells of no ends.
            std::unique_lock<std::mutex> lock(c.ending);
            c.ended_cv.wait_for(lock, std::chrono::milliseconds(250), [&] { return c.quitting || c.ended; });
            if (c.quitting) return;
            c.ended = false;
        }
        std::lock_guard<std::mutex> lock(c.sending);
        if (!c.spd || c.waiting.empty() || !c.step_finished()) continue;
        std::vector<narration::Utterance> waiting = std::move(c.waiting);
        c.waiting.clear();
        say_step(waiting.front());
        for (size_t i = 1; i < waiting.size() && c.spd; ++i) send(waiting[i].text);
    }
}

void SpeechVoice::stop() {
    Connection& c = *connection_;
    std::lock_guard<std::mutex> lock(c.sending);
    c.waiting.clear();
    if (!c.spd) return;
    if (speech_library().cancel(c.spd) < 0) lost("cancel");
}

}  // namespace host
