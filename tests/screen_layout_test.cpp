// The layout check of the world compiler: texts laid out where the game
// prints them, with the widest value of every field.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tools/world_compiler/screen_layout.h"

namespace {

using data_tools::City;
using data_tools::Diagnostics;
using data_tools::SiteKind;
using data_tools::Text;
using data_tools::World;

// The fixed messages that the screens print.
const unsigned printed_messages[] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C};

// The line given here becomes the source position of the text in a file called "world". It is how
// the tests below tell which text a report blames.
Text text(const std::string& s, unsigned line) { return {s, {"world", line}}; }

// Gives each text of the city its own line, counted up from the one passed in: name, currency,
// status, three tips, two sites. The city that starts at 100 thus has its status at 102 and its
// first tip at 103, and the city that starts at 200 has its currency at 201 and its second site at
// 207. The table of misfits relies on these sums, so a text inserted in the middle shifts the
// lines expected there.
City city(const std::string& id, const std::string& name, const std::string& route, unsigned line) {
    City c;
    c.id = id;
    c.name = text(name, line);
    c.currency = text("coins", line + 1);
    c.status = text("A quiet town.", line + 2);
    // A rate other than zero brings in the check of the money line; the last test sets it to 0 to
    // turn that check off.
    c.rate = 5;
    c.routes = {route};
    c.tips = {text("An agent is here.", line + 3), text("An agent is there.", line + 4), text("An agent left.", line + 5)};
    c.sites.push_back({text("the inn", line + 6), "inn", {"world", line + 6}, std::nullopt});
    c.sites.push_back({text("the mill", line + 7), "inn", {"world", line + 7}, std::nullopt});
    return c;
}

// A small world whose every text fits its place.
World fitting_world() {
    World w;
    w.where = {"world/world.toml", 1};
    // The two cities route to each other and their sites use the kind "inn" added below, so the
    // ids resolve within this small world.
    w.cities.push_back(city("north", "Northby", "south", 100));
    w.cities.push_back(city("south", "Southby", "north", 200));
    SiteKind inn;
    inn.id = "inn";
    inn.find = text("Inn key", 300);
    inn.arrival = text("A warm inn.", 301);
    inn.action = text("Ask the landlord", 302);
    inn.lead = text("The landlord waves.", 303);
    inn.nothing = text("Nobody knows a thing.", 304);
    w.kinds.push_back(inn);
    for (unsigned n : printed_messages) {
        // The prompts for names and the entries of the final list each take a row.
        bool row_of_its_own = n == 0x2C || n == 0x2D || n == 0x2E;
        w.messages.push_back({n, {row_of_its_own ? "\nok" : n == 0x35 ? "ok\n" : "ok", {"world/messages.toml", 1000 + n}}});
    }
    return w;
}

// Returns a reference into the world, so that assigning to it changes the message the check will
// read. A number the world lacks throws, so a mistyped one cannot leave a test running on an
// unchanged world.
std::string& message_text(World& w, unsigned n) {
    for (auto& m : w.messages)
        if (m.number == n) return m.text.text;
    throw std::runtime_error("no such message");
}

// Collects into new diagnostics on each call, so the reports of one world never mix with those of
// another.
Diagnostics check(const World& w) {
    Diagnostics d;
    data_tools::check_screen_layout(w, d);
    return d;
}

std::string all(const Diagnostics& d) {
    std::string out;
    for (const auto& x : d.list()) out += data_tools::format(x) + "\n";
    return out;
}

TEST(ScreenLayout, AWorldThatFitsPasses) {
    Diagnostics d = check(fitting_world());
    EXPECT_FALSE(d.any()) << all(d);
}

struct Misfit {
    const char* name;
    std::function<void(World&)> change;
    unsigned line;         // where the fault must be reported
    const char* expected;  // part of the report
};

