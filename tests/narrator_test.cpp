#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "narration/narrating_host.h"
#include "narration/narrator.h"
#include "narration/pointer_choice.h"
#include "pc/display.h"
#include "text/console.h"

namespace narration {
void PrintTo(const Utterance& u, std::ostream* out) { *out << (u.interrupt ? "!" : "") << '"' << u.text << '"'; }
}  // namespace narration

namespace {

using narration::Utterance;

struct NarratorTest : ::testing::Test {
    Machine m{pc::MachineKind::cga};
    narration::Narrator narrator;

    void print_at(uint8_t row, uint8_t column, const char* s) {
        text::set_cursor(m, row, column);
        text::print_string(m, s);
    }
    std::vector<Utterance> look() { return narrator.look(m.pc); }
    // A picture: most of the shown memory changes.
    void draw_picture(uint8_t value) {
        uint8_t* video = m.pc.video(m.geometry.video_segment);
        std::memset(video, value, 12000);
        m.pc.touch_video();
    }
};

TEST(SpokenRow, DropsMarksAndReadsColumnGapsAsPauses) {
    struct Case {
        std::string row, spoken;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {">Explore the city    Sydney", "Explore the city, Sydney"},
        {" Honolulu            Buenos Aires", "Honolulu, Buenos Aires"},
        {" 1  Solo: one detective, one case", "1, Solo: one detective, one case"},
        {"Player ANNA:    Round 3", "Player ANNA: Round 3"},
        {"Score > 100", "Score > 100"},  // a '>' before a space is no mark
        {"           Press any key", "Press any key"},
        {"---- ----", "4 blanks; 4 blanks"},  // the landmark's hidden letters
        {"  ----O--A ----", "4 blanks, O, 2 blanks, A; 4 blanks"},
        {"  VICTORI- PEAK", "V, I, C, T, O, R, I, 1 blank; PEAK"},
        {"---     0", "3 blanks, 0"},
        {"Dr.X - hiding", "Dr.X - hiding"},
    };
    for (const auto& c : cases) EXPECT_EQ(narration::spoken_row(c.row), c.spoken) << "'" << c.row << "'";
}

TEST_F(NarratorTest, NewLinesAreSaidOnceInReadingOrderAndAgainWhenDrawnAgain) {
    print_at(22, 0, "Press any key");
    print_at(20, 0, "A splendid view, but not a single agent");
    print_at(21, 0, "in sight.");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"A splendid view, but not a single agent in sight.", false},
                                              {"Press any key", false}}));
    EXPECT_TRUE(look().empty()) << "nothing drawn, nothing said";
    print_at(22, 0, "Press any key");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"Press any key", false}}));
    text::clear_text_window(m);
    EXPECT_TRUE(look().empty()) << "a clear says nothing";
}

TEST_F(NarratorTest, AMenuIsSaidItemByItemAndAMovedMarkSaysTheItemItMovedToAtOnce) {
    print_at(20, 0, "ANNA, you are in Auckland");
    print_at(21, 0, ">Explore the city    Sydney");
    print_at(22, 0, " Honolulu            Buenos Aires");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"ANNA, you are in Auckland", false},
                                              {"Explore the city, marked", false},
                                              {"Sydney", false},
                                              {"Honolulu", false},
                                              {"Buenos Aires", false}}));
    // Space: the mark leaves the first item for the second column's.
    print_at(21, 0, " ");
    print_at(21, 20, ">");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"Sydney", true}}));
    print_at(21, 20, " ");
    print_at(22, 0, ">");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"Honolulu", true}}));
    EXPECT_EQ(narrator.whole_screen(m.pc),
              (std::vector<Utterance>{{"ANNA, you are in Auckland", true},
                                      {"Explore the city", false},
                                      {"Sydney", false},
                                      {"Honolulu, marked", false},
                                      {"Buenos Aires", false}}));
}

