// Narrated games: what the narrator says in a whole game, checked against
// the screen as the console font reads it, and said through a stand-in for
// speech-dispatcher that speaks its protocol (SSIP) on a Unix socket.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_script.h"
#include "host/speech_voice.h"
#include "narration/narrating_host.h"
#include "pc/pc.h"
#include "rules/noted_drawing.h"
#include "startup/startup.h"
#include "support/screen_capture.h"
#include "test_world.h"

namespace {

using namespace testing_support;

// A whole solo game: a visit, a wrong city, the hideout, the arrest.
std::string solo_game(const GameFolder& folder) {
    GamePlan plan(rules::mode_solo, {"Ann"}, {0}, 0x1234, folder);
    plan.visit();
    plan.keys += choose_item(plan.data.site_last(plan.city[0]) + 1u);  // back to the map
    plan.travel_to(plan.hideout());
    plan.arrest();
    plan.keys += "kkk2";
    return plan.keys;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The screen as the console font reads it, a row a string; a cell that
// matches no character (a picture) reads '?'.
std::vector<std::string> font_rows(const pc::Pc& pc) {
    std::vector<std::string> rows;
    for (std::string row : support::screen_text(pc)) {
        row.resize(40, ' ');
        rows.push_back(row);
    }
    return rows;
}

// The text cells' row agrees with the font's: the same characters, where a
// '?' of the font's may also be a picture, which the cells leave blank.
bool agrees(const std::string& cells, const std::string& font) {
    for (size_t c = 0; c < 40; ++c)
        if (cells[c] != font[c] && !(font[c] == '?' && cells[c] == ' ')) return false;
    return true;
}

// Checks, whenever the narrator speaks, that the PC's text cells are the
// screen's text and that what is said is on the screen now (a picture's
// place: on the screen before it; an item said to be marked: marked).
struct CheckingVoice : narration::Voice {
    const pc::Pc* pc = nullptr;
    std::vector<std::string> said;
    unsigned checked = 0;
    std::string last_screen;
    void say(const narration::Utterance& u) override {
        said.push_back(u.text);
        std::vector<std::string> rows = font_rows(*pc);
        std::string screen;  // the spoken rows, one after the other
        std::string marked;  // the rows from each mark on
        for (unsigned r = 0; r < rows.size(); ++r) {
            std::string cells = pc->text_cells().row_text(*pc, r);
            ASSERT_TRUE(agrees(cells, rows[r])) << "row " << r << " when saying '" << u.text << "':\n"
                                                << cells << "\n" << rows[r];
            screen += narration::spoken_row(cells) + ' ';
            if (size_t mark = cells.find('>'); mark != std::string::npos) marked += cells.substr(mark + 1) + '\n';
        }
        const std::string marked_suffix = ", marked";
        bool noted = false;  // a part drawn over the picture, shown now
        for (const auto& note : pc->picture_notes().shown(*pc)) noted = noted || narration::spoken_note(note) == u.text;
        if (noted) {
        } else if (u.text.rfind("Picture: ", 0) == 0) {
            EXPECT_NE(last_screen.find(u.text.substr(9)), std::string::npos) << u.text << " was not on\n" << last_screen;
        } else if (u.text.size() > marked_suffix.size() && u.text.ends_with(marked_suffix)) {
            std::string item = u.text.substr(0, u.text.size() - marked_suffix.size());
            EXPECT_EQ(marked.rfind(item, 0), 0u) << "'" << item << "' is not marked:\n" << marked;
        } else if (u.text != "space" && u.text != "Picture") {
            EXPECT_NE(screen.find(u.text), std::string::npos) << "'" << u.text << "' is not on\n" << screen;
        }
        last_screen = screen;
        ++checked;
    }
};

// Runs a game of the test world on `keys` and keeps what the narrator said.
struct NarratedRun {
    explicit NarratedRun(const std::string& keys) : t(keys) {
        t.m().pc.files().set_folder(folder.path());
        t.m().resident_store = test_world().resident;
        voice.pc = &t.m().pc;
        narration::NarratingHost narrating(t.host, voice);
        t.m().pc.set_host(&narrating);
        narrating.attach(t.m().pc);
        try {
            startup::run_program(t.m());
        } catch (const pc::ProgramExit&) {
        }
        t.m().pc.set_host(&t.host);
    }
    // Where `line` was said, from `from` on, or said.size().
    size_t find(const std::string& line, size_t from = 0) const {
        for (size_t i = from; i < voice.said.size(); ++i)
            if (voice.said[i] == line) return i;
        return voice.said.size();
    }
    std::string all() const {
        std::string out;
        for (const auto& s : voice.said) out += s + "\n";
        return out;
    }
    GameFolder folder;
    TestMachine t;
    CheckingVoice voice;
};

TEST(NarratedGame, WhatIsSaidIsTheScreensTextAtEveryStep) {
    GameFolder folder;
    NarratedRun run(solo_game(folder));
    EXPECT_GT(run.voice.checked, 40u);
    auto said = [&](const std::string& text) {
        for (const auto& s : run.voice.said)
            if (s.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said("You found the villain!")) << run.all();
    EXPECT_TRUE(said("Picture"));
}

TEST(NarratedGame, SaysTheMapsMarkersAndTheGlassAtAFind) {
    // A start city with a find at one of its sites.
    GameFolder folder;
    const rules::CaseData& data = world_case_data();
    uint16_t number = 0x1234;
    uint8_t start = 0, find_site = 0;
    bool found = false;
    for (uint8_t c = 0; c < data.city_count() && !found; ++c) {
        GamePlan plan(rules::mode_solo, {"Ann"}, {c}, number, folder);
        auto finds = plan.cells_where([](uint8_t state) { return state == 2; });
        if (finds.empty()) continue;
        start = c;
        find_site = static_cast<uint8_t>(finds.front() - 3 * c);
        found = true;
    }
    ASSERT_TRUE(found);
    GamePlan plan(rules::mode_solo, {"Ann"}, {start}, number, folder);
    plan.visit();
    plan.go_to_site(find_site);
    plan.keys += choose_item(data.site_last(start) + 1u);  // back to the map
    unsigned items = data.route_last(start) + 2u;
    for (unsigned i = 0; i < 2 * items; ++i) plan.keys += "{space}";  // twice round the travel menu
    NarratedRun run(plan.keys);
    Machine& m = run.t.m();
    std::string here = rules::city_name(m, start);
    ASSERT_FALSE(here.empty());

    // The map says whose city is marked as it appears, before the lines.
    size_t map = run.find("Map: " + here + " marked as yours");
    ASSERT_LT(map, run.voice.said.size()) << run.all();
    EXPECT_EQ(run.voice.said[map + 1].find("you are in " + here) != std::string::npos, true) << run.all();
    // The glass as the site menu shows it at the find, before its items.
    size_t glass = run.find("A magnifying glass over the picture: a find", map);
    ASSERT_LT(glass, run.voice.said.size()) << run.all();
    EXPECT_NE(run.voice.said[glass + 1].find(", marked"), std::string::npos) << run.all();
    // Back on the map: said again, since the map is drawn again. Walking
    // the menu, a destination's marker is said after its name the first
    // time (whichever destinations' markers show on this map), then the
    // mark's moves say only the names.
    size_t again = run.find("Map: " + here + " marked as yours", glass);
    ASSERT_LT(again, run.voice.said.size()) << run.all();
    const std::string next_stop = " marked as the next stop";
    std::vector<size_t> notes;
    for (size_t i = again; i < run.voice.said.size(); ++i)
        if (run.voice.said[i].ends_with(next_stop)) notes.push_back(i);
    ASSERT_EQ(notes.size(), 1u) << run.all();
    std::string city = run.voice.said[notes[0]].substr(0, run.voice.said[notes[0]].size() - next_stop.size());
    EXPECT_EQ(run.voice.said[notes[0] - 1], city) << run.all();
    EXPECT_LT(run.find(city, notes[0] + 1), run.voice.said.size()) << "the second round passes it\n" << run.all();
    EXPECT_EQ(run.voice.said.size() - again, 3 + items + 2 * items) << run.all();  // map, player, items, steps, note
}

// A stand-in for speech-dispatcher: answers the protocol on a Unix socket
// and keeps every SPEAK's text and every CANCEL, in order. Each message is
// said at once and its end told (to a client that asked to be told) before
// the reply that queues it, so that nothing waits on the time it takes, or
// it takes forever: then none ends unless the test says so.
class FakeSpeechDispatcher {
public:
    enum class Speaking { at_once, forever };
    explicit FakeSpeechDispatcher(const std::filesystem::path& socket_path, Speaking speaking = Speaking::at_once)
        : speaking_(speaking) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = socket_path.string();
        EXPECT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSpeechDispatcher() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    void serve() {
        while (!stopping_) {
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                client_ = client;
            }
            converse(client);
            std::lock_guard<std::mutex> lock(mutex_);
            client_ = -1;
            ::close(client);
        }
    }
    // Tells the client the last message it sent has ended (when it asked
    // to be told), as the service does when a message has been said.
    void end_last() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (client_ >= 0 && tell_ends_) write_line(client_, "702-" + std::to_string(message_) + "\r\n702-1\r\n702 END");
    }

private:
    void write_line(int client, const std::string& text) {
        std::string out = text + "\r\n";
        (void)!::write(client, out.data(), out.size());
    }
    void answer(int client, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        write_line(client, text);
    }
    void converse(int client) {
        std::string buffer;
        bool in_text = false;
        std::string text;
        char chunk[4096];
        for (;;) {
            ssize_t n = ::read(client, chunk, sizeof chunk);
            if (n <= 0) return;
            buffer.append(chunk, static_cast<size_t>(n));
            size_t end;
            while ((end = buffer.find("\r\n")) != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (in_text) {
                    if (line == ".") {
                        in_text = false;
                        record(text);
                        text.clear();
                        unsigned id;
                        {
                            std::lock_guard<std::mutex> lock(mutex_);
                            id = ++message_;
                        }
                        // Said at once: told ended even before the reply,
                        // so that the client knows it by the time it goes on.
                        if (speaking_ == Speaking::at_once) end_last();
                        answer(client, "225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED");
                    } else {
                        if (!text.empty()) text += '\n';
                        text += line.rfind("..", 0) == 0 ? line.substr(1) : line;
                    }
                    continue;
                }
                std::string command = line.substr(0, line.find(' '));
                for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (command == "SPEAK") {
                    in_text = true;
                    answer(client, "230 OK RECEIVING DATA");
                } else if (command == "CANCEL" || command == "STOP") {
                    record("[" + command + "]");
                    answer(client, "210 OK " + command);
                } else if (command == "QUIT") {
                    answer(client, "231 HAPPY HACKING");
                    return;
                } else if (command == "SET" && line.find("NOTIFICATION") != std::string::npos) {
                    if (line.find("END on") != std::string::npos || line.find("end on") != std::string::npos) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        tell_ends_ = true;
                    }
                    answer(client, "219 OK NOTIFICATION SET");
                } else if (command == "SET" && line.find("CLIENT_NAME") != std::string::npos) {
                    answer(client, "208 OK CLIENT NAME SET");
                } else {
                    answer(client, "200 OK");
                }
            }
        }
    }
    void record(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }

