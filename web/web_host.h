// The browser front end: the card's picture on the page's <canvas>, the keys
// of the page's keyboard events, and the picture delay as real time. While the
// game waits for a key and nothing else is due, the program sleeps until the
// page hands it a key: no timer runs and nothing polls. The page queues the
// keys it is given; at every poll they go into the PC's keyboard, whose
// buffer keeps as many as the BIOS does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "narration/pointer_choice.h"
#include "pc/pc.h"

namespace web {

class WebHost : public pc::Host {
public:
    void present(const pc::Pc& pc) override;
    bool service(pc::Pc& pc) override;
    uint64_t sleep(pc::Pc& pc, unsigned limit_ms) override;
    void delay(pc::Pc& pc, unsigned units) override;
    // A store failed: the page says which file and why.
    void file_not_saved(std::string_view name, std::string_view reason) override;
    void file_saved(std::string_view name) override;

    // Runs whenever the game is about to sleep until a key: the moment to
    // keep what the game wrote.
    void on_idle(std::function<void()> hook) { idle_hook_ = std::move(hook); }
    // Told the name of each file the game wrote whole.
    void on_saved(std::function<void(std::string_view name)> hook) { saved_hook_ = std::move(hook); }

    // A click or a tap at pixel (x, y) of the picture, as the window takes
    // one (narration/pointer_choice.h): the key the page is to press first;
    // the rest of a walk to a menu's item the host types as the game goes.
    uint8_t click(int x, int y);

private:
    // Moves the page's keys into the PC's keyboard; true when there were any.
    bool take_page_keys(pc::Pc& pc);

    // The next key of a walk to a clicked item, when one is due.
    std::optional<uint8_t> walk_key(pc::Pc& pc);

    const pc::Pc* pc_ = nullptr;  // whose text a click reads
    narration::PointerChoice pointer_;
    std::optional<uint8_t> click_key_;  // the key a click gave, not yet taken from the page
    std::function<void()> idle_hook_;
    std::function<void(std::string_view)> saved_hook_;
    std::vector<uint8_t> rgba_;
    uint64_t seen_generation_ = ~uint64_t{0};
    bool delayed_ = false;
};

}  // namespace web
