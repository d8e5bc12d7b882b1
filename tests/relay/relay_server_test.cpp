// The relay at work on a loopback port: rooms, the stream to late and
// returning guests, keys to the host, and every limit cutting off only the
// client that broke it.
#include <gtest/gtest.h>

#include <thread>

#include "relay_test_client.h"
#include "server/relay_server.h"

namespace relay {
namespace {

using relay_test::TestClient;
using namespace std::chrono_literals;

// A relay on its own thread, on a free loopback port.
class RunningRelay {
public:
    // Port 0 lets the system pick a free port, whatever the caller's options say. The server is
    // started before the thread, so a test can ask for the port as soon as the constructor
    // returns.
    explicit RunningRelay(ServerOptions options = test_options()) {
        options.port = 0;
        server_ = std::make_unique<RelayServer>(io_, options);
        server_->start();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~RunningRelay() { stop(); }
    void stop() {
        // Makes a second call harmless: after a test has stopped the relay itself, the destructor
        // finds no thread to join.
        if (!thread_.joinable()) return;
        // The stop is posted so that it runs on the relay's own thread, between its handlers and
        // not at the same time as one. The join then waits until io_ has no work left.
        boost::asio::post(io_, [this] { server_->stop(); });
        thread_.join();
    }
    uint16_t port() const { return server_->port(); }

    // The hello and write timeouts are short to keep the tests quick. The host may stay away for
    // 60 seconds, so a room outlasts a dropped host unless a test shortens that.
    static ServerOptions test_options() {
        ServerOptions options;
        options.limits.max_guests = 3;
        options.limits.hello_timeout = 2s;
        options.limits.write_timeout = 2s;
        options.limits.host_away_timeout = 60s;
        return options;
    }

private:
    // Members are destroyed in reverse order, so io_, declared first, outlives the server built on
    // it. The thread must be joined before its own destructor runs, or the program terminates.
    boost::asio::io_context io_;
    std::unique_ptr<RelayServer> server_;
    std::thread thread_;
};

// The words of the relay's answer to a host. The last, have, is how many bytes of the stream the
// relay already holds, kept as text.
struct Room {
    std::string code, key, have;
};

// Splits the line at white space and drops the leading word "room". A word that is missing leaves
// its field empty.
Room read_room(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    Room room;
    in >> word >> room.code >> room.key >> room.have;
    return room;
}

// Waits for the relay's answer, so the room exists when this returns and guests can join it. The
// default terms are the ones that the welcome lines in the tests repeat.
Room open_room(TestClient& host, const std::string& terms = "program=1 data=abc machine=cga") {
    host.send_text("hello 1 host name=Ann " + terms);
    return read_room(host.line_starting("room "));
}

// Sends the hello but doesn't wait for the welcome; a test that depends on who sits where has to
// read it first. The pointer lets a test drop the connection with reset().
std::unique_ptr<TestClient> join(const RunningRelay& relay, const std::string& code, const std::string& hello,
                                 int receive_buffer = 0) {
    auto guest = std::make_unique<TestClient>(relay.port(), "/relay/" + code, receive_buffer);
    guest->send_text(hello);
    return guest;
}

TEST(RelayServer, GuestsGetTheWholeStreamFromTheStartAndTheHostGetsTheirKeys) {
    RunningRelay relay;
    TestClient host(relay.port(), "/relay/");
    Room room = open_room(host);
    EXPECT_EQ(room.have, "0");
    EXPECT_EQ(room.code.size(), 19u);

    auto bob = join(relay, room.code, "hello 1 guest name=Bob program=1 data=abc");
    // Bob named no machine and is let in all the same; the welcome gives him all of the host's
    // terms.
    EXPECT_EQ(bob->line_starting("welcome "), "welcome 1 program=1 data=abc machine=cga");
    EXPECT_EQ(host.line_starting("joined "), "joined 0 Ann");  // the host's own arrival
    // line_starting throws away the lines it passes over, so these reads must follow the order in
    // which the relay sends.
    EXPECT_EQ(host.line_starting("joined 1"), "joined 1 Bob");
    EXPECT_EQ(host.line_starting("peers 0:Ann 1"), "peers 0:Ann 1:Bob");

    std::string stream;
    for (int i = 0; i < 200; ++i) {
        std::string piece = "{wait " + std::to_string(i) + "}" + std::string(1, static_cast<char>('a' + i % 26)) + "\n";
        host.send_binary(piece);
        stream += piece;
    }
    ASSERT_TRUE(bob->stream_reaches(stream.size()));
    EXPECT_EQ(bob->stream(), stream);

    // A late guest gets it all from the start; one coming back asks from
    // where it was.
    auto cy = join(relay, room.code, "hello 1 guest name=Cy");
    // Reaching the size is only the signal to stop reading; the comparison after it shows that no
    // byte is wrong or extra.
    ASSERT_TRUE(cy->stream_reaches(stream.size()));
    EXPECT_EQ(cy->stream(), stream);
    auto dee = join(relay, room.code, "hello 1 guest from=100");
    // Sent as binary, "end" is just more of the stream. Only the text message "end" further down
    // ends the game.
    host.send_binary("end\n");
    stream += "end\n";
    ASSERT_TRUE(dee->stream_reaches(stream.size() - 100));
    // The first 100 bytes are skipped, and both the stored rest and what is sent now arrive in one
    // piece.
    EXPECT_EQ(dee->stream(), stream.substr(100));
    EXPECT_EQ(dee->lines()[0], "welcome 3 program=1 data=abc machine=cga");
    // The list may come before or after parts of the stream, so it is searched for among all the
    // lines. Dee's hello gave no name, so the relay calls her by her seat, guest3.
    EXPECT_NE(std::find(dee->lines().begin(), dee->lines().end(), "peers 0:Ann 1:Bob 2:Cy 3:guest3"), dee->lines().end());

    bob->send_text("key {enter}");
    cy->send_text("key s");
    // The relay puts the sender's seat in front of the key, so the host knows whose it is.
    EXPECT_EQ(host.line_starting("key "), "key 1 {enter}");
    EXPECT_EQ(host.line_starting("key "), "key 2 s");

    // Muted, a guest's keys go nowhere; unmuted, they count again.
    host.send_text("mute 1 1");
    // The colon after Bob makes this skip the earlier lists, in which he has no mark yet.
    EXPECT_EQ(bob->line_starting("peers 0:Ann 1:Bob:"), "peers 0:Ann 1:Bob:muted 2:Cy 3:guest3");
    bob->send_text("key x");
    EXPECT_EQ(bob->line_starting("muted"), "muted");
    host.send_text("mute 1 0");
    EXPECT_EQ(bob->line_starting("peers "), "peers 0:Ann 1:Bob 2:Cy 3:guest3");  // the next list
    bob->send_text("key y");
    // The next key line the host gets is y, which shows that x was dropped and not merely delayed.
    EXPECT_EQ(host.line_starting("key "), "key 1 y");

    // The room is full at three guests.
    auto eve = join(relay, room.code, "hello 1 guest name=Eve");
    EXPECT_EQ(eve->line_starting("bye "), "bye full The game has all the players it can take.");
    // A guest turned away for lack of a seat sees none of the stream either.
    EXPECT_TRUE(eve->stream().empty());

    // A guest leaving is told to the others.
    cy.reset();
    // Dropping the connection is enough; a guest needs no farewell message.
    EXPECT_EQ(host.line_starting("left "), "left 2 Cy");
    EXPECT_EQ(bob->line_starting("left "), "left 2 Cy");

    // The host ending the game ends it for everyone, after the stream.
    host.send_binary("last");
    host.send_text("end");
    EXPECT_EQ(bob->line_starting("bye "), "bye ended The host ended the game.");
    // The host's last bytes must reach Bob before the goodbye, so the relay has to empty what is
    // still waiting before it closes.
    EXPECT_EQ(bob->stream(), stream + "last");
    EXPECT_TRUE(bob->closed_by_relay());
}

TEST(RelayServer, AGuestComingBackUnderItsNameTakesItsSeatAndMuteAgain) {
    RunningRelay relay;
    TestClient host(relay.port(), "/relay/");
    Room room = open_room(host);
    auto bob = join(relay, room.code, "hello 1 guest name=Bob");
    // Reading each welcome before the next guest joins fixes the seats: Bob has 1 and Cy has 2.
    EXPECT_EQ(bob->line_starting("welcome "), "welcome 1 program=1 data=abc machine=cga");
    auto cy = join(relay, room.code, "hello 1 guest name=Cy");
    EXPECT_EQ(cy->line_starting("welcome "), "welcome 2 program=1 data=abc machine=cga");
    host.send_text("mute 1 1");
    EXPECT_EQ(host.line_starting("peers 0:Ann 1:Bob:muted"), "peers 0:Ann 1:Bob:muted 2:Cy");

    bob.reset();
    EXPECT_EQ(host.line_starting("left "), "left 1 Bob");
    EXPECT_EQ(host.line_starting("peers "), "peers 0:Ann 1:Bob:muted:away 2:Cy");
    auto dee = join(relay, room.code, "hello 1 guest name=Dee");
    // Seat 1 is lower but held for Bob, so Dee gets 3.
    EXPECT_EQ(dee->line_starting("welcome "), "welcome 3 program=1 data=abc machine=cga");
    auto back = join(relay, room.code, "hello 1 guest from=0 name=Bob");
    EXPECT_EQ(back->line_starting("welcome "), "welcome 1 program=1 data=abc machine=cga");
    // The text after "muted" rules out the older list, where ":away" follows it.
    EXPECT_EQ(host.line_starting("peers 0:Ann 1:Bob:muted 2"), "peers 0:Ann 1:Bob:muted 2:Cy 3:Dee");
    back->send_text("key x");
    EXPECT_EQ(back->line_starting("muted"), "muted");

    // A seat is held only for a while.
    ServerOptions options = RunningRelay::test_options();
    // A hold of 200 ms runs out while the test watches.
    options.limits.guest_away_timeout = 200ms;
    RunningRelay quick(options);
    TestClient host2(quick.port(), "/relay/");
    Room room2 = open_room(host2);
    auto eve = join(quick, room2.code, "hello 1 guest name=Eve");
    EXPECT_EQ(eve->line_starting("welcome "), "welcome 1 program=1 data=abc machine=cga");
    eve.reset();
    EXPECT_EQ(host2.line_starting("peers 0:Ann 1:Eve:away"), "peers 0:Ann 1:Eve:away");
    // Nobody joins or leaves here: when the hold ends, the relay sends the new list by itself.
    EXPECT_EQ(host2.line_starting("peers "), "peers 0:Ann");  // the seat let go
}

TEST(RelayServer, WrongCodesOtherProgramsAndBadHellosGetNothing) {
    RunningRelay relay;
    // A bare path opens a new room just as /relay/ does.
    TestClient host(relay.port(), "/");
    Room room = open_room(host);
    host.send_binary("secret stream");

    std::string wrong = room.code;
    // Changes one symbol to another from the code alphabet, so the code is well formed but belongs
    // to no room.
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    // A wrong code, no code and a malformed one get the same answer, so a client can't tell them
    // apart. A host's hello to an existing room needs that room's key, and a missing key is
    // answered like a wrong one.
    struct Case {
        std::string path, hello, bye;
    } cases[] = {
        {"/relay/" + wrong, "hello 1 guest", "bye no-room There is no game with this code."},
        {"/relay/", "hello 1 guest", "bye no-room There is no game with this code."},
        {"/relay/nonsense", "hello 1 guest", "bye no-room There is no game with this code."},
        {"/relay/" + room.code, "hello 1 guest program=2 data=abc",
         "bye refused program: the host has 1, this one has 2"},
        {"/relay/" + room.code, "hello 1 guest data=xyz", "bye refused data: the host has abc, this one has xyz"},
        {"/relay/" + room.code, "join me", "bye rule the first message must be a hello"},
        {"/relay/" + room.code, "hello 1 host", "bye no-room This is not the key of that game."},
        {"/relay/" + room.code, "hello 1 host key=000102030405060708090a0b0c0d0e0f",
         "bye no-room This is not the key of that game."},
    };
    for (const auto& c : cases) {
        TestClient guest(relay.port(), c.path);
        guest.send_text(c.hello);
        EXPECT_EQ(guest.line_starting("bye "), c.bye) << c.path << " " << c.hello;
        EXPECT_TRUE(guest.closed_by_relay());
        EXPECT_TRUE(guest.stream().empty());
    }
    // The host saw none of them.
    auto good = join(relay, room.code, "hello 1 guest name=Bob");
    // If one of the refused clients had been given a seat, the first "joined 1" would carry its
    // name and not Bob's.
    EXPECT_EQ(host.line_starting("joined 1"), "joined 1 Bob");
    ASSERT_TRUE(good->stream_reaches(13));
    EXPECT_EQ(good->stream(), "secret stream");
}

TEST(RelayServer, RuleBreakersAreCutOffAndTheRoomPlaysOn) {
    RunningRelay relay;
    TestClient host(relay.port(), "/relay/");
    Room room = open_room(host);
    auto bob = join(relay, room.code, "hello 1 guest name=Bob");
    // With Bob seated first, each Mal below gets seat 2. The seat is held under that name after a
    // cut, so the next one gets it again.
    bob->line_starting("welcome ");

    struct Breaker {
        const char* what;
        std::function<void(TestClient&)> act;
        std::string bye;  // empty: closed by WebSocket's own "too big"
    } breakers[] = {
        {"an oversized message", [](TestClient& c) { c.try_send_text("key " + std::string(1000, 'a')); }, ""},
        {"a flood of keys",
         [](TestClient& c) {
             // The relay may close in the middle of the flood, so a failed write ends the loop
             // instead of throwing.
             for (int i = 0; i < 200 && c.try_send_text("key a"); ++i) {
             }
         },
         "bye rule too many messages"},
        {"a stream from a guest", [](TestClient& c) { c.send_binary("x"); }, "bye rule a guest sends no stream"},
        {"a command that is not a key", [](TestClient& c) { c.send_text("end"); }, "bye rule a guest sends only keys"},
    };
    std::string stream;
    for (const auto& b : breakers) {
        auto bad = join(relay, room.code, "hello 1 guest name=Mal");
        bad->line_starting("welcome ");
        // Read here so that the host is past the arrival before it looks for the matching
        // departure.
        host.line_starting("joined 2");
        b.act(*bad);
        if (!b.bye.empty()) {
            EXPECT_EQ(bad->line_starting("bye "), b.bye) << b.what;
        }
        EXPECT_TRUE(bad->closed_by_relay()) << b.what;
        EXPECT_EQ(host.line_starting("left "), "left 2 Mal") << b.what;

        // The room plays on.
        std::string piece = std::string("after ") + b.what + "\n";
        host.send_binary(piece);
        stream += piece;
        // Bob's stream and keys are tested after every cut, so a breaker that harms the room shows
        // up under its own name.
        ASSERT_TRUE(bob->stream_reaches(stream.size())) << b.what;
        bob->send_text("key k");
        EXPECT_EQ(host.line_starting("key "), "key 1 k") << b.what;
    }
    EXPECT_EQ(bob->stream(), stream);

    // A host that floods is cut off too; the room waits for it.
    for (int i = 0; i < 6000 && host.try_send_text("mute 1 0"); ++i) {
    }
    // The host's limit is separate from the guests'. True means that the relay ended the
    // connection, not that the client gave up waiting.
    EXPECT_TRUE(host.closed_by_relay());
    EXPECT_EQ(bob->line_starting("left "), "left 0 Ann");
    EXPECT_EQ(bob->line_starting("peers "), "peers 0:Ann:away 1:Bob");
}

TEST(RelayServer, ASlowReaderIsCutOffAndTheOthersKeepUp) {
    ServerOptions options = RunningRelay::test_options();
    // Small buffers on both ends keep the system from swallowing the data, so the relay's writes
    // to Slow stall soon. The larger max_stream, 16,777,216 bytes, keeps the 6,000,000 sent here
    // from hitting the cap on the stream.
    options.send_buffer = 4096;
    options.limits.max_stream = 16 << 20;
    RunningRelay relay(options);
    TestClient host(relay.port(), "/relay/");
    Room room = open_room(host);
    auto slow = join(relay, room.code, "hello 1 guest name=Slow", 4096);
    auto bob = join(relay, room.code, "hello 1 guest name=Bob");
    host.line_starting("joined 2");

    // The slow one reads nothing at all; Bob reads all the while.
    std::string piece(60'000, 's');
    const size_t sent = 100 * piece.size();
    bool bob_has_it = false;
    // Bob needs a thread of his own because the host's sends block this one. The flag is read only
    // after the join, so the two threads never touch it together.
    std::thread bob_reads([&] { bob_has_it = bob->stream_reaches(sent, 60s); });
    for (int i = 0; i < 100; ++i) host.send_binary(piece);
    bob_reads.join();
    ASSERT_TRUE(bob_has_it);
    // Slow takes nothing, so a write to it outlasts the two-second write timeout and the relay
    // drops it.
    EXPECT_EQ(host.line_starting("left ", 60s), "left 1 Slow");
    // Its connection is gone: what it can still read stops short of the
    // stream.
    slow->closed_by_relay(20s);
    EXPECT_LT(slow->stream().size(), sent);
}

TEST(RelayServer, AHostComesBackWithItsKeyEvenToARestartedRelay) {
    ServerOptions options = RunningRelay::test_options();
    options.code_prefix = "t1";
    auto relay = std::make_unique<RunningRelay>(options);
    auto host = std::make_unique<TestClient>(relay->port(), "/relay/");
    Room room = open_room(*host);
    EXPECT_EQ(room.code.substr(0, 3), "T1-");
    host->send_binary("0123456789");
    auto bob = join(*relay, room.code, "hello 1 guest name=Bob");
    ASSERT_TRUE(bob->stream_reaches(10));

    // The host's connection drops; the room waits, and the guest is told.
    host.reset();
    // The 60 seconds a host may be away keep the room open until it returns.
    EXPECT_EQ(bob->line_starting("peers "), "peers 0:Ann:away 1:Bob");
    host = std::make_unique<TestClient>(relay->port(), "/relay/" + room.code);
    host->send_text("hello 1 host name=Ann key=" + room.key + " program=1 data=abc machine=cga");
    Room back = read_room(host->line_starting("room "));
    EXPECT_EQ(back.code, room.code);
    // The relay kept the ten bytes, so the host goes on from there and sends only what is new.
    EXPECT_EQ(back.have, "10");
    EXPECT_EQ(bob->line_starting("joined "), "joined 0 Ann");
    host->send_binary("abc");
    // Bob stayed connected throughout: 10 bytes from before and 3 from after make 13.
    ASSERT_TRUE(bob->stream_reaches(13));

    // The relay restarts: everyone is told, the host opens the same room on
    // the new relay and sends its stream again; the guest asks from where
    // it was.
    relay->stop();
    EXPECT_EQ(bob->line_starting("bye "), "bye restart The relay is stopping; come back in a moment.");
    relay = std::make_unique<RunningRelay>(options);
    auto bob_again = join(*relay, room.code, "hello 1 guest from=13");
    // The new relay starts with no rooms, so a guest that is quicker than its host finds nothing.
    EXPECT_EQ(bob_again->line_starting("bye "), "bye no-room There is no game with this code.");
    host = std::make_unique<TestClient>(relay->port(), "/relay/" + room.code);
    host->send_text("hello 1 host name=Ann key=" + room.key + " program=1 data=abc machine=cga");
    back = read_room(host->line_starting("room "));
    // The code follows from the key, so the new relay arrives at the same one without any memory
    // of the room. It holds no stream, which is why have is 0.
    EXPECT_EQ(back.code, room.code);
    EXPECT_EQ(back.have, "0");
    // This guest asks to start at 13 while the stream is still empty. It is let in and waits: the
    // 13 bytes sent again are not passed on, and def, bytes 13 to 15, is the first it gets.
    bob_again = join(*relay, room.code, "hello 1 guest from=13");
    bob_again->line_starting("welcome ");
    host->send_binary("0123456789abc");
    host->send_binary("def");
    ASSERT_TRUE(bob_again->stream_reaches(3));
    EXPECT_EQ(bob_again->stream(), "def");
}

TEST(RelayServer, TimeoutsCloseSilentHellosAbsentHostsAndIdleRooms) {
    ServerOptions options = RunningRelay::test_options();
    // The times are far enough apart that each case meets its own limit: an absent host ends its
    // room after 500 ms, long before the four seconds of idleness.
    options.limits.hello_timeout = 1s;
    options.limits.host_away_timeout = 500ms;
    options.limits.room_idle_timeout = 4s;
    RunningRelay relay(options);

    TestClient mute(relay.port(), "/relay/");
    // This client finishes the WebSocket handshake and then says nothing, which starts no game and
    // must not hold a connection open.
    EXPECT_EQ(mute.line_starting("bye "), "bye timeout No hello came.");

    auto host = std::make_unique<TestClient>(relay.port(), "/relay/");
    Room room = open_room(*host);
    auto bob = join(relay, room.code, "hello 1 guest");
    bob->line_starting("welcome ");
    host.reset();
    EXPECT_EQ(bob->line_starting("bye "), "bye ended The host went away.");

    TestClient idle_host(relay.port(), "/relay/");
    Room idle = open_room(idle_host);
    // The host is still connected here, so only the lack of activity can end the room. The wait is
    // well above the four seconds it takes.
    EXPECT_EQ(idle_host.line_starting("bye ", 20s), "bye ended The game was idle too long.");
}

TEST(RelayServer, TheNumberOfRoomsIsCappedAndAPlainRequestGetsALine) {
    ServerOptions options = RunningRelay::test_options();
    options.limits.max_rooms = 1;
    RunningRelay relay(options);
    TestClient first(relay.port(), "/relay/");
    // The first client has to stay connected and its room open, or the second would find a free
    // place.
    open_room(first);
    TestClient second(relay.port(), "/relay/");
    second.send_text("hello 1 host");
    EXPECT_EQ(second.line_starting("bye "), "bye busy The relay holds as many games as it can; try again later.");

    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), relay.port()});
    // There is no Upgrade header, so this is ordinary HTTP and not the start of a WebSocket.
    std::string request = "GET /relay/ HTTP/1.1\r\nHost: x\r\n\r\n";
    asio::write(socket, asio::buffer(request));
    std::string reply;
    boost::system::error_code ec;
    char buf[512];
    // Reads until the relay closes the connection: the end of the stream gives n = 0 with an error
    // set, which makes both halves of the condition false.
    for (size_t n; (n = socket.read_some(asio::buffer(buf), ec)) > 0 || !ec;) reply.append(buf, n);
    EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_NE(reply.find("connect with WebSocket"), std::string::npos);
}

}  // namespace
}  // namespace relay
