#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/key_script.h"
#include "pc/pc.h"

namespace {

TEST(KeyBuffer, KeepsFifteenKeysInOrderAndDropsWhatComesWhenFull) {
    pc::KeyBuffer buffer;
    for (uint8_t k = 1; k <= 15; ++k) EXPECT_TRUE(buffer.push(k));
    EXPECT_FALSE(buffer.push(16));
    EXPECT_EQ(buffer.size(), 15u);
    EXPECT_EQ(buffer.pop(), 1);
    EXPECT_TRUE(buffer.push(17));  // room again, and the ring wraps
    std::vector<int> out;
    while (auto k = buffer.pop()) out.push_back(*k);
    std::vector<int> expected;
    for (int k = 2; k <= 15; ++k) expected.push_back(k);
    expected.push_back(17);
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(buffer.pop());
}

TEST(PollCredit, OnePollAMillisecondUpToTheCap) {
    EXPECT_EQ(pc::polls_owed(0), 0u);
    EXPECT_EQ(pc::polls_owed(120), 120u);
    EXPECT_EQ(pc::polls_owed(pc::max_poll_credit + 5), pc::max_poll_credit);
    EXPECT_EQ(pc::polls_owed(UINT64_MAX), pc::max_poll_credit);
}

// A front end whose sleeps last as long as it is told, and which types the
// keys it was given when it wakes.
struct SleepyHost : pc::Host {
    std::vector<uint8_t> typed_on_waking;
    uint64_t slept_ms = 0;
    unsigned sleeps = 0;
    uint64_t sleep(pc::Pc& pc, unsigned) override {
        ++sleeps;
        for (uint8_t k : typed_on_waking) pc.keyboard().push(k);
        typed_on_waking.clear();
        return slept_ms;
    }
};

TEST(Keyboard, AWaitingGameIsOwedItsPollsAfterASleepAndTheListenerHearsThem) {
    SleepyHost host;
    pc::Pc pc(pc::MachineKind::cga, &host);
    std::vector<std::pair<uint8_t, uint64_t>> heard;
    pc.keyboard().add_listener([&](uint8_t key, uint64_t polls) { heard.push_back({key, polls}); });
    // The first poll finds the game busy (it has just started): no sleep.
    EXPECT_FALSE(pc.bios_key_waiting());
    EXPECT_EQ(host.sleeps, 0u);
    host.slept_ms = 40;
    host.typed_on_waking = {'a'};
    unsigned empty = 0;
    while (!pc.bios_key_waiting()) ++empty;
    EXPECT_EQ(host.sleeps, 1u);
    EXPECT_EQ(empty, 40u);  // the 40 polls of the 40 ms slept come first
    EXPECT_EQ(pc.bios_read_key(), 'a');
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (std::pair<uint8_t, uint64_t>{'a', 41}));
    EXPECT_EQ(pc.keyboard().empty_polls(), 0u);
}

TEST(Keyboard, KeysTypedWhileTheGameIsBusyBeyondFifteenAreLost) {
    SleepyHost host;
    pc::Pc pc(pc::MachineKind::cga, &host);
    for (uint8_t k = 'a'; k < 'a' + 16; ++k) pc.keyboard().push(k);
    std::string read;
    while (pc.bios_key_waiting()) read += static_cast<char>(pc.bios_read_key());
    EXPECT_EQ(read, "abcdefghijklmno");
}

TEST(KeyScriptPlayer, AnswersEveryPollAsTheScriptSaysThenLetsTheBufferSpeak) {
    SleepyHost host;
    pc::Pc pc(pc::MachineKind::cga, &host);
    std::vector<std::string> dumps;
    unsigned ends = 0;
    pc::KeyScriptPlayer player(pc::KeyScriptReader(std::string("a{wait 2}{dump d}b")),
                               {[&](const pc::Pc&, const std::string& path) { dumps.push_back(path); },
                                [&](pc::Pc&) { ++ends; }});
    pc.keyboard().play(&player);
    pc.keyboard().push('z');  // typed meanwhile: it waits for the script
    std::string answers;
    for (int i = 0; i < 6; ++i) {
        bool waiting = pc.bios_key_waiting();
        answers += waiting ? static_cast<char>(pc.bios_read_key()) : '.';
    }
    EXPECT_EQ(answers, "a..bz.");
    EXPECT_EQ(dumps, std::vector<std::string>{"d"});
    EXPECT_GE(ends, 1u);
}

