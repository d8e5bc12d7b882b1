#include "text/messages.h"

#include <cstring>

#include <algorithm>

#include "machine/machine.h"
#include "text/console.h"
#include "text/fields.h"
#include "text/message_charset.h"

namespace text {

namespace {

uint16_t store_word(std::span<const uint8_t> store, size_t offset) {
    return static_cast<uint16_t>(store[offset] | store[offset + 1] << 8);
}

// Sends the decoded text to the console and the fields to print_field. The
// characters are gathered and handed over a run at a time, each run before
// the field that follows it and the last at the end of the message, so the
// console sees them in the same order as one by one.
class ConsoleSink {
public:
    explicit ConsoleSink(Machine& m) : m_(m) {}
    void character(uint8_t code) {
        if (count_ == run_.size()) flush();
        run_[count_++] = code;
    }
    void field() {
        flush();
        print_field(m_);
    }
    void flush() {
        put_chars(m_, run_.data(), count_);
        count_ = 0;
    }

private:
    Machine& m_;
    std::array<uint8_t, 64> run_;
    size_t count_ = 0;
};

// The decoder for any sink: print_message gives it the console's own sink,
// whose calls then go straight to put_char for every character.
template <class Sink>
void decode_into(std::span<const uint8_t> bytes, Sink& sink) {
    unsigned shift = 0;
    for (size_t at = 0;; at += 5) {
        uint64_t group = 0;
        if (at + 5 <= bytes.size()) {
            const uint8_t* b = bytes.data() + at;
            group = uint64_t{b[0]} << 32 | uint64_t{b[1]} << 24 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 8 | b[4];
        } else {
            for (size_t i = 0; i < 5; ++i) group = group << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
        }
        for (int i = 7; i >= 0; --i) {
            unsigned code = static_cast<unsigned>(group >> (5 * i)) & 0x1F;
            if (code == code_end) return;
            if (code == code_shift_capitals) {
                shift = charset_set_size;
            } else if (code == code_shift_signs) {
                shift = 2 * charset_set_size;
            } else {
                if (code + shift >= code_first_character) {
                    unsigned entry = code - code_first_character + shift;
                    if (entry == entry_field_mark)
                        sink.field();
                    else
                        sink.character(static_cast<uint8_t>(message_charset[entry]));
                }
                shift = 0;
            }
        }
    }
}

}  // namespace

void decode_message(std::span<const uint8_t> bytes, MessageSink& sink) {
    decode_into(bytes, sink);
}

std::span<const uint8_t> area_message(const rules::CaseData& data, uint16_t number) {
    std::span<const uint8_t> bytes(data.bytes);
    size_t at = data.message_directory();
    // Each message ends with a zero byte: skip `number` of them, 64 bytes at
    // a time, then eight, while the wanted zero lies further on.
    unsigned left = number;
    // The bytes of a word summed into its top byte (exact while their sum
    // stays below 256: at most 8 times 16 here).
    auto sum = [](uint64_t per_byte) { return static_cast<unsigned>((per_byte * 0x0101010101010101ull) >> 56); };
    // The zero bytes among the 64 from `from`: each vector of 16 compares to
    // -1 where a byte is zero, so four of them added make 0 to -4 in each of
    // 16 bytes, summed in two words.
    auto zeros_in_64 = [&](size_t from) {
        using Sixteen = int8_t __attribute__((vector_size(16)));
        Sixteen v[4];
        std::memcpy(v, bytes.data() + from, sizeof v);
        Sixteen counts = -((v[0] == 0) + (v[1] == 0) + (v[2] == 0) + (v[3] == 0));
        uint64_t halves[2];
        std::memcpy(halves, &counts, sizeof halves);
        return sum(halves[0]) + sum(halves[1]);
    };
    // A 1 in each byte of the eight from `from` that is zero, a 0 in the others.
    auto zero_bytes = [&](size_t from) {
        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        uint64_t word;
        std::memcpy(&word, bytes.data() + from, 8);
        return ~(((word & low7) + low7) | word | low7) >> 7;
    };
    // Long stretches 256 bytes at a time: the per-byte counts of sixteen
    // vectors (at most 16 each) added before they are summed once.
    auto zeros_in_256 = [&](size_t from) {
        using Sixteen = int8_t __attribute__((vector_size(16)));
        Sixteen counts{};
#pragma GCC unroll 16
        for (size_t i = 0; i < 16; ++i) {
            Sixteen v;
            std::memcpy(&v, bytes.data() + from + 16 * i, sizeof v);
            counts -= v == 0;
        }
        uint64_t halves[2];
        std::memcpy(halves, &counts, sizeof halves);
        return sum(halves[0]) + sum(halves[1]);
    };
    while (left > 0 && at + 256 <= bytes.size()) {
        unsigned count = zeros_in_256(at);
        if (count >= left) break;
        left -= count;
        at += 256;
    }
    while (left > 0 && at + 64 <= bytes.size()) {
        unsigned count = zeros_in_64(at);
        if (count >= left) break;
        left -= count;
        at += 64;
    }
    while (left > 0 && at + 8 <= bytes.size()) {
        unsigned count = sum(zero_bytes(at));
        if (count >= left) break;
        left -= count;
        at += 8;
    }
    for (; left > 0 && at < bytes.size(); ++at)
        if (bytes[at] == 0) --left;
    if (at >= bytes.size()) return {};
    return bytes.subspan(at);
}

std::span<const uint8_t> resident_message(std::span<const uint8_t> store, uint16_t number) {
    if (number < first_resident_message) return {};
    unsigned n = number - first_resident_message;
    unsigned block = (n >> 6) & 0x1F;
    unsigned entry = n & 0x3F;
    if (block >= resident_block_table_words || store.size() < 2 * resident_block_table_words) return {};
    // A directory at offset 0 would be the block table itself: the unused
    // blocks hold 0 there.
    size_t directory = store_word(store, 2 * block);
    if (directory < 2 * resident_block_table_words || directory + 2 * resident_directory_words > store.size())
        return {};
    size_t begin = directory + store_word(store, directory + 2 * entry);
    size_t end = directory + store_word(store, directory + 2 * entry + 2);
    if (begin > end || end > store.size() || end - begin > message_buffer_size) return {};
    return store.subspan(begin, end - begin);
}

void print_message(Machine& m, uint16_t number) {
    number &= 0x7FFF;
    ConsoleSink sink(m);
    if (number < first_resident_message) {
        decode_into(area_message(m.case_data, number), sink);
        sink.flush();
        return;
    }
    // A resident message is decoded from the message buffer. The rest of the
    // buffer is cleared, so that a damaged message without its own end code
    // stops at its last byte instead of running on into older text.
    auto message = resident_message(m.resident_store, number);
    auto& buffer = m.messages.message_buffer;
    std::copy(message.begin(), message.end(), buffer.begin());
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(message.size()), buffer.end(), 0);
    decode_into(std::span<const uint8_t>(buffer), sink);
    sink.flush();
}

void print_resident_message(Machine& m, uint8_t n) {
    print_message(m, static_cast<uint16_t>(first_resident_message + n));
}

uint16_t city_message_number(const rules::CaseData& data, uint8_t city, uint8_t k) {
    return static_cast<uint16_t>(data.city_message_base() + static_cast<uint8_t>(6 * city + k));
}

uint16_t site_message_number(const rules::CaseData& data, uint8_t site_code, uint8_t k) {
    return static_cast<uint16_t>(data.site_message_base() + static_cast<uint8_t>(5 * site_code + k));
}

void print_city_message(Machine& m, uint8_t city, uint8_t k) {
    print_message(m, city_message_number(m.case_data, city, k));
}

void print_site_message(Machine& m, uint8_t site_code, uint8_t k) {
    print_message(m, site_message_number(m.case_data, site_code, k));
}

}  // namespace text
