// The game's side of a shared game without a network: relay addresses and
// invites, the host's stream read in pieces of any size, the list of
// players, when to come back after a drop.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "netplay/game_stream.h"
#include "netplay/invite.h"
#include "netplay/players.h"
#include "netplay/relay_link.h"
#include "netplay/shared_game.h"
#include "pc/key_script.h"
#include "pc/pc.h"

namespace netplay {
namespace {

TEST(RelayAddress, TakesWsAndWssWithTheirPortsAndPaths) {
    struct Case {
        const char* url;
        bool tls;
        const char* host;
        const char* port;
        const char* path;
    } cases[] = {
        {"ws://127.0.0.1:8790/relay/", false, "127.0.0.1", "8790", "/relay/"},
        {"ws://127.0.0.1:8790", false, "127.0.0.1", "8790", "/"},
        {"wss://play.example.org/relay", true, "play.example.org", "443", "/relay/"},
        {"ws://[::1]:9000/r/?x=1", false, "::1", "9000", "/r/"},
    };
    for (const auto& c : cases) {
        std::string why;
        auto a = parse_relay_address(c.url, &why);
        ASSERT_TRUE(a) << c.url << ": " << why;
        EXPECT_EQ(a->tls, c.tls) << c.url;
        EXPECT_EQ(a->host, c.host) << c.url;
        EXPECT_EQ(a->port, c.port) << c.url;
        EXPECT_EQ(a->path, c.path) << c.url;
    }
    EXPECT_EQ(relay_address_text(*parse_relay_address("wss://play.example.org:443/relay", nullptr)),
              "wss://play.example.org/relay/");
    for (const char* bad : {"http://x/", "ws://", "ws://:80/", "ws://x:0/", "ws://x:65536/", "ws://x:8a/", "ws://x/a b",
                            "ws://[::1/", "ws://user@x/", "ws://x y/", ""}) {
        std::string why;
        EXPECT_FALSE(parse_relay_address(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(GameStream, ReadsTheHeaderAndWholeKeyLinesFromPiecesOfAnySize) {
    std::string hs(300, '\0');
    for (size_t i = 0; i < hs.size(); ++i) hs[i] = static_cast<char>(i * 7);
    std::string stream = stream_header({{"hs", hs}, {"g1", std::nullopt}, {"g2", std::string()}}) +
                         "{wait 12}x\n1\nAnn{enter}\n\n{{\n";
    for (size_t piece : {1u, 3u, 64u, 10000u}) {
        StreamReader reader({"hs", "g1", "g2", "g3"});
        std::string keys;
        for (size_t at = 0; at < stream.size(); at += piece) {
            ASSERT_TRUE(reader.feed(std::string_view(stream).substr(at, piece))) << reader.error();
            keys += reader.take_keys();
        }
        ASSERT_TRUE(reader.header_done());
        ASSERT_EQ(reader.files().size(), 3u);
        EXPECT_EQ(reader.files()[0].bytes, hs);
        EXPECT_EQ(reader.files()[1].bytes, std::nullopt);
        EXPECT_EQ(reader.files()[2].bytes, std::string());
        EXPECT_EQ(keys, "{wait 12}x\n1\nAnn{enter}\n\n{{\n");
    }
}

TEST(GameStream, RefusesWhatIsNotAGamesStream) {
    const char* bad[] = {
        "GET / HTTP/1.1\n",
        "hideout-stream 2\n",
        "hideout-stream 1\nfile ../x 00\n",
        "hideout-stream 1\nfile hs 0\n",
        "hideout-stream 1\nfile hs zz\n",
        "hideout-stream 1\nfile hs -\nfile hs -\n",
        "hideout-stream 1\nwhat\n",
    };
    for (const char* text : bad) {
        StreamReader reader({"hs", "g1"});
        EXPECT_FALSE(reader.feed(text)) << text;
        EXPECT_FALSE(reader.error().empty()) << text;
        EXPECT_FALSE(reader.feed("keys\n"));
    }
    // A header line that never ends is refused before it grows far.
    StreamReader reader({"hs"});
    ASSERT_TRUE(reader.feed("hideout-stream 1\nfile hs "));
    EXPECT_FALSE(reader.feed(std::string(2 * max_player_file + 100, 'a')));
}

// Every key a guest can type goes to the host as a word the relay lets
// through (one to 24 visible characters: a guest breaking that rule is cut
// off) and that the host's game reads back as that one key. Space, the key
// that walks every menu, is the one a plain key-script word would lose.
TEST(GameStream, EveryKeyAGuestTypesReachesTheHostAsItself) {
    for (unsigned key = 0; key < 256; ++key) {
        std::string word = guest_key_word(static_cast<uint8_t>(key));
        ASSERT_FALSE(word.empty()) << key;
        EXPECT_LE(word.size(), 24u) << key;
        for (char c : word) EXPECT_TRUE(c > ' ' && c < 127) << key << ": " << word;
        auto events = pc::parse_key_script(word);
        ASSERT_EQ(events.size(), 1u) << word;
        EXPECT_EQ(events[0].kind, pc::ScriptEvent::Kind::key) << word;
        EXPECT_EQ(events[0].key, key) << word;
    }
}

TEST(SharedGame, ThePlayersListAndNamesReadBack) {
    auto peers = parse_peers("peers 0:Ann:away 1:B%C3%B6b:muted 3:Cy");
    ASSERT_EQ(peers.size(), 3u);
    EXPECT_EQ(peers[0].name, "Ann");
    EXPECT_TRUE(peers[0].away);
    EXPECT_EQ(peers[1].name, "B\xC3\xB6" "b");
    EXPECT_TRUE(peers[1].muted);
    EXPECT_EQ(peers[2].seat, 3u);
    EXPECT_EQ(percent_encoded("B\xC3\xB6" "b die"), "B%C3%B6b%20die");
    EXPECT_EQ(percent_decoded(percent_encoded("a%b c")), "a%b c");
    EXPECT_EQ(percent_decoded("100%"), "100%");
}

TEST(Invite, EveryFormReadsBackToTheSameRelayAndCode) {
    auto relay = [](const char* url) { return *parse_relay_address(url, nullptr); };
    struct Case {
        const char* relay;
        const char* address;  // what --join takes
        const char* link;     // what the browser opens, if a page stands beside the relay
    } cases[] = {
        {"wss://play.example.org/relay/", "wss://play.example.org/relay/7KQ2-M9XD-4TPA-WZ3H",
         "https://play.example.org/?join=7KQ2-M9XD-4TPA-WZ3H"},
        {"ws://127.0.0.1:8790/hideout/relay/", "ws://127.0.0.1:8790/hideout/relay/7KQ2-M9XD-4TPA-WZ3H",
         "http://127.0.0.1:8790/hideout/?join=7KQ2-M9XD-4TPA-WZ3H"},
        {"wss://relay.example.org:8443/", "wss://relay.example.org:8443/7KQ2-M9XD-4TPA-WZ3H", nullptr},
    };
    for (const auto& c : cases) {
        Invite invite{relay(c.relay), "7KQ2-M9XD-4TPA-WZ3H"};
        EXPECT_EQ(invite_address(invite), c.address);
        EXPECT_EQ(invite_link(invite), c.link ? std::optional<std::string>(c.link) : std::nullopt);
        for (const char* text : {c.address, c.link}) {
            if (!text) continue;
            std::string why;
            auto back = parse_invite(text, std::nullopt, &why);
            ASSERT_TRUE(back) << text << ": " << why;
            EXPECT_EQ(relay_address_text(back->relay), c.relay) << text;
            EXPECT_EQ(back->code, "7KQ2-M9XD-4TPA-WZ3H") << text;
        }
    }
    // A link naming its relay, whole or beside the page's folder, join=
    // after a '#' too.
    auto named = parse_invite("https://x.org/?join=7KQ2&relay=wss://r.example.org:8443/", std::nullopt, nullptr);
    ASSERT_TRUE(named);
    EXPECT_EQ(relay_address_text(named->relay), "wss://r.example.org:8443/");
    auto hashed = parse_invite("http://x.org/a/#join=7KQ2", std::nullopt, nullptr);
    ASSERT_TRUE(hashed);
    EXPECT_EQ(invite_address(*hashed), "ws://x.org/a/relay/7KQ2");
    // The link's join= after a '?', a relative relay=, a code alone on the
    // default relay, in any case.
    auto asked = parse_invite("https://x.org/play/index.html?join=abcd-efgh&relay=/r/", std::nullopt, nullptr);
    ASSERT_TRUE(asked);
    EXPECT_EQ(relay_address_text(asked->relay), "wss://x.org/r/");
    EXPECT_EQ(asked->code, "abcd-efgh");
    auto alone = parse_invite("7kq2-m9xd-4tpa-wz3h", relay("ws://127.0.0.1:9/relay/"), nullptr);
    ASSERT_TRUE(alone);
    EXPECT_EQ(invite_address(*alone), "ws://127.0.0.1:9/relay/7kq2-m9xd-4tpa-wz3h");

    for (const char* bad : {"7KQ2-M9XD", "https://x.org/#relay=wss://x.org/r/", "ws://x.org/relay/", "ws://x.org/relay/a%20b",
                            "ftp://x.org/a", "-"}) {
        std::string why;
        EXPECT_FALSE(parse_invite(bad, std::nullopt, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    EXPECT_EQ(spelled_code("7kq2-M9XD"), "7 K Q 2, M 9 X D");
}

TEST(SharedGame, TheSideListSaysWhoPlaysAndWhatChanged) {
    auto peers = parse_peers("peers 0:Ann 1:Bob:muted 2:C%0Ay");
    EXPECT_EQ(players_text(peers), "Ann (host), Bob (muted), C?y");
    auto lines = player_lines(peers, 1u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " 0 Ann               host");
    EXPECT_EQ(lines[1], " 1 Bob               muted (you)");
    EXPECT_EQ(arrival("joined 2 Cy"), "Cy joined");
    EXPECT_EQ(arrival("left 2 Cy"), "Cy left");
    EXPECT_EQ(arrival("left 0 Ann"), "Ann, the host, is away");
    EXPECT_EQ(arrival("peers 0:Ann"), std::nullopt);
    EXPECT_EQ(players_text(parse_peers("peers 0:Ann:away")), "Ann (host, away)");
    auto away = parse_peers("peers 0:Ann 1:Bob:muted:away 2:Cy:away");
    EXPECT_EQ(players_text(away), "Ann (host), Bob (away, muted), Cy (away)");
    EXPECT_EQ(player_lines(away, std::nullopt)[1], " 1 Bob               away, muted");
}

TEST(SharedGame, ComesBackSoonThenLessOftenAndGivesUpInTheEnd) {
    using namespace std::chrono;
    RetryTimes retry(seconds(30));
    auto t0 = RetryTimes::Clock::time_point{} + hours(1);
    std::vector<milliseconds> waits;
    for (int i = 0; i < 7; ++i) waits.push_back(duration_cast<milliseconds>(*retry.failed(t0) - t0));
    EXPECT_EQ(waits, (std::vector<milliseconds>{250ms, 500ms, 1000ms, 2000ms, 4000ms, 4000ms, 4000ms}));
    EXPECT_FALSE(retry.failed(t0 + seconds(31)));
    retry.succeeded();
    EXPECT_EQ(*retry.failed(t0 + seconds(40)), t0 + seconds(40) + 250ms);

    EXPECT_TRUE(worth_coming_back("", false));
    EXPECT_TRUE(worth_coming_back("restart", false));
    EXPECT_FALSE(worth_coming_back("ended", true));
    EXPECT_FALSE(worth_coming_back("rule", false));
    EXPECT_TRUE(worth_coming_back("no-room", true));
    EXPECT_FALSE(worth_coming_back("no-room", false));
}

// A relay's connection fed by the test.
class FedConnection : public RelayConnection {
public:
    explicit FedConnection(std::shared_ptr<std::vector<LinkEvent>> came) : came_(std::move(came)) {}
    void send_text(std::string) override {}
    void send_binary(std::string) override {}
    std::vector<LinkEvent> take() override { return std::exchange(*came_, {}); }
    void wait(std::chrono::milliseconds) override {}
    bool closed() const override { return false; }
    void finish(std::chrono::milliseconds) override {}

private:
    std::shared_ptr<std::vector<LinkEvent>> came_;
};

struct DelayCount : pc::Host {
    unsigned units = 0;
    void delay(pc::Pc&, unsigned n) override { units += n; }
};

TEST(SharedGame, AGuestWaitsOnlyTheDelaysTheHostHasNotWaitedYet) {
    auto came = std::make_shared<std::vector<LinkEvent>>();
    Joined joined;
    joined.reader = std::make_unique<StreamReader>(std::vector<std::string>{"hs"});
    ASSERT_TRUE(joined.reader->feed(stream_header({{"hs", std::nullopt}}) + "{wait 2}a\n"));
    joined.link = std::make_unique<RelayLink>(std::make_unique<FedConnection>(came));
    DelayCount inner;
    FollowingHost guest(inner, std::move(joined), {});
    pc::Pc pc;
    auto& keys = *guest.key_source();
    using Answer = pc::KeySource::Answer;

    // Joining: what the host played already goes at full speed.
    for (Answer want : {Answer::no_key, Answer::no_key}) {
        guest.delay(pc, 3);
        EXPECT_EQ(keys.poll(pc), want);
    }
    guest.delay(pc, 3);
    ASSERT_EQ(keys.poll(pc), Answer::key);
    EXPECT_EQ(keys.take(), 'a');
    EXPECT_EQ(inner.units, 0u);

    // Past the host's last key: the picture takes the host's time, and the
    // game waits at its next poll for what the host does.
    guest.delay(pc, 3);
    EXPECT_EQ(inner.units, 3u);
    EXPECT_EQ(keys.poll(pc), Answer::not_yet);
    guest.sleep(pc, 1);

    // The host sat at its picture for 500 polls, then read a key: those
    // polls' delays are behind it, and behind this guest too.
    came->push_back({LinkEvent::Kind::stream, "{wait 500}b\n"});
    for (int i = 0; i < 500; ++i) {
        guest.delay(pc, 3);
        ASSERT_EQ(keys.poll(pc), Answer::no_key) << i;
    }
    guest.delay(pc, 3);
    ASSERT_EQ(keys.poll(pc), Answer::key);
    EXPECT_EQ(keys.take(), 'b');
    EXPECT_EQ(inner.units, 3u);
    guest.delay(pc, 3);
    EXPECT_EQ(inner.units, 6u);
}

}  // namespace
}  // namespace netplay
