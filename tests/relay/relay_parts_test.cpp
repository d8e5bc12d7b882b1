// The relay's parts without a network: room codes, the hello and the other
// messages, the stream log, the rate limit and the seats of a room.
#include <gtest/gtest.h>

#include <set>

#include "server/relay_protocol.h"
#include "server/relay_rooms.h"
#include "server/room_code.h"
#include "server/stream_log.h"
#include "server/token_bucket.h"

namespace relay {
namespace {

// Sixteen symbols and three dashes make the 19 characters. One key must give one code on each
// call, because that is how a host finds its old room again.
TEST(RoomCode, IsSixteenReadableSymbolsInFourGroupsDerivedFromTheKey) {
    std::set<std::string> codes;
    for (int i = 0; i < 2000; ++i) {
        HostKey key = random_host_key();
        std::string code = room_code(key, "");
        ASSERT_EQ(code.size(), 19u) << code;
        for (size_t j = 0; j < code.size(); ++j) {
            // Counted from 0, the dashes stand at 4, 9 and 14.
            if (j % 5 == 4) {
                ASSERT_EQ(code[j], '-') << code;
            } else {
                // Ten digits and 22 letters make 32 symbols; I, L, O and U are not among them.
                ASSERT_NE(std::string_view("0123456789ABCDEFGHJKMNPQRSTVWXYZ").find(code[j]), std::string::npos) << code;
            }
        }
        EXPECT_EQ(room_code(key, ""), code);
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), 2000u);
    // Every symbol of the random part turns up in every place: no bits stuck.
    std::set<std::pair<size_t, char>> seen;
    for (const auto& c : codes)
        for (size_t j = 0; j < c.size(); ++j) seen.insert({j, c[j]});
    // Sixteen places can each show 32 symbols, and each of the three dash places adds one pair, so
    // 512 + 3 = 515. If the symbols are evenly spread, the chance that a given one misses a given
    // place in 2000 codes is (31/32)^2000, under 10^-27, so a failure here means bias and not bad
    // luck.
    EXPECT_EQ(seen.size(), 16u * 32u + 3u);
}

TEST(RoomCode, PrefixGoesFirstInCapitals) {
    HostKey key{};
    std::string code = room_code(key, "eu1");
    // The prefix goes in front with a dash of its own and plays no part in the derivation: what
    // follows is the code the key gives without it.
    EXPECT_EQ(code.substr(0, 4), "EU1-");
    EXPECT_EQ(code.substr(4), room_code(key, ""));
    EXPECT_TRUE(valid_code_prefix("A"));
    // Eight characters still pass and nine do not. A dash is refused inside a prefix, since a dash
    // is what parts it from the code.
    EXPECT_TRUE(valid_code_prefix("abcd1234"));
    EXPECT_FALSE(valid_code_prefix(""));
    EXPECT_FALSE(valid_code_prefix("abcd12345"));
    EXPECT_FALSE(valid_code_prefix("eu-1"));
}

TEST(RoomCode, TypedCodesComeBackToTheirCanonicalForm) {
    HostKey key{};
    key[0] = 0x5a;
    std::string code = room_code(key, "");
    std::string lower;
    // tolower is defined only for EOF and the values of an unsigned char, hence the inner cast.
    for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string packed;
    for (char c : code)
        if (c != '-') packed += c;
    EXPECT_EQ(normalize_room_code(code), code);
    EXPECT_EQ(normalize_room_code(lower), code);
    EXPECT_EQ(normalize_room_code(packed), code);
    // Spaces are dropped at the ends and in the middle, and the dashes are put back after every
    // fourth symbol.
    EXPECT_EQ(normalize_room_code("  " + packed.substr(0, 8) + " " + packed.substr(8) + " "), code);
    EXPECT_EQ(normalize_room_code("eu1-" + lower), "EU1-" + code);

    // Read aloud, O is 0 and I and L are 1.
    EXPECT_EQ(normalize_room_code("OILo-0000-0000-0000"), "0110-0000-0000-0000");
    // In order: nothing typed, 15 symbols, a U, which the alphabet lacks, a punctuation mark, a
    // prefix of 13 letters, and a prefix with a dot in it. Each gives nullopt rather than a guess
    // at the code.
    struct Bad {
        const char* typed;
    } bad[] = {{""}, {"ABCD-EFGH-JKMN-PQR"}, {"ABCD-EFGH-JKMN-PQRU"}, {"ABCD-EFGH-JKMN-PQR!"},
               {"toolongprefix-ABCD-EFGH-JKMN-PQRS"}, {"e.u-ABCD-EFGH-JKMN-PQRS"}};
    for (const auto& b : bad) EXPECT_EQ(normalize_room_code(b.typed), std::nullopt) << b.typed;
    // Every A is a good symbol, so only the length can refuse this one.
    EXPECT_EQ(normalize_room_code(std::string(100, 'A')), std::nullopt);
}

TEST(RoomCode, HostKeysReadBackAndTheLogShowsOnlyTheFirstGroup) {
    HostKey key = random_host_key();
    std::string text = host_key_text(key);
    // Two hex digits for each of the key's 16 bytes; either case is read back.
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(parse_host_key(text), key);
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(parse_host_key(upper), key);
    // First 31 digits, then 32 characters again with a last one that is not hex, so length and
    // alphabet are tested apart.
    EXPECT_EQ(parse_host_key(text.substr(1)), std::nullopt);
    EXPECT_EQ(parse_host_key(text.substr(1) + "g"), std::nullopt);
    // A guest gets in by the full code, so a log line keeps just the first group, with the prefix
    // before it if there is one.
    EXPECT_EQ(code_for_log("7KQ2-M9XD-4TPA-WZ3H"), "7KQ2-...");
    EXPECT_EQ(code_for_log("EU1-7KQ2-M9XD-4TPA-WZ3H"), "EU1-7KQ2-...");
}

// parse_hello returns a variant: a Hello for a good line, otherwise a string with the reason. Its
// second argument bounds the length of the name. Words other than name, key and from are kept as
// terms, to be compared later.
TEST(RelayProtocol, HellosAreReadOrRefusedWithAReason) {
    auto host = parse_hello("hello 1 host name=Ann program=0.1.0 data=ab12 machine=cga", 48);
    ASSERT_TRUE(std::holds_alternative<Hello>(host));
    const Hello& h = std::get<Hello>(host);
    EXPECT_EQ(h.role, Hello::Role::host);
    EXPECT_EQ(h.name, "Ann");
    // The name is taken out of the terms, and the rest stay in the order they were given.
    EXPECT_EQ(terms_text(h.terms), "program=0.1.0 data=ab12 machine=cga");

    auto guest = parse_hello("hello 1 guest from=1234 name=B%C3%B6b", 48);
    ASSERT_TRUE(std::holds_alternative<Hello>(guest));
    EXPECT_EQ(std::get<Hello>(guest).from, 1234u);
    // The name stays percent-encoded. Decoded, it could hold a space, which would break the
    // messages that list names between spaces.
    EXPECT_EQ(std::get<Hello>(guest).name, "B%C3%B6b");

    auto keyed = parse_hello("hello 1 host key=000102030405060708090a0b0c0d0e0f", 48);
    ASSERT_TRUE(std::holds_alternative<Hello>(keyed));
    // The digits are read in pairs from the left, so the last pair, 0f, is byte 15.
    EXPECT_EQ(std::get<Hello>(keyed).key->at(15), 15);

    // These cover a wrong version or role, terms with a missing half, a capital in a term's name,
    // a term given twice, a doubled space and a bad character in a name. A key belongs to a host
    // and from to a guest, so each is refused for the other role. The last line has 13 terms,
    // which is too many.
    const char* refused[] = {
        "",
        "hi",
        "hello 2 host",
        "hello 1 referee",
        "hello 1 host program",
        "hello 1 host =1",
        "hello 1 host program=",
        "hello 1 host Program=1",
        "hello 1 host program=1 program=1",
        "hello 1 host  program=1",
        "hello 1 host name=Ann<script>",
        "hello 1 guest key=000102030405060708090a0b0c0d0e0f",
        "hello 1 host key=0001",
        "hello 1 host from=3",
        "hello 1 guest from=-3",
        "hello 1 guest from=99999999999999999999999",
        "hello 1 guest a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8 i=9 j=10 k=11 l=12 m=13",
    };
    for (const char* text : refused)
        EXPECT_TRUE(std::holds_alternative<std::string>(parse_hello(text, 48))) << text;
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_hello("hello 1 guest name=" + std::string(49, 'a'), 48)));
    // Term values have a length bound of their own, apart from the 48 for names; 81 characters are
    // past it.
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_hello("hello 1 guest v=" + std::string(81, 'a'), 48)));
}