TEST(KeyScriptPlayer, AFedStreamMakesTheHostSleepUntilItsNextWordsCome) {
    struct FeedingHost : pc::Host {
        pc::KeyScriptPlayer* player = nullptr;
        std::vector<std::string> arriving;
        uint64_t sleep(pc::Pc&, unsigned) override {
            if (arriving.empty()) {
                player->close();
            } else {
                player->add(arriving.front());
                arriving.erase(arriving.begin());
            }
            return 5;
        }
    } host;
    pc::Pc pc(pc::MachineKind::cga, &host);
    pc::KeyScriptPlayer player;
    host.player = &player;
    host.arriving = {pc::key_script_words('x', 1), pc::key_script_words(0x0D, 0)};
    pc.keyboard().play(&player);
    std::string answers;
    for (int i = 0; i < 3; ++i) answers += pc.bios_key_waiting() ? static_cast<char>(pc.bios_read_key()) : '.';
    // The stream's own empty poll, never the sleeps', counts.
    EXPECT_EQ(answers, ".x\r");
    EXPECT_EQ(pc::key_script_words(0x0D, 3), "{wait 3}{enter}\n");
    EXPECT_EQ(pc::key_script_words('{', pc::max_wait_polls + 1),
              "{wait " + std::to_string(pc::max_wait_polls) + "}{wait 1}{{");
}

TEST(KeyScriptPlayer, TypedWaitsForAKeyTypedAtTheKeyboardAndPlaysItAsTheScriptsOwn) {
    // Keys typed before the {typed} wait for it; at the {typed} the host
    // sleeps until one comes, and those sleeps are no polls of the game's.
    SleepyHost host;
    host.slept_ms = 7;
    pc::Pc pc(pc::MachineKind::cga, &host);
    std::vector<std::pair<uint8_t, uint64_t>> heard;
    pc.keyboard().add_listener([&](uint8_t key, uint64_t polls) { heard.push_back({key, polls}); });
    pc::KeyScriptPlayer player(pc::parse_key_script("a{typed}{wait 1}{typed}b"));
    pc.keyboard().play(&player);
    pc.keyboard().push('z');
    std::string answers;
    for (int i = 0; i < 3; ++i) answers += pc.bios_key_waiting() ? static_cast<char>(pc.bios_read_key()) : '.';
    EXPECT_EQ(answers, "az.");
    EXPECT_EQ(host.sleeps, 0u);
    EXPECT_FALSE(player.typed_wait_since());
    host.typed_on_waking = {'y'};
    answers.clear();
    for (int i = 0; i < 2; ++i) answers += pc.bios_key_waiting() ? static_cast<char>(pc.bios_read_key()) : '.';
    EXPECT_EQ(answers, "yb");
    EXPECT_EQ(host.sleeps, 1u);
    EXPECT_FALSE(player.typed_wait_since());
    EXPECT_EQ(heard, (std::vector<std::pair<uint8_t, uint64_t>>{{'a', 0}, {'z', 0}, {'y', 1}, {'b', 0}}));

    // A stream holds only keys and waits: a host cannot make its guests
    // wait on their own keyboards nor write their files.
    pc::KeyScriptPlayer fed;
    for (const char* words : {"a{typed}", "{dump x}b"}) EXPECT_THROW(fed.add(words), pc::ScriptError) << words;
    fed.add("{wait 2}c");
    fed.close();
    std::string played;
    pc.keyboard().play(&fed);
    for (int i = 0; i < 4; ++i) played += pc.bios_key_waiting() ? static_cast<char>(pc.bios_read_key()) : '.';
    EXPECT_EQ(played, "..c.");
}

}  // namespace
