#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"
#include "test_world.h"
#include "tools/world_compiler/compile_world.h"
#include "tools/world_compiler/random_table_fill.h"
#include "tools/world_compiler/world_content.h"
#include "tools/world_sources/world_sources.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchFolder;

// A copy of the test world's sources that a test may break.
struct WorldCopy {
    ScratchFolder folder;
    fs::path root() const { return folder.path() / "world"; }

    WorldCopy() {
        fs::copy(testing_support::source_dir() + "/tests/world", root(), fs::copy_options::recursive);
    }
    std::string read(const std::string& file) const {
        std::ifstream in(root() / file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& file, const std::string& text) const { std::ofstream(root() / file) << text; }
    // Replaces the first `from` in `file` by `to`; returns the line it is on.
    unsigned replace(const std::string& file, const std::string& from, const std::string& to) const {
        std::string text = read(file);
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at == std::string::npos) return 0;
        text.replace(at, from.size(), to);
        write(file, text);
        return 1 + static_cast<unsigned>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }
    unsigned append(const std::string& file, const std::string& line) const {
        std::string text = read(file);
        write(file, text + line + "\n");
        return 1 + static_cast<unsigned>(std::count(text.begin(), text.end(), '\n'));
    }
};

std::vector<std::string> problems(const WorldCopy& w) {
    data_tools::Diagnostics d;
    auto images = data_tools::compile_world(w.root(), d, data_tools::LayoutCheck::off);
    EXPECT_EQ(images.has_value(), !d.any());
    std::vector<std::string> out;
    for (const auto& p : d.list()) out.push_back(data_tools::format(p));
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

TEST(DataCompiler, TestWorldCompilesToTheBuiltFiles) {
    WorldCopy w;
    data_tools::Diagnostics d;
    auto images = data_tools::compile_world(w.root(), d, data_tools::LayoutCheck::off);
    ASSERT_TRUE(images) << joined(problems(w));
    const auto& built = testing_support::test_world();
    EXPECT_EQ(images->g0, built.g0);
    EXPECT_EQ(images->xa, built.xa);
    EXPECT_EQ(images->resident, built.resident);
}

TEST(RandomTableFill, FillsOnlyTheFreeBytesAndMakesTheTableSumOdd) {
    std::vector<uint8_t> image(0x400);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13);
    for (size_t free_begin : {0x1A7u, 0x200u, 0x2A6u}) {
        auto a = image, b = image, c = image;
        data_tools::fill_free_table_bytes(a, free_begin, 0x2A7);
        data_tools::fill_free_table_bytes(b, free_begin, 0x2A7);
        data_tools::fill_free_table_bytes(c, free_begin, 0x2A7, 1);
        EXPECT_EQ(a, b);  // the same world always gives the same bytes
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(free_begin), image.begin()));
        EXPECT_TRUE(std::equal(a.begin() + 0x2A7, a.end(), image.begin() + 0x2A7));
        unsigned sum = 0;
        for (size_t i = 0x1A7; i < 0x2A7; ++i) sum += a[i];
        EXPECT_EQ(sum % 2, 1u) << free_begin;
        if (0x2A7 - free_begin > 8) {
            EXPECT_NE(a, c);  // another variant, another filling
        }
    }
}