    Speaking speaking_;
    int client_ = -1;         // the client connected now
    unsigned message_ = 0;    // the id of its last message
    bool tell_ends_ = false;  // it asked to be told of ends
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_ = false;
    std::mutex mutex_;
    std::vector<std::string> events_;
};

struct SpeechGame : ::testing::Test {
    GameFolder folder;
    ScratchFolder sockets;  // a short path, as Unix socket names must be
    std::filesystem::path socket = sockets.path() / "speechd.sock";
    void SetUp() override { ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket.string()).c_str(), 1); }
    void TearDown() override { ::unsetenv("SPEECHD_ADDRESS"); }
};

TEST_F(SpeechGame, AWholeGameSaysThroughSpeechDispatcherWhatPrintModePrints) {
    std::string keys = solo_game(folder);
    GameRun printed = run_game(folder, keys, "--narrate print");
    ASSERT_EQ(printed.status, 0) << printed.output;
    std::vector<std::string> spoken;
    {
        FakeSpeechDispatcher service(socket);
        GameFolder fresh;  // no high scores from the printed game
        GameRun run = run_game(fresh, keys, "--narrate speech");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.screen, printed.screen);
        for (const auto& e : service.events())
            if (e != "[CANCEL]") spoken.push_back(e);
    }
    // Print mode's output is the game's own printing followed by the lines.
    std::vector<std::string> lines = lines_of(printed.output);
    ASSERT_GE(lines.size(), spoken.size());
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(spoken.size()));
    for (size_t i = 0; i < spoken.size(); ++i) ASSERT_EQ(spoken[i], lines[i]) << "line " << i;
    EXPECT_GT(spoken.size(), 50u);
}

