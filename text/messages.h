// The packed message store: messages below 0x200 in the message area of the
// case data, from 0x200 up in the resident store carried by the program.
//
// Lookups never leave the data they search. A number that neither store
// holds (beyond the last message of the area, above 0x37F, or in a block or
// entry of the resident store that points outside it) prints nothing, and a
// message without an end code stops at the end of its data.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/text_records.h"

struct Machine;

namespace rules {
struct CaseData;
}

namespace text {

constexpr size_t resident_block_table_words = 8;
constexpr size_t resident_directory_words = 65;
constexpr size_t resident_messages_per_block = 64;
constexpr uint16_t first_resident_message = 0x200;

void print_message(Machine& m, uint16_t number);
void print_resident_message(Machine& m, uint8_t n);
// City c owns the six messages city_message_base + 6c + k, site code s the
// five messages site_message_base + 5s + k; the offset is taken modulo 256.
void print_city_message(Machine& m, uint8_t city, uint8_t k);
void print_site_message(Machine& m, uint8_t site_code, uint8_t k);
uint16_t city_message_number(const rules::CaseData& data, uint8_t city, uint8_t k);
uint16_t site_message_number(const rules::CaseData& data, uint8_t site_code, uint8_t k);

// Where a decoded message goes: its characters one by one, and the places of
// its substitution marks.
class MessageSink {
public:
    virtual void character(uint8_t code) = 0;
    virtual void field() = 0;

protected:
    ~MessageSink() = default;
};

// Decodes the packed message at the start of `bytes`, five bytes to a group,
// until its end code. Bytes past the end of the span read as zero, so the
// decoding never leaves it. An unshifted code 1 names no character and
// prints nothing.
void decode_message(std::span<const uint8_t> bytes, MessageSink& sink);

// Message `number` (below 0x200) of the message area: the bytes from its
// start to the end of the case data, or an empty span when the area holds
// fewer messages.
std::span<const uint8_t> area_message(const rules::CaseData& data, uint16_t number);

// Resident message `number` (0x200 up): exactly its own bytes, or an empty
// span when the store does not hold it, or holds it longer than the message
// buffer.
std::span<const uint8_t> resident_message(std::span<const uint8_t> store, uint16_t number);

}  // namespace text