TEST(DataCompiler, ReportsEachBreachAtItsLine) {
    struct Case {
        const char* file;
        const char* from;  // replaced in the file; nullptr: `to` is appended
        const char* to;
        const char* problem;
    } cases[] = {
        {"cities/amber.toml", "rate = 0", "rate = 16777216", "rate is 16777216, not 0 to 16777215"},
        {"cities/amber.toml", "currency =", "curency =", "unknown key \"curency\""},
        {"cities/amber.toml", "lat = 10.5", "lat = 100", "lat must lie between -90 and 90"},
        {"cities/amber.toml", "lon = -20", "lon = \"west\"", "lon must be a number"},
        {"cities/amber.toml", "lat = 10.5\n", "", "lat and lon go together: give both or neither"},
        {"cities/amber.toml", "\"OLD BRIDGE\"", "{ name = \"OLD BRIDGE\", lat = 10.5, lon = -200 }",
         "landmark: lon must lie between -180 and 180"},
        {"cities/amber.toml", "\"OLD BRIDGE\"", "{ name = \"OLD BRIDGE\", lat = 10.5, lng = -20 }",
         "landmark: unknown key \"lng\""},
        {"cities/amber.toml", "\"OLD BRIDGE\"", "{ lat = 10.5, lon = -20 }", "landmark: missing key \"name\""},
        {"cities/amber.toml", "kind = \"hotel\"", "kinds = 2\nkind = \"hotel\"", "site 0: unknown key \"kinds\""},
        {"cities/amber.toml", "kind = \"hotel\"", "kind = \"hostel\"", "site kind \"hostel\" is not defined"},
        {"cities/amber.toml", "\"OLD BRIDGE\"", "\"OLD BRIDGE ON THE RIVER\"", "is longer than 15 characters"},
        {"cities/amber.toml", "\"OLD BRIDGE\"", "\"BIG ONE\"", "has 6 letters, fewer than 7"},
        {"cities/amber.toml", "\"OLD BRIDGE\"", "\"Old Bridge\"", "must be written in capitals"},
        {"cities/amber.toml", "\"OLD MARKET\"", "\"OLD MARKET\", \"NEW MARKET\"", "landmarks holds 5 entries, not 4"},
        {"cities/amber.toml", "quiet today.", "quiet today~", "the character \"~\" (character 37 of the text) cannot be packed"},
        {"cities/amber.toml", "name = \"Amber\"", "name = \"Amber on the Long Sands\"", "longer than 18 characters"},
        {"cities/amber.toml", "\"brisk\",", "\"brisc\",", "route to \"brisc\", which is not a city"},
        {"cities/amber.toml", "\"brisk\",", "\"amber\",", "route from \"amber\" to itself"},
        {"cities/amber.toml", "\"elmwood\"]", "\"elmwood\", \"brisk\"]", "route to \"brisk\" is listed twice"},
        {"cities/amber.toml", "\"elmwood\"]", "\"elmwood\", \"dunmore\", \"ivory\", \"harrow\"]", "routes holds 6 entries, not 1 to 5"},
        {"cities/amber.toml", "[[20, 10], [24, 13]]", "[[512, 10]]", "marker x is 512, not 0 to 511"},
        {"cities/amber.toml", "[[20, 10], [24, 13]]", "[]", "markers holds 0 entries, not 1 to 128"},
        {"cities/amber.toml", "name = \"Amber\"", "name = \"Amber", "cities/amber.toml:1: "},  // TOML syntax
        {"sites.toml", "code = 50", "code = 51", "code is 51, not 0 to 50"},
        {"sites.toml", "code = 50", "code = 7", "site code 7 is also the code of site kind \"bank\""},
        {"sites.toml", "find = \"Star chart\"", "find = \"A chart of the southern stars\"", "longer than 19 characters"},
        {"sites.toml", "nothing = \"There is nothing here.\"", "nothin = \"\"", "unknown key \"nothin\""},
        {"messages.toml", nullptr, "0x40 = \"Clash\"", "which is already message 0x40 ("},
        {"messages.toml", nullptr, "0x380 = \"Too far\"", "message 0x380 lies outside both message stores"},
        {"messages.toml", nullptr, "x2A = \"Press\"", "message key \"x2A\" is not a message number"},
        {"messages.toml", nullptr, "0x201 = \"Clash\"", "which is already message 0x201 ("},
        {"messages.toml", "press_any_key = 0x2A", "Press_key = 0x2A", "message name \"Press_key\" must be a lower-case letter"},
        {"messages.toml", "press_any_key = 0x2A", "delete = 0x2A", "message name \"delete\" must be"},
        {"messages.toml", "press_any_key = 0x2A", "press_any_key = 0x2A\nany_key = 0x2A",
         "message 0x2A is named both \"any_key\" and \"press_any_key\""},
        {"messages.toml", "press_any_key = 0x2A", "press_any_key = 0x3F", "names message 0x3F, which is not written"},
        {"messages.toml", "press_any_key = 0x2A", "press_any_key = \"0x2A\"", "message name \"press_any_key\" must be a whole number"},
        {"world.toml", "site_message_base = 0x260", "site_message_base = 0x300", "would be message 0x3FA (site_message_base 0x300 at "},
        {"world.toml", "city_message_base = 0x40", "city_message_base = 0x3C", "which is already message 0x3C"},
        {"world.toml", "\"lowmarsh\"]", "\"lowmarsh\", \"lowmarsh\"]", "city \"lowmarsh\" is listed twice"},
        {"world.toml", "\"lowmarsh\"]", "\"lowmarsh\", \"nowhere\"]", "city \"nowhere\" has no file"},
        {"world.toml", "cities = [", "citys = [", "unknown key \"citys\""},
    };
    for (const auto& c : cases) {
        WorldCopy w;
        unsigned line = c.from ? w.replace(c.file, c.from, c.to) : w.append(c.file, c.to);
        // The problem is reported at the line, or names it as the other place.
        std::string where = (w.root() / c.file).string() + ":" + std::to_string(line);
        std::string all = joined(problems(w));
        EXPECT_NE(all.find(c.problem), std::string::npos) << c.problem << "\ngot:\n" << all;
        EXPECT_TRUE(all.find(where + ": ") != std::string::npos || all.find(where + ")") != std::string::npos ||
                    all.find(where + ",") != std::string::npos)
            << where << "\ngot:\n" << all;
    }
}