// The list of starting cities: sixteen down the left half, the rest down
// the right, the mark walking down the first column and then the second.
TEST_F(NarratorTest, AListInTwoColumnsIsSaidDownEachColumnAndTheMarkBackOnTopSaysOnlyThatItem) {
    const char* cities[] = {"Amber",  "Brisk",  "Cobalt",  "Dunmore", "Elmwood", "Fairhaven", "Glenrock",
                            "Harrow", "Ivory",  "Juniper", "Kestrel", "Lowmarsh", "Milton",   "Norwood",
                            "Oakham", "Perth",  "Quarry",  "Rushden", "Selby",   "Thirsk"};
    print_at(0, 0, "Player Ann: choose your city");
    for (uint8_t i = 0; i < 20; ++i) {
        uint8_t row = static_cast<uint8_t>(i < 16 ? 5 + i : i - 11), column = i < 16 ? 0 : 20;
        print_at(row, column, (std::string(i == 0 ? ">" : " ") + cities[i]).c_str());
    }
    std::vector<Utterance> expected{{"Player Ann: choose your city", false}, {"Amber, marked", false}};
    for (uint8_t i = 1; i < 20; ++i) expected.push_back({cities[i], false});
    EXPECT_EQ(look(), expected);
    // Ann picks Perth (Space, Space...): the mark moves down the columns.
    print_at(5, 0, " ");
    print_at(5, 20, ">");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"Quarry", true}}));
    // The next player's turn: the heading again, the mark back on the first city.
    print_at(5, 20, " ");
    print_at(0, 7, "        ");
    print_at(0, 0, "Player Bob: choose your city");
    print_at(5, 0, ">");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"Player Bob: choose your city", false}, {"Amber, marked", false}}));
}

TEST_F(NarratorTest, AKeyEchoedOrErasedAtTheEndOfALineIsSaidAlone) {
    print_at(20, 0, "Your name, detective?");
    look();
    text::set_cursor(m, 21, 0);
    text::put_char(m, 'A');
    EXPECT_EQ(look(), (std::vector<Utterance>{{"A", false}}));
    text::put_char(m, 'N');
    EXPECT_EQ(look(), (std::vector<Utterance>{{"N", false}}));
    text::put_char(m, 0x08);
    EXPECT_EQ(look(), (std::vector<Utterance>{{"N", false}}));
    text::put_char(m, 0x08);  // taken back and typed again at once
    text::put_char(m, 'B');
    EXPECT_EQ(look(), (std::vector<Utterance>{{"B", false}}));
    // A line that changes in one place but is drawn whole is said whole.
    print_at(23, 0, "Round 3");
    look();
    print_at(23, 0, "Round 4");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"Round 4", false}}));
}

TEST_F(NarratorTest, ANewPictureIsAnnouncedByTheItemChosenAndItsSignsAreNotRead) {
    look();
    draw_picture(0x11);
    EXPECT_TRUE(look().empty()) << "a picture that no Enter chose (Escape to a status page) is not named";
    print_at(21, 0, ">Go to Viaduct Harbour");
    print_at(22, 0, " Back to the map");
    look();
    narrator.key_read('\r');
    draw_picture(0x55);
    text::clear_text_window(m);
    print_at(20, 0, "Boats bob at the quay.");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"Picture: Viaduct Harbour", false},
                                              {"Boats bob at the quay.", false}}));
    draw_picture(0xAA);  // the picture animates: no second announcement
    EXPECT_TRUE(look().empty());
    text::clear_screen(m);  // a cleared screen is no picture
    print_at(0, 0, ">Back to the map");
    EXPECT_EQ(look(), (std::vector<Utterance>{{"Back to the map, marked", false}}));
}

// The screen names no place for an item that goes to none: the picture is
// announced as a picture, and its text follows.
TEST_F(NarratorTest, APictureReachedByAnItemNamingNoPlaceIsAnnouncedAsAPicture) {
    struct Case {
        const char* item;
        const char* said;
    } cases[] = {
        {"Explore the city", "Picture"},       // the first site, never named on screen
        {"Sydney", "Picture"},                 // a destination: the next turn's map
        {"Back to the map", "Picture: the map"},
        {"Go to the War Memorial Museum", "Picture: the War Memorial Museum"},
    };
    uint8_t value = 0x11;
    for (const auto& c : cases) {
        text::clear_screen(m);
        print_at(21, 0, (std::string(">") + c.item).c_str());
        look();
        narrator.key_read('\r');
        draw_picture(value = static_cast<uint8_t>(value ^ 0xFF));
        text::clear_text_window(m);
        print_at(20, 0, "A lift whisks you to the top.");
        EXPECT_EQ(look(), (std::vector<Utterance>{{c.said, false}, {"A lift whisks you to the top.", false}})) << c.item;
    }
}