TEST_F(SpeechGame, ASpaceOnTheTravelMenuSpeaksTheNewDestinationFirst) {
    FakeSpeechDispatcher service(socket);
    std::string keys = setup_keys('1', {"Ann"}, {1}) + " ";
    GameRun run = run_game(folder, keys, "--narrate speech");
    ASSERT_EQ(run.status, 0) << run.output;
    // The item the mark stands on when the script ends.
    std::string destination;
    for (const auto& row : lines_of(run.screen)) {
        size_t mark = row.find('>');
        if (mark != std::string::npos) destination = row.substr(mark + 1, row.find("  ", mark) - mark - 1);
    }
    ASSERT_FALSE(destination.empty()) << run.screen;
    std::vector<std::string> events = service.events();
    // The cancel and the destination come last, but for the note of its
    // marker on the map, the first on this map, said after its name.
    auto cancel = std::find(events.rbegin(), events.rend(), "[CANCEL]");
    ASSERT_NE(cancel, events.rend());
    EXPECT_EQ(std::vector<std::string>(cancel.base() - 1, events.end()),
              (std::vector<std::string>{"[CANCEL]", destination, destination + " marked as the next stop"}));
}

TEST_F(SpeechGame, WalkingAMenuFastLetsTheItemBeingSaidEndAndThenSaysWhereTheMarkStopped) {
    // Four quick steps down the list of cities while the first is still
    // being said: it is not cut off, the two between are never said, and the
    // last is said after it.
    std::string keys = "{enter}1{enter}Ann{enter}{space}{space}{space}{space}";
    std::vector<std::string> events;
    {
        FakeSpeechDispatcher service(socket, FakeSpeechDispatcher::Speaking::forever);
        GameRun run = run_game(folder, keys, "--narrate speech");
        ASSERT_EQ(run.status, 0) << run.output;
        events = service.events();
    }
    auto cancel = std::find(events.rbegin(), events.rend(), "[CANCEL]");
    ASSERT_NE(cancel, events.rend());
    // The test world's list begins Amber, Brisk, Cobalt, Dunmore, Elmwood.
    EXPECT_EQ(std::vector<std::string>(cancel.base(), events.end()), (std::vector<std::string>{"Brisk", "Elmwood"}));
}

