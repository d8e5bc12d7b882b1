// The game's side of a shared game without a network: relay addresses, the
// host's stream read in pieces of any size, the list of players.
#include <gtest/gtest.h>

#include "netplay/game_stream.h"
#include "netplay/relay_link.h"
#include "netplay/shared_game.h"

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
                            "ws://[::1/"}) {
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

}  // namespace
}  // namespace netplay
