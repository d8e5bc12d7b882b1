#include "text/fields.h"

#include "machine/machine.h"
#include "text/console.h"

namespace text {

const char* const villain_names[6] = {"Dr.X", "Dr.N", "Dr.Q", "Dr.Z", "Dr.J", "Dr.K"};

namespace {

// A name slot of the game state: its characters up to the zero byte, or the
// whole slot when a damaged record has none.
template <size_t N>
void print_slot(Machine& m, const uint8_t (&slot)[N]) {
    for (uint8_t c : slot) {
        if (c == 0) return;
        put_char(m, c);
    }
}

}  // namespace

std::string number_text(uint32_t value, bool fixed_width) {
    value &= 0xFFFFFF;
    // Eight places hold every 24-bit number (up to 16,777,215). Below ten
    // million the first place is always 0 and the form is the usual seven.
    std::string digits(8, '0');
    for (int i = 7; i >= 0; --i, value /= 10) digits[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    size_t minimum = fixed_width ? 5 : 1;
    size_t first = 0;
    while (digits[first] == '0' && digits.size() - first > minimum) ++first;
    digits.erase(0, first);
    if (fixed_width)
        for (size_t i = 0; i < 4 && digits[i] == '0'; ++i) digits[i] = ' ';
    return digits;
}

void print_field(Machine& m) {
    uint8_t selector = m.messages.field_selector;
    const auto& g = m.game;
    if (!(selector & 0x80)) {
        if (selector < 6)
            print_slot(m, g.player_name[selector]);
        else if (selector < 12)
            print_slot(m, g.landmark_shown[selector - 6]);
        else if (selector < 18)
            print_string(m, villain_names[selector - 12]);
        return;
    }
    unsigned which = selector & 0x7F;
    if (which > 6) return;
    // number_register is followed directly by the six scores.
    const rules::Number24& number = which == 0 ? g.number_register : g.score[which - 1];
    print_string(m, number_text(rules::read24(number), m.messages.fixed_width_numbers != 0).c_str());
}

}  // namespace text
