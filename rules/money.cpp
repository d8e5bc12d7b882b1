#include "rules/money.h"

#include "machine/machine.h"
#include "text/fields.h"

namespace rules {

bool local_money(Machine& m) {
    GameState& g = m.game;
    uint32_t rate = m.case_data.city_rate(m.rules.current_city);
    uint32_t units = g.budget[g.current_player];
    write24(g.number_register, rate == 0 ? units * 10 : units * rate);
    m.messages.field_selector = text::field_number;
    return rate != 0;
}

}  // namespace rules
