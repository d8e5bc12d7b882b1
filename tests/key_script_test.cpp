#include <gtest/gtest.h>

#include "host/key_script.h"

namespace {

using host::ScriptEvent;

std::vector<uint8_t> keys_of(const std::string& script) {
    std::vector<uint8_t> keys;
    for (const auto& e : host::parse_key_script(script)) {
        EXPECT_EQ(e.kind, ScriptEvent::Kind::key) << script;
        keys.push_back(e.key);
    }
    return keys;
}

TEST(KeyScript, EveryNamedKeyAndEscape) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"ab1 ", {'a', 'b', '1', ' '}},
        {"{enter}", {0x0D}},
        {"{space}", {0x20}},
        {"{esc}", {0x1B}},
        {"{bs}", {0x08}},
        {"{del}", {0x7F}},
        {"{tab}", {0x09}},
        {"{null}", {0x00}},
        {"{ctrl-a}{ctrl-z}", {0x01, 0x1A}},
        {"{x41}{xff}{xFF}{x00}", {0x41, 0xFF, 0xFF, 0x00}},
        {"{{", {'{'}},
        {"}", {'}'}},
        {"{{{enter}", {'{', 0x0D}},                              // a brace, then a named key
        {"{{enter}", {'{', 'e', 'n', 't', 'e', 'r', '}'}},       // a brace, then letters
        {"{{{{", {'{', '{'}},
        {"a\nb\r\nc", {'a', 'b', 'c'}},                          // line ends are layout
        {"", {}},
    };
    for (const auto& [script, keys] : cases) EXPECT_EQ(keys_of(script), keys) << script;
}

TEST(KeyScript, WaitsAndDumps) {
    auto events = host::parse_key_script("a{wait 3}{wait 0}{dump shots/one}b");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].kind, ScriptEvent::Kind::wait);
    EXPECT_EQ(events[1].polls, 3u);
    EXPECT_EQ(events[2].polls, 0u);
    EXPECT_EQ(events[3].kind, ScriptEvent::Kind::dump);
    EXPECT_EQ(events[3].path, "shots/one");
    EXPECT_EQ(events[4].key, 'b');
}

TEST(KeyScript, AMalformedNameIsAnErrorThatSaysWhat) {
    const std::pair<const char*, const char*> cases[] = {
        {"ab{enter", "unclosed '{' at position 2"},
        {"{", "unclosed"},
        {"{}", "unknown key {}"},
        {"{Enter}", "unknown key {Enter}"},
        {"{ctrl-A}", "unknown key {ctrl-A}"},
        {"{ctrl-}", "unknown key {ctrl-}"},
        {"{x4}", "unknown key {x4}"},
        {"{x4g}", "unknown key {x4g}"},
        {"{x123}", "unknown key {x123}"},
        {"{wait}", "unknown key {wait}"},
        {"{wait }", "bad count in {wait }"},
        {"{wait x}", "bad count in {wait x}"},
        {"{wait 3x}", "bad count in {wait 3x}"},
        {"{wait -1}", "bad count in {wait -1}"},
        {"{wait 99999999999}", "bad count"},
    };
    for (const auto& [script, message] : cases) {
        try {
            host::parse_key_script(script);
            ADD_FAILURE() << script << " was accepted";
        } catch (const host::ScriptError& e) {
            EXPECT_NE(e.message.find(message), std::string::npos) << script << ": " << e.message;
        }
    }
}

}  // namespace