TEST(RelayProtocol, AGuestsTermsMustBeTheHostsAndTheRefusalSaysWhichDiffer) {
    Terms host{{"program", "0.1.0"}, {"data", "ab12"}, {"machine", "hercules"}};
    // Only the terms a guest names are compared, so one that names none matches any host, and
    // leaving out machine is no mismatch.
    EXPECT_EQ(terms_mismatch(host, {}), std::nullopt);
    EXPECT_EQ(terms_mismatch(host, {{"program", "0.1.0"}, {"data", "ab12"}}), std::nullopt);
    EXPECT_EQ(terms_mismatch(host, {{"program", "0.2.0"}, {"data", "ab12"}}),
              "program: the host has 0.1.0, this one has 0.2.0");
    // A term the host never gave counts as a mismatch too. All differences go into one text,
    // joined by semicolons, so the guest learns them at once.
    EXPECT_EQ(terms_mismatch(host, {{"data", "ffff"}, {"extra", "1"}}),
              "data: the host has ab12, this one has ffff; extra: the host has none, this one has 1");
}

TEST(RelayProtocol, GuestsSendSingleKeysAndHostsMuteOrEnd) {
    EXPECT_EQ(parse_guest_key("key a"), "a");
    EXPECT_EQ(parse_guest_key("key {enter}"), "{enter}");
    EXPECT_EQ(parse_guest_key("key {{"), "{{");
    // Refused are a missing or empty key, two keys, a control character, another word or case in
    // front, and a braced name that is too long.
    for (const char* bad : {"key", "key ", "key a b", "key \x01", "keys a", "KEY a", "key {aaaaaaaaaaaaaaaaaaaaaaaaa}"})
        EXPECT_EQ(parse_guest_key(bad), std::nullopt) << bad;

    auto mute = parse_host_command("mute 3 1");
    // The assertion has to stop the test here, as the lines below dereference the optional.
    ASSERT_TRUE(mute && std::holds_alternative<MuteCommand>(*mute));
    EXPECT_EQ(std::get<MuteCommand>(*mute).seat, 3u);
    EXPECT_TRUE(std::get<MuteCommand>(*mute).muted);
    EXPECT_FALSE(std::get<MuteCommand>(*parse_host_command("mute 3 0")).muted);
    EXPECT_TRUE(std::holds_alternative<EndCommand>(*parse_host_command("end")));
    // Seat 0 is the host's own and can't be muted, and 10 is past the last seat. The flag is 0 or
    // 1, and end takes no further words.
    for (const char* bad : {"mute 0 1", "mute 10 1", "mute 3", "mute 3 2", "end now", "", "key a"})
        EXPECT_EQ(parse_host_command(bad), std::nullopt) << bad;
}