TEST(DataCompiler, ReportsLimitsOfTheWholeWorld) {
    struct Case {
        const char* what;
        void (*edit)(const WorldCopy&);
        const char* problem;
    } cases[] = {
        {"g0 over 10240 bytes",
         [](const WorldCopy& w) { w.append("messages.toml", "0x1FF = \"" + std::string(13000, 'a') + "\""); },
         "the case data \"g0\" would be"},
        {"a resident message over 513 bytes",
         [](const WorldCopy& w) { w.append("messages.toml", "0x301 = \"" + std::string(900, 'b') + "\""); },
         "more than the 513 that a resident message may take"},
        {"too few sites",
         [](const WorldCopy& w) { w.replace("world.toml", ", \"kestrel\", \"lowmarsh\"]", "]"); },
         "six players need at least 30"},
        {"a city file not in world.toml",
         [](const WorldCopy& w) { fs::copy(w.root() / "cities/amber.toml", w.root() / "cities/extra.toml"); },
         "city \"extra\" is not listed in world.toml"},
        {"a missing file", [](const WorldCopy& w) { fs::remove(w.root() / "messages.toml"); }, "messages.toml:1: no such file"},
        {"a missing key", [](const WorldCopy& w) { w.replace("cities/brisk.toml", "currency = \"marks\"\n", ""); },
         "brisk.toml:1: missing key \"currency\""},
    };
    for (const auto& c : cases) {
        WorldCopy w;
        c.edit(w);
        std::string all = joined(problems(w));
        EXPECT_NE(all.find(c.problem), std::string::npos) << c.what << "\ngot:\n" << all;
    }
}

TEST(DataCompiler, CommandReportsProblemsAndWritesNothing) {
    WorldCopy w;
    unsigned line = w.replace("cities/amber.toml", "rate = 0", "rate = -1");
    fs::path out = w.folder.path() / "out";
    std::string command = testing_support::binary_dir() + "/hideout-data " + w.root().string() + " --g0 " +
                          (out / "g0").string() + " --xa " + (out / "xa").string() + " --resident " +
                          (out / "resident.bin").string() + " --no-layout-check 2>&1";
    auto result = testing_support::run_process(command);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find((w.root() / "cities/amber.toml").string() + ":" + std::to_string(line) +
                                 ": rate is -1, not 0 to 16777215"),
              std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(out / "g0"));

    w.replace("cities/amber.toml", "rate = -1", "rate = 0");
    result = testing_support::run_process(command);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(fs::exists(out / "g0") && fs::exists(out / "xa") && fs::exists(out / "resident.bin"));
}

