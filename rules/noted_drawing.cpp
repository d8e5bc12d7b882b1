#include "rules/noted_drawing.h"

#include "text/messages.h"

namespace rules {

namespace {

// Keeps a message's printable characters; a field adds nothing.
struct TextSink final : text::MessageSink {
    std::string text;
    void character(uint8_t code) override {
        if (code >= 0x20 && code < 0x7F) text += static_cast<char>(code);
    }
    void field() override {}
};

}  // namespace

std::string city_name(const Machine& m, uint8_t city) {
    TextSink sink;
    text::decode_message(text::area_message(m.case_data, text::city_message_number(m.case_data, city, 0)), sink);
    size_t first = sink.text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return sink.text.substr(first, sink.text.find_last_not_of(' ') - first + 1);
}

}  // namespace rules
