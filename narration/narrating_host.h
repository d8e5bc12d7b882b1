// A host that narrates: it stands between the PC and the front end's own
// host, hands every call on, and after each new picture says what changed
// on the screen through a Voice. Any front end gets narration by wrapping
// its host in one.
#pragma once

#include "narration/narrator.h"
#include "narration/voice.h"
#include "pc/pc.h"

namespace narration {

class NarratingHost : public pc::Host {
public:
    NarratingHost(pc::Host& inner, Voice& voice) : inner_(inner), voice_(voice) {}

    void present(const pc::Pc& pc) override;
    bool key_waiting(pc::Pc& pc) override { return inner_.key_waiting(pc); }
    uint8_t read_key(pc::Pc& pc) override;
    void delay(pc::Pc& pc, unsigned units) override { inner_.delay(pc, units); }
    void file_saved(std::string_view name) override { inner_.file_saved(name); }
    void file_not_saved(std::string_view name, std::string_view reason) override {
        inner_.file_not_saved(name, reason);
    }

    // Says the whole screen again, from the top, interrupting.
    void read_screen();
    // Stops what is being said.
    void stop_speech() { voice_.stop(); }

private:
    pc::Host& inner_;
    Voice& voice_;
    Narrator narrator_;
    const pc::Pc* pc_ = nullptr;  // the PC last shown
};

}  // namespace narration