TEST(DataCompiler, NamesHeaderHoldsEveryNameAndIsLeftAloneWhenUnchanged) {
    WorldCopy w;
    fs::path header = w.folder.path() / "out" / "message_names.h";
    std::string command = testing_support::binary_dir() + "/hideout-names " + (w.root() / "messages.toml").string() +
                          " --header " + header.string() + " 2>&1";
    auto result = testing_support::run_process(command);
    ASSERT_EQ(result.status, 0) << result.output;
    std::ifstream in(header);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("constexpr uint16_t press_any_key = 0x2A;\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("constexpr uint16_t you_are_in = 0x00;\n"), std::string::npos);

    // New wording alone leaves the header as it was, so nothing is rebuilt.
    auto written = fs::last_write_time(header);
    fs::last_write_time(header, written - std::chrono::hours(1));
    w.replace("messages.toml", "0x2A = \"", "0x2A = \"Now ");
    ASSERT_EQ(testing_support::run_process(command).status, 0);
    EXPECT_EQ(fs::last_write_time(header), written - std::chrono::hours(1));

    // A broken name writes nothing and says where.
    unsigned line = w.replace("messages.toml", "press_any_key = 0x2A", "press_any_key = 0x3F");
    fs::remove(header);
    result = testing_support::run_process(command);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("messages.toml:" + std::to_string(line) + ": message name"), std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(header));
}

}  // namespace

namespace {

// The content checks on a small fair world (tests/world_content), broken
// one way at a time.
struct ContentCopy {
    ScratchFolder folder;
    fs::path root() const { return folder.path() / "world"; }
    ContentCopy() { fs::copy(testing_support::source_dir() + "/tests/world_content", root(), fs::copy_options::recursive); }
    unsigned replace(const std::string& file, const std::string& from, const std::string& to) const {
        std::ifstream in(root() / file);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at == std::string::npos) return 0;
        text.replace(at, from.size(), to);
        std::ofstream(root() / file) << text;
        return 1 + static_cast<unsigned>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }
    std::vector<std::string> problems() const {
        data_tools::Diagnostics read;  // the form of so small a world is not the point here
        data_tools::World world = data_tools::read_world(root(), read);
        data_tools::Diagnostics d;
        data_tools::check_world_content(world, d);
        std::vector<std::string> out;
        for (const auto& p : d.list()) out.push_back(data_tools::format(p));
        return out;
    }
};

TEST(WorldContent, AFairWorldPasses) {
    ContentCopy w;
    EXPECT_EQ(joined(w.problems()), "");
}