TEST_F(SpeechGame, AStepHeldBackIsSaidWhenTheStepBeingSaidEnds) {
    FakeSpeechDispatcher service(socket, FakeSpeechDispatcher::Speaking::forever);
    host::SpeechVoice voice;
    ASSERT_TRUE(voice.connected());
    voice.say({"Brisk", true});
    voice.say({"Cobalt", true});
    voice.say({"Dunmore", true});
    voice.say({"Dunmore marked as the next stop", false});
    auto spoken = [&] {
        std::vector<std::string> out = service.events();
        out.erase(out.begin(), std::find(out.begin(), out.end(), "[CANCEL]"));
        return out;
    };
    EXPECT_EQ(spoken(), (std::vector<std::string>{"[CANCEL]", "Brisk"}));
    service.end_last();
    // The voice's own thread says the step that waited, and what came after it.
    const std::vector<std::string> all{"[CANCEL]", "Brisk", "[CANCEL]", "Dunmore", "Dunmore marked as the next stop"};
    for (int tries = 0; tries < 200 && spoken() != all; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(spoken(), all);
}

TEST_F(SpeechGame, WithoutSpeechDispatcherOneLineSaysSoAndTheGamePlaysOn) {
    std::string keys = setup_keys('1', {"Ann"}, {1});
    GameRun quiet = run_game(folder, keys);
    GameRun run = run_game(folder, keys, "--narrate speech");  // nothing listens on the socket
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen, quiet.screen);
    size_t said = run.output.find("speech-dispatcher is not running");
    EXPECT_NE(said, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("speech-dispatcher", said + 20), std::string::npos) << "said once:\n" << run.output;
}

}  // namespace
