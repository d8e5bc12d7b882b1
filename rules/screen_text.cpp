#include "rules/screen_text.h"

#include "machine/machine.h"
#include "text/console.h"
#include "text/messages.h"

namespace rules {

void ConsoleText::begin(const Stretch& stretch) { text::set_cursor(m_, stretch.place.row, stretch.place.column); }
void ConsoleText::message(uint16_t number, Field) { text::print_message(m_, number); }
void ConsoleText::city_text(uint8_t city, uint8_t k) { text::print_city_message(m_, city, k); }
void ConsoleText::site_text(uint8_t site_code, uint8_t k) { text::print_site_message(m_, site_code, k); }
void ConsoleText::tip(uint8_t post) { text::print_resident_message(m_, post); }
void ConsoleText::put(uint8_t c) { text::put_char(m_, c); }
void ConsoleText::kept_text(std::span<const uint8_t> bytes, std::string_view) {
    for (size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i) text::put_char(m_, bytes[i]);
}

}  // namespace rules