TEST(WorldContent, ReportsWhatGivesACityAwayAtItsLine) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* problem;  // reported at the line of `to`
    } cases[] = {
        {"cities/amber.toml", "\"An agent is counting ships.\"", "\"An agent is counting ships in Port Amber.\"",
         "shows \"Port Amber\", its city's name"},
        {"cities/amber.toml", "\"An agent is counting ships.\"", "\"An agent loves AMBER'S ships.\"",
         "shows \"amber\", a word of its city's name"},
        {"cities/amber.toml", "\"OLD TOWER\"", "\"NORTHLAND GATE\"", "landmark \"NORTHLAND GATE\" shows \"Northland\", its city's country"},
        {"cities/amber.toml", "name = \"the Djinguereber mosque\"", "name = \"the Gem of the North mosque\"",
         "site name \"the Gem of the North mosque\" shows \"the Gem of the North\", another name of its city"},
        // Inside a longer word, and as a form of the word.
        {"cities/amber.toml", "\"OLD TOWER\"", "\"NORTHLANDER INN\"", "landmark \"NORTHLANDER INN\" shows \"Northland\""},
        {"cities/amber.toml", "\"OLD TOWER\"", "\"AMBERLEY GATE\"", "landmark \"AMBERLEY GATE\" shows \"amber\""},
        {"cities/amber.toml", "\"OLD TOWER\"", "\"NORTHLANDS GATE\"", "landmark \"NORTHLANDS GATE\" shows \"Northland\""},
        {"cities/brisk.toml", "\"An agent is digging for salt.\"", "\"An agent sailed off to Cobalt.\"",
         "shows \"Cobalt\", which points to another city: \"Cobalt\""},
        {"cities/brisk.toml", "\"SALT GARDENS\"", "\"COBALTINE HALL\"",
         "landmark \"COBALTINE HALL\" shows \"Cobalt\", which points to another city: \"Cobalt\""},
        // Where a landmark stands.
        {"cities/amber.toml", "{ name = \"OLD TOWER\", lat = 60.020, lon = 10.020 }", "\"OLD TOWER\"",
         "landmark \"OLD TOWER\" has no lat and lon"},
        {"cities/amber.toml", "{ name = \"OLD TOWER\", lat = 60.020, lon = 10.020 }",
         "{ name = \"OLD TOWER\", lat = 60.200, lon = 10.020 }",
         "landmark \"OLD TOWER\" stands 22 km from the centre of \"Port Amber\", more than 20 km"},
        // Eastwards: at 60 degrees north a degree of longitude is half as long.
        {"cities/amber.toml", "{ name = \"OLD TOWER\", lat = 60.020, lon = 10.020 }",
         "{ name = \"OLD TOWER\", lat = 60.020, lon = 10.400 }", "stands 22 km from the centre"},
        {"cities/amber.toml", "name = \"the Djinguereber mosque\"\nkind = \"mosque\"\nlat = 60.005\nlon = 10.005",
         "name = \"the Djinguereber mosque\"\nkind = \"mosque\"\nlat = 60.005\nlon = 10.500",
         "site \"the Djinguereber mosque\" stands 28 km from the centre of \"Port Amber\""},
        {"cities/amber.toml", "name = \"the Djinguereber mosque\"\nkind = \"mosque\"\nlat = 60.005\nlon = 10.005\n",
         "name = \"the Djinguereber mosque\"\nkind = \"mosque\"\n", "site \"the Djinguereber mosque\" has no lat and lon"},
        // Site texts that end alike.
        {"sites.toml", "nothing = \"Nothing here.\"", "nothing = \"He nods to you.\"",
         "the text for nothing there of site kind \"mosque\" ends with \"to you\", as the lead of site kind \"mosque\""},
        // A tip that names another city's site.
        {"cities/cobalt.toml", "\"An agent is mining a blue ore.\"", "\"An agent hides in the salt mosque.\"",
         "names \"the salt mosque\", a site of \"brisk\""},
        {"cities/cobalt.toml", "\"An agent is mining a blue ore.\"", "\"An agent is digging for salt.\"",
         "tip \"An agent is digging for salt.\" is also the tip at"},
        {"cities/amber.toml", "\"DJINGUEREBER\"", "\"DJINGAREYBER\"", "spells \"djingareyber\" as the site"},
        {"cities/cobalt.toml", "\"BLUE TOWER\"", "\"OLD TOWER\"", "landmark \"OLD TOWER\" is also a landmark of \"amber\""},
        {"cities/cobalt.toml", "\"An agent is mining a blue ore.\"", "\"An agent waits by the Salt Chapel.\"",
         "names \"SALT CHAPEL\", a landmark of \"brisk\""},
        {"cities/cobalt.toml", "currency = \"shells\"", "currency = \"Crowns\"",
         "has the name of the currency of \"amber\""},
        {"cities/cobalt.toml", "routes = [\"brisk\", \"amber\"]", "routes = [\"brisk\"]",
         "route to \"cobalt\" has no flight back, and \"cobalt\" has room for one"},
        {"cities/cobalt.toml", "country = \"Eastland\"\n", "", "city \"cobalt\" has no country"},
    };
    for (const auto& c : cases) {
        ContentCopy w;
        unsigned line = w.replace(c.file, c.from, c.to);
        std::string all = joined(w.problems());
        EXPECT_NE(all.find(c.problem), std::string::npos) << c.problem << "\ngot:\n" << all;
        // A missing route back is reported at the route out, a missing
        // country at the top of the file; everything else at the text.
        bool at_the_text = std::string(c.problem).find("route to") == std::string::npos &&
                           std::string(c.problem).find("no country") == std::string::npos;
        if (at_the_text) {
            EXPECT_NE(all.find((w.root() / c.file).string() + ":" + std::to_string(line) + ": "), std::string::npos)
                << c.file << ":" << line << "\ngot:\n" << all;
        }
    }
}