TEST(StreamLog, KeepsEveryByteInBlocksThatNeverMoveUpToItsCap) {
    StreamLog log(300'000);
    std::string all;
    const char* first_block = nullptr;
    for (int i = 0; all.size() < 200'000; ++i) {
        // The pieces grow by one byte each, 1, 2, 3 and so on. After 632 of them the log holds 632
        // * 633 / 2 = 200,028 bytes, and the loop ends.
        std::string piece(static_cast<size_t>(1 + i % 3000), static_cast<char>('a' + i % 26));
        ASSERT_TRUE(log.append(piece));
        all += piece;
        if (!first_block) first_block = log.piece(0, 1).data();
    }
    EXPECT_EQ(log.size(), all.size());
    // The first byte still has its old address after all that growth, so a view handed to a
    // pending write stays valid while the log is appended to.
    EXPECT_EQ(log.piece(0, 1).data(), first_block);
    // Read back piece by piece, as a guest's writes take it.
    std::string back;
    // A piece may be shorter than asked for, so the reader moves on by what it got. The check for
    // an empty piece also keeps this loop from running forever.
    while (back.size() < all.size()) {
        auto piece = log.piece(back.size(), 5000);
        ASSERT_FALSE(piece.empty());
        ASSERT_LE(piece.size(), 5000u);
        back += piece;
    }
    EXPECT_EQ(back, all);
    EXPECT_TRUE(log.piece(all.size(), 10).empty());
    EXPECT_TRUE(log.piece(all.size() + 99, 10).empty());

    // An append that doesn't fit is refused whole. With 99,972 bytes left, 99,973 change nothing,
    // 99,972 fill the log exactly, and then not even one byte goes in.
    EXPECT_FALSE(log.append(std::string(300'000 - all.size() + 1, 'x')));
    EXPECT_EQ(log.size(), all.size());
    EXPECT_TRUE(log.append(std::string(300'000 - all.size(), 'x')));
    EXPECT_FALSE(log.append("y"));
}

TEST(TokenBucket, AllowsTheBurstThenTheRate) {
    auto t = Clock::now();
    // Ten tokens a second, at most five saved up, and full at the start.
    TokenBucket bucket(10, 5, t);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(bucket.take(t));
    EXPECT_FALSE(bucket.take(t));
    // After 50 ms there is half a token, which is not enough. After 110 ms there are 1.1, so one
    // take succeeds and the 0.1 left over refuses the next; the refused takes cost nothing.
    EXPECT_FALSE(bucket.take(t + std::chrono::milliseconds(50)));
    EXPECT_TRUE(bucket.take(t + std::chrono::milliseconds(110)));
    EXPECT_FALSE(bucket.take(t + std::chrono::milliseconds(110)));
    // A long pause refills no more than the burst.
    auto later = t + std::chrono::seconds(100);
    // A hundred seconds would bring 1000 tokens at this rate, but five is the most it holds.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(bucket.take(later));
    EXPECT_FALSE(bucket.take(later));
}

TEST(RoomRegistry, SeatsGuestsLowestFirstUpToTheLimitAndCapsTheRooms) {
    RelayLimits limits;
    limits.max_guests = 3;
    limits.max_rooms = 2;
    RoomRegistry rooms(limits, "");
    auto now = Clock::now();
    HostKey a = random_host_key(), b = random_host_key(), c = random_host_key();
    Room* room = rooms.open(a, now);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->code, room_code(a, ""));
    // Opening with a known key returns the room that is there and takes up no second place, so b
    // still fits under the limit of two.
    EXPECT_EQ(rooms.open(a, now), room);  // the host coming back
    ASSERT_TRUE(rooms.open(b, now));
    EXPECT_EQ(rooms.open(c, now), nullptr);
    EXPECT_EQ(rooms.size(), 2u);

    // The test seats the host by hand: seat 0 is the host's, and seat_guest deals out 1 to
    // max_guests.
    room->seats[0] = Seat{100, "Ann", false};
    room->host_present = true;
    EXPECT_EQ(rooms.seat_guest(*room, 101, "Bob"), 1u);
    EXPECT_EQ(rooms.seat_guest(*room, 102, ""), 2u);
    EXPECT_EQ(rooms.seat_guest(*room, 103, "Cy"), 3u);
    EXPECT_EQ(rooms.seat_guest(*room, 104, "Dee"), std::nullopt);
    room->seats[2].reset();
    EXPECT_EQ(rooms.seat_guest(*room, 105, "Eve"), 2u);
    EXPECT_EQ(rooms.seat_of(*room, 105), 2u);
    EXPECT_EQ(rooms.seat_of(*room, 102), std::nullopt);
    room->seats[3]->muted = true;
    EXPECT_EQ(peers_text(*room), "peers 0:Ann 1:Bob 2:Eve 3:Cy:muted");
    room->host_present = false;
    // With the host absent, its connection number finds no seat, though the seat keeps its name
    // for the list.
    EXPECT_EQ(rooms.seat_of(*room, 100), std::nullopt);
    EXPECT_EQ(peers_text(*room), "peers 0:Ann:away 1:Bob 2:Eve 3:Cy:muted");

    rooms.close(room->code);
    EXPECT_EQ(rooms.size(), 1u);
    EXPECT_TRUE(rooms.open(c, now));
}

TEST(RoomRegistry, ADroppedGuestsSeatWaitsForItsNameUntilItsHoldEnds) {
    RelayLimits limits;
    limits.max_guests = 3;
    RoomRegistry rooms(limits, "");
    auto now = Clock::now();
    Room* room = rooms.open(random_host_key(), now);
    ASSERT_TRUE(room);
    room->seats[0] = Seat{100, "Ann", false};
    room->host_present = true;
    EXPECT_EQ(rooms.seat_guest(*room, 101, "Bob"), 1u);
    EXPECT_EQ(rooms.seat_guest(*room, 102, "Cy"), 2u);
    room->seats[1]->muted = true;

    rooms.hold_seat(*room, 1, now + std::chrono::seconds(60));
    // A held seat keeps its name and mute, but the old connection number no longer leads to it.
    EXPECT_EQ(rooms.seat_of(*room, 101), std::nullopt);
    EXPECT_EQ(peers_text(*room), "peers 0:Ann 1:Bob:muted:away 2:Cy");
    // Someone else gets a free seat, not the held one; Bob gets his back, muted still.
    EXPECT_EQ(rooms.seat_guest(*room, 103, "Dee"), 3u);
    EXPECT_EQ(rooms.seat_guest(*room, 104, "Bob"), 1u);
    EXPECT_EQ(rooms.seat_of(*room, 104), 1u);
    EXPECT_EQ(peers_text(*room), "peers 0:Ann 1:Bob:muted 2:Cy 3:Dee");

    // With no free seat a newcomer takes the seat whose hold ends first.
    rooms.hold_seat(*room, 3, now + std::chrono::seconds(20));
    // Now no seat is free: 1 is in use, and 2 and 3 are held for 10 and 20 seconds. Eve gets 2,
    // Fay the remaining held one, and Gus nothing, because a seat in use is never taken.
    rooms.hold_seat(*room, 2, now + std::chrono::seconds(10));
    EXPECT_EQ(rooms.seat_guest(*room, 105, "Eve"), 2u);
    EXPECT_EQ(peers_text(*room), "peers 0:Ann 1:Bob:muted 2:Eve 3:Dee:away");
    EXPECT_EQ(rooms.seat_guest(*room, 106, "Fay"), 3u);
    EXPECT_EQ(rooms.seat_guest(*room, 107, "Gus"), std::nullopt);

    // A hold that ends lets the seat go.
    rooms.hold_seat(*room, 3, now + std::chrono::seconds(20));
    // The result tells whether a seat was let go. The end of the hold counts as over: at 19
    // seconds the seat stays, at exactly 20 it goes.
    EXPECT_FALSE(rooms.release_held(*room, now + std::chrono::seconds(19)));
    EXPECT_TRUE(rooms.release_held(*room, now + std::chrono::seconds(20)));
    EXPECT_EQ(peers_text(*room), "peers 0:Ann 1:Bob:muted 2:Eve");
    EXPECT_EQ(rooms.seat_guest(*room, 108, ""), 3u);
}

TEST(RoomRegistry, ARelayWithAPrefixGivesCodesWithIt) {
    RelayLimits limits;
    RoomRegistry rooms(limits, "B2");
    Room* room = rooms.open(HostKey{}, Clock::now());
    ASSERT_TRUE(room);
    EXPECT_EQ(room->code.substr(0, 3), "B2-");
    // Rooms are looked up by the full code, prefix included.
    EXPECT_EQ(rooms.find(room->code), room);
}

}  // namespace
}  // namespace relay
