#include "text/messages.h"

#include "startup/machine.h"

namespace text {

// Placeholders until the message store lands.
void print_message(Machine& m, uint16_t number) { (void)m; (void)number; }
void print_resident_message(Machine& m, uint8_t n) { print_message(m, static_cast<uint16_t>(0x200 + n)); }
void print_city_message(Machine& m, uint8_t city, uint8_t k) { (void)m; (void)city; (void)k; }
void print_site_message(Machine& m, uint8_t site_code, uint8_t k) { (void)m; (void)site_code; (void)k; }

}  // namespace text