TEST_F(NarratorTest, TheWholeScreenIsReadFromTheTopInterrupting) {
    print_at(0, 0, "Welcome, detectives!");
    print_at(2, 1, "1  Solo");
    look();
    EXPECT_EQ(narrator.whole_screen(m.pc),
              (std::vector<Utterance>{{"Welcome, detectives!", true}, {"1, Solo", false}}));
}

TEST_F(NarratorTest, APointerHearsTheItemOrLineItIsOver) {
    print_at(20, 0, "ANNA, you are in Auckland");
    print_at(21, 0, ">Explore the city    Sydney");
    print_at(22, 0, " Honolulu");
    std::vector<std::string> rows = narration::screen_rows(m.pc);
    struct Case {
        unsigned row, column;
        std::string said;
    } cases[] = {
        {21, 0, "Explore the city, marked"}, {21, 16, "Explore the city, marked"},
        {21, 20, "Sydney"},                  {21, 26, "Sydney"},
        {22, 3, "Honolulu"},                 {22, 30, ""},  // nothing beside it
        {20, 30, "ANNA, you are in Auckland"},  {23, 0, ""},  {25, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(narration::pointed_text(rows, c.row, c.column), c.said) << c.row << ", " << c.column;
}

// A screen's rows, padded to the grid's width.
std::vector<std::string> grid(std::vector<std::string> rows) {
    rows.resize(pc::TextCells::rows);
    for (auto& row : rows) row.resize(pc::TextCells::columns, ' ');
    return rows;
}

TEST(PointerChoice, AClickWalksTheMarkToAnItemAndChoosesItANumberedLineAnswersElseEnter) {
    std::vector<std::string> travel = grid({});
    travel[20] = "ANNA, you are in Auckland";
    travel[21] = ">Explore the city    Sydney";
    travel[22] = " Honolulu";
    auto marked_at = [&](unsigned row, unsigned column) {
        std::vector<std::string> rows = travel;
        rows[21][0] = ' ';
        rows[row][column] = '>';
        return rows;
    };
    narration::PointerChoice pointer;
    // Honolulu, two items on: a Space, another once the game moved the
    // mark (not before), then Enter once the mark is there.
    EXPECT_EQ(pointer.click(travel, narration::Cell{22, 4}, 0), ' ');
    EXPECT_EQ(pointer.next(travel, 1), std::nullopt);
    EXPECT_EQ(pointer.next(marked_at(21, 20), 2), ' ');
    EXPECT_EQ(pointer.next(marked_at(22, 0), 3), '\r');
    EXPECT_FALSE(pointer.walking());
    // The marked item, the heading, off the grid: Enter.
    EXPECT_EQ(pointer.click(travel, narration::Cell{21, 3}, 0), '\r');
    EXPECT_EQ(pointer.click(travel, narration::Cell{20, 3}, 0), '\r');
    EXPECT_EQ(pointer.click(travel, std::nullopt, 0), '\r');
    EXPECT_FALSE(pointer.walking());
    // A walk types nothing on another screen, ends when a mark moves
    // elsewhere than it went, and when the game has not moved it for long.
    EXPECT_EQ(pointer.click(travel, narration::Cell{21, 22}, 0), ' ');
    EXPECT_EQ(pointer.next(grid({"Field report", ">Case notes"}), 1), std::nullopt);
    EXPECT_FALSE(pointer.walking());
    EXPECT_EQ(pointer.click(travel, narration::Cell{21, 22}, 0), ' ');
    EXPECT_EQ(pointer.next(grid({"Field report"}), 1), std::nullopt);
    EXPECT_EQ(pointer.next(travel, narration::PointerChoice::patience_ms), std::nullopt);
    EXPECT_FALSE(pointer.walking());

    std::vector<std::string> question = grid({"Who plays?", " 1  alone", "2) as a team", "10 crowns", ">Auckland"});
    struct Case {
        unsigned row;
        uint8_t key;
    } cases[] = {{1, '1'}, {2, '2'}, {3, '\r'}, {4, '\r'}, {0, '\r'}};
    for (const auto& c : cases) EXPECT_EQ(pointer.click(question, narration::Cell{c.row, 5}, 0), c.key) << c.row;
}

TEST(PointerChoice, APixelOfEitherCardIsACellOfTheGrid) {
    struct Case {
        pc::ImageSize card;
        int x, y;
        std::optional<narration::Cell> cell;
    } cases[] = {
        {{320, 200}, 0, 0, narration::Cell{0, 0}},       {{320, 200}, 319, 199, narration::Cell{24, 39}},
        {{320, 200}, 17, 9, narration::Cell{1, 2}},      {{720, 348}, 39, 100, std::nullopt},
        {{720, 348}, 40, 77, std::nullopt},              {{720, 348}, 40 + 16 * 3, 78 + 8 * 3, narration::Cell{3, 3}},
        {{720, 348}, 40 + 16 * 40, 100, std::nullopt},  {{720, 348}, 100, 300, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(narration::text_cell_at(c.card, c.x, c.y), c.cell) << c.x << ", " << c.y;
}

// A voice that keeps what it is told, and the last copy of the screen.
struct RecordingVoice : narration::Voice {
    std::vector<std::string> said;
    std::vector<Utterance> shown;
    void say(const Utterance& u) override { said.push_back((u.interrupt ? "!" : "") + u.text); }
    void stop() override { said.push_back("[stop]"); }
    bool keeps_screen() const override { return true; }
    void screen(const std::vector<Utterance>& lines) override { shown = lines; }
};

struct NoKeys : pc::Host {
    void file_saved(std::string_view name) override { files.push_back(std::string(name)); }
    void file_not_saved(std::string_view name, std::string_view reason) override {
        files.push_back(std::string(name) + ": " + std::string(reason));
    }
    std::vector<std::string> files;
};

TEST(NarratingHost, SpeaksAtEachPictureAndHandsOnAnInterruption) {
    NoKeys keys;
    RecordingVoice voice;
    narration::NarratingHost host(keys, voice);
    Machine m(pc::MachineKind::cga, &host);
    text::set_cursor(m, 20, 0);
    text::print_string(m, ">North");
    text::set_cursor(m, 21, 0);
    text::print_string(m, " South");
    m.pc.bios_key_waiting();  // the game polls: the picture is shown, the lines said
    text::set_cursor(m, 20, 0);
    text::put_char(m, ' ');
    text::set_cursor(m, 21, 0);
    text::put_char(m, '>');
    m.pc.bios_key_waiting();
    EXPECT_EQ(voice.shown, (std::vector<Utterance>{{"North", true}, {"South, marked", false}}));
    host.read_screen();
    // The mark's step is handed on as an interruption, for the voice to cut
    // off what it says as it can; reading the screen again stops it first.
    EXPECT_EQ(voice.said, (std::vector<std::string>{"North, marked", "South", "!South", "[stop]", "!North",
                                                    "South, marked"}));
    // Keys typed ahead: what they change is said once the game has read them.
    voice.said.clear();
    m.pc.keyboard().push(' ');
    m.pc.keyboard().push(' ');
    text::set_cursor(m, 22, 0);
    text::print_string(m, "Your name?");
    m.pc.bios_key_waiting();
    EXPECT_TRUE(voice.said.empty());
    EXPECT_EQ(m.pc.bios_read_key(), ' ');
    text::set_cursor(m, 23, 0);
    text::put_char(m, 'A');
    m.pc.bios_key_waiting();
    EXPECT_TRUE(voice.said.empty());
    EXPECT_EQ(m.pc.bios_read_key(), ' ');  // a key that changes nothing
    m.pc.bios_key_waiting();
    EXPECT_EQ(voice.said, (std::vector<std::string>{"Your name?", "A"}));
    // The pointer: what is under it, once until it moves elsewhere.
    voice.said.clear();
    host.point_at(20, 3);
    host.point_at(20, 4);
    host.point_at(24, 0);
    host.point_at(20, 3);
    EXPECT_EQ(voice.said, (std::vector<std::string>{"[stop]", "!North", "[stop]", "!North"}));
    // What the PC tells of files goes on to the front end.
    host.file_saved("g1");
    host.file_not_saved("hs", "disk full");
    EXPECT_EQ(keys.files, (std::vector<std::string>{"g1", "hs: disk full"}));
    // and their notices are said.
    host.saved_notice = [](std::string_view name) { return "Saved " + std::string(name); };
    host.unsaved_notice = [](std::string_view name, std::string_view why) {
        return "Could not save " + std::string(name) + ": " + std::string(why);
    };
    voice.said.clear();
    host.file_saved("g2");
    host.file_not_saved("hs", "disk full");
    EXPECT_EQ(voice.said, (std::vector<std::string>{"Saved g2", "Could not save hs: disk full"}));
}

}  // namespace
