#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pc/key_script.h"

namespace {

using pc::ScriptEvent;

std::vector<uint8_t> keys_of(const std::string& script) {
    std::vector<uint8_t> keys;
    for (const auto& e : pc::parse_key_script(script)) {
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
    auto events = pc::parse_key_script("a{wait 3}{wait 0}{dump shots/one}b");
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
            pc::parse_key_script(script);
            ADD_FAILURE() << script << " was accepted";
        } catch (const pc::ScriptError& e) {
            EXPECT_NE(e.message.find(message), std::string::npos) << script << ": " << e.message;
        }
    }
}

std::string events_shown(const std::vector<ScriptEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        if (e.kind == ScriptEvent::Kind::key) out.push_back(static_cast<char>(e.key));
        else if (e.kind == ScriptEvent::Kind::wait) out += "<" + std::to_string(e.polls) + ">";
        else out += "[" + e.path + "]";
    }
    return out;
}

std::string error_of(const std::string& script) {
    try {
        pc::parse_key_script(script);
    } catch (const pc::ScriptError& e) {
        return e.message;
    }
    return "";
}

TEST(KeyScript, MalformedEscapesNameTheirPosition) {
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"ab{wait 10000001}", "{wait 10000001} waits longer than 10000000 polls at position 2"},
        {"x{wait 99999999999}", "bad count in {wait 99999999999} at position 1"},
        {"{wait }", "bad count in {wait } at position 0"},
        {"{wait -1}", "bad count in {wait -1} at position 0"},
        {"12{dump }", "{dump } names no file at position 2"},
        {"abc{enter", "unclosed '{' at position 3"},
        {"{f1}", "unknown key {f1} at position 0"},
        {"{x0G}", "unknown key {x0G} at position 0"},
        {"ok{" + std::string(5000, 'a') + "}", "unclosed '{' at position 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.script), c.message) << c.script.substr(0, 30);
    // The bound itself is allowed.
    EXPECT_EQ(events_shown(pc::parse_key_script("{wait 10000000}")), "<10000000>");
}

TEST(KeyScript, AStreamIsReadInPiecesWithEscapesAcrossTheirEdges) {
    // Escapes straddle every possible place of the reader's 64 KB pieces.
    std::string script, expected;
    while (script.size() < 300'000) {
        script += "ab{enter}{{{wait 3}\n{dump p/q r}{x7E}";
        expected += "ab\r{<3>[p/q r]~";
    }
    std::istringstream in(script);
    pc::KeyScriptReader reader(in);
    std::vector<ScriptEvent> events;
    while (auto e = reader.next()) events.push_back(std::move(*e));
    EXPECT_EQ(events_shown(events), expected);
    EXPECT_EQ(events_shown(pc::parse_key_script(script)), expected);
}

TEST(KeyScript, EveryKeyWrittenByARecordingReadsBackAsItself) {
    std::string script;
    for (int k = 0; k < 256; ++k) script += pc::key_script_text(static_cast<uint8_t>(k));
    auto events = pc::parse_key_script(script);
    ASSERT_EQ(events.size(), 256u);
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(events[static_cast<size_t>(k)].kind, ScriptEvent::Kind::key);
        EXPECT_EQ(events[static_cast<size_t>(k)].key, k);
    }
    EXPECT_EQ(pc::key_script_text('\n'), "{ctrl-j}");  // never a line end, which is layout
    EXPECT_EQ(pc::key_script_text(0x0D), "{enter}");
}

}  // namespace