TEST(WorldContent, NicknamesCountAndAWordNamesEveryCityItPointsTo) {
    ContentCopy w;
    w.replace("cities/amber.toml", "other_names = [\"the Gem of the North\"]",
              "other_names = [\"the Gem of the North\", \"Ambra\"]");
    w.replace("cities/amber.toml", "\"OLD TOWER\"", "\"AMBRASTON GATE\"");
    // Two cities of one country: its name points to both.
    w.replace("cities/cobalt.toml", "country = \"Eastland\"", "country = \"Southland\"");
    w.replace("cities/amber.toml", "\"OLD BRIDGE\"", "\"SOUTHLANDERS\"");
    // "Port" is common to many names: PORTLY points nowhere.
    w.replace("cities/brisk.toml", "\"SALT GARDENS\"", "\"PORTLY GARDENS\"");
    std::string all = joined(w.problems());
    EXPECT_NE(all.find("landmark \"AMBRASTON GATE\" shows \"Ambra\", another name of its city"), std::string::npos)
        << all;
    EXPECT_NE(all.find("landmark \"SOUTHLANDERS\" shows \"Southland\", which points to another city: \"Brisk\" or "
                       "\"Cobalt\""),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("PORTLY"), std::string::npos) << all;
}

TEST(WorldContent, ALandmarkNearerToAnotherCityIsReported) {
    ContentCopy w;
    // Cobalt moves 11 km north of Port Amber; Amber's tower stands 2 km from it.
    w.replace("cities/cobalt.toml", "lat = 59.0\nlon = 14.0", "lat = 60.1\nlon = 10.0");
    unsigned line = w.replace("cities/amber.toml", "{ name = \"OLD TOWER\", lat = 60.020, lon = 10.020 }",
                              "{ name = \"OLD TOWER\", lat = 60.080, lon = 10.000 }");
    std::string all = joined(w.problems());
    EXPECT_NE(all.find("amber.toml:" + std::to_string(line) + ": landmark \"OLD TOWER\" stands nearer to \"Cobalt\""),
              std::string::npos)
        << all;
}

TEST(WorldContent, ACityWithoutItsPlaceIsReported) {
    ContentCopy w;
    w.replace("cities/cobalt.toml", "lat = 59.0\nlon = 14.0\n", "");
    EXPECT_NE(joined(w.problems()).find("city \"cobalt\" has no lat and lon"), std::string::npos);
}

TEST(WorldContent, EveryCityIsReachableBothWays) {
    ContentCopy w;
    // Nobody flies to Cobalt any more, though Cobalt still flies out.
    w.replace("cities/amber.toml", "routes = [\"brisk\", \"cobalt\"]", "routes = [\"brisk\"]");
    w.replace("cities/brisk.toml", "routes = [\"amber\", \"cobalt\"]", "routes = [\"amber\"]");
    std::string all = joined(w.problems());
    EXPECT_NE(all.find("no flights lead from \"amber\" to \"cobalt\""), std::string::npos) << all;
    EXPECT_EQ(all.find("no flights lead from \"cobalt\" to \"amber\""), std::string::npos) << all;
}

}  // namespace
