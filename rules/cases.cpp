#include "rules/cases.h"

#include "machine/machine.h"
#include "text/fields.h"

namespace rules {

uint8_t case_index(const Machine& m) {
    return m.game.game_mode == mode_team ? 0 : static_cast<uint8_t>(m.game.current_player);
}

uint8_t highest_case(const Machine& m) {
    return m.game.game_mode == mode_team ? 0 : static_cast<uint8_t>(m.game.last_player);
}

void select_villain_field(Machine& m) {
    m.messages.field_selector = static_cast<uint8_t>(text::field_villain + case_index(m));
}

}  // namespace rules