TEST(ScreenLayout, ReportsEachMisfitAtTheTextThatCausesIt) {
    // Forty characters fill a row exactly. The cursor has then already moved to the next row when
    // the line break comes, and the break skips that row.
    const std::string forty(40, 'x');
    // The line of each case follows from the numbering in city and fitting_world. In the
    // split-word case the text before "asleep." takes 36 columns, so the 7 characters of the word
    // do not fit in the 4 that remain.
    const Misfit cases[] = {
        {"an arrival text of four lines runs into the prompt",
         [](World& w) { w.kinds[0].arrival.text = "One.\nTwo.\nThree.\nFour is too many."; }, 301,
         "runs into the press-key prompt at row 23"},
        {"a word split at the right edge",
         [](World& w) { w.cities[0].status.text = "The quiet little town of Northby is asleep."; }, 102,
         "breaks the word \"asleep."},
        {"a full row before a line break leaves a row empty",
         [forty](World& w) { w.kinds[0].nothing.text = forty + "\nNothing."; }, 304, "leaves row 21 empty"},
        {"a tip below a long lead runs off the bottom row",
         [](World& w) { w.kinds[0].lead.text = "One.\nTwo.\nThree.\nFour."; }, 103, "runs off the bottom row"},
        {"the first travel item is wider than its column",
         [](World& w) { message_text(w, 0x3A) = " Look around the town"; }, 1000 + 0x3A, "must end by column 19"},
        {"an action line longer than the menu row",
         [](World& w) { w.kinds[0].action.text = "Ask the landlord about the weather and the price of beer"; }, 302,
         "does not fit on row 20"},
        {"a site name that would push the menu onto two rows",
         [](World& w) { w.cities[1].sites[1].name.text = "the old mill\nby the river"; }, 207,
         "breaks the line in the site menu"},
        {"the starting-city heading moves the name off column 7",
         [](World& w) { message_text(w, 0x2F) = "Pick, @:"; }, 1000 + 0x2F, "must begin at column 7"},
        {"the starting-city heading goes on after the name",
         [](World& w) { message_text(w, 0x2F) = "Player @, choose:"; }, 1000 + 0x2F, "must end by column 14"},
        {"a mark in a currency word", [](World& w) { w.cities[1].currency.text = "@ coins"; }, 201,
         "holds the substitution mark"},
        {"a mark in a message printed with no field", [](World& w) { message_text(w, 0x2A) = "Press @"; },
         1000 + 0x2A, "the rules choose no field"},
        {"a long heading pushes ten tips into the landmark line",
         [](World& w) { message_text(w, 0x0D) = "Tips\n\n\n\n"; }, 103, "runs into the landmark line at row 13"},
    };
    // Every case starts from a new fitting world, so its one change is the sole cause of the
    // reports.
    for (const Misfit& c : cases) {
        World w = fitting_world();
        c.change(w);
        Diagnostics d = check(w);
        ASSERT_TRUE(d.any()) << c.name;
        bool found = false;
        // The line and the wording must match in the same report; further reports beside it are
        // allowed, since one misfit may upset more than one place.
        for (const auto& x : d.list())
            if (x.where.line == c.line && x.what.find(c.expected) != std::string::npos) found = true;
        EXPECT_TRUE(found) << c.name << ":\n" << all(d);
    }
}

TEST(ScreenLayout, ReportsAMissingMessageOnce) {
    World w = fitting_world();
    std::erase_if(w.messages, [](const auto& m) { return m.number == 0x00; });
    Diagnostics d = check(w);
    // The size is asserted, not just expected, because the checks below index the first report.
    ASSERT_EQ(d.list().size(), 1u) << all(d);
    EXPECT_EQ(d.list()[0].where.file, "world/messages.toml");
    EXPECT_NE(d.list()[0].what.find("message 0x00 is printed on the travel screen"), std::string::npos) << all(d);
}

TEST(ScreenLayout, ChecksTheMoneyLineOnlyWhereTheCityHasARate) {
    World w = fitting_world();
    // The line break is followed by 45 characters, five more than a row holds.
    message_text(w, 0x04) = "\n" + std::string(45, 'm');
    // Shows that the message is a fault while the rates are 5. Without this, the pass at rate 0
    // could come from a message that fits after all.
    EXPECT_TRUE(check(w).any());
    for (auto& c : w.cities) c.rate = 0;
    Diagnostics d = check(w);
    EXPECT_FALSE(d.any()) << all(d);
}

}  // namespace
