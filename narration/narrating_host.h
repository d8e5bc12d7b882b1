// A host that narrates: it stands between the PC and the front end's own
// host, hands every call on, and after each new picture says what changed
// on the screen through a Voice. While keys typed ahead still wait to be
// read the screen is about to change again, so what changed is said once
// the game has read them (three quick Spaces say where the mark ended, a
// letter taken back and typed again says the new letter). Any front end
// gets narration by wrapping its host in one and attaching it to the PC.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "narration/narrator.h"
#include "narration/voice.h"
#include "pc/pc.h"

namespace narration {

class NarratingHost : public pc::ForwardingHost {
public:
    NarratingHost(pc::Host& inner, Voice& voice) : ForwardingHost(inner), voice_(voice) {}

    void present(const pc::Pc& pc) override;
    bool service(pc::Pc& pc) override {
        bool acted = inner_.service(pc);
        catch_up(pc);
        return acted;
    }
    void file_saved(std::string_view name) override;
    void file_not_saved(std::string_view name, std::string_view reason) override;

    // The words the front end shows when a file was written or could not
    // be ("Saved to slot 1"), said too; nothing is said without them, or
    // for an empty notice.
    std::function<std::string(std::string_view name)> saved_notice;
    std::function<std::string(std::string_view name, std::string_view reason)> unsaved_notice;

    // Hears every key the game reads (keys the game ignores are not spoken)
    // and has the PC keep notes of what the game draws over its pictures.
    void attach(pc::Pc& pc) {
        pc.keyboard().add_listener([this](uint8_t key, uint64_t) { narrator_.key_read(key); });
        pc.picture_notes().turn_on();
    }
    // Says the whole screen again, from the top, interrupting.
    void read_screen();
    // The pointer is over the console's cell at `row`, `column` (a row past
    // the last: off the text): the menu item or line there is said,
    // interrupting, unless it is what was said for the pointer last.
    void point_at(unsigned row, unsigned column);
    // Stops what is being said.
    void stop_speech() { voice_.stop(); }

private:
    Voice& voice_;
    Narrator narrator_;
    const pc::Pc* pc_ = nullptr;  // the PC last shown
    std::string pointed_;         // what was said for the pointer last
    bool owed_ = false;           // a change not yet said, keys waiting when it came
    void catch_up(const pc::Pc& pc);
};

}  // namespace narration
