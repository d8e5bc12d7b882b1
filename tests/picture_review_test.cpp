// hideout-pic's review of a game folder: the picture checks the build runs
// and the contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "tools/picture_tool/picture_review.h"
#include "tools/picture_tool/picture_tool.h"
#include "test_support.h"

namespace {

using picture_tool::Bytes;
using testing_support::ScratchFolder;

Bytes assemble(const std::string& text) { return picture_tool::assemble(text, "test.pic", "."); }

// The seed of city c in the small case data of the test support.
std::pair<int, int> seed(unsigned c) { return {20 + 25 * static_cast<int>(c), 40 + 8 * static_cast<int>(c)}; }

// A game folder with the small case data (ten cities using site codes 0 to
// 4) and pictures that pass; `ring` draws the outline round city c's seed.
struct CheckedFolder {
    ScratchFolder folder;
    Bytes g0 = testing_support::make_case_data_file();

    static std::string ring(unsigned c, int half = 4) {
        auto [x, y] = seed(c);
        return "move " + std::to_string(x - half) + " " + std::to_string(y - half) + "\nbox " +
               std::to_string(x + half) + " " + std::to_string(y + half) + "\n";
    }
    static std::string map(const std::map<unsigned, std::string>& replaced = {}) {
        std::string text = "pattern 0\npaintwindow\ncolour black\n";
        for (unsigned c = 0; c < 10; ++c) text += replaced.count(c) ? replaced.at(c) : ring(c);
        return text + "end\n";
    }

    CheckedFolder() {
        folder.write("g0", g0);
        folder.write("t0", assemble("pattern 80\npaintwindow\nend"));
        folder.write("t1", assemble("textpos 8 8\nxchar '*'\ndelay 4\nxchar '*'\nend"));
        folder.write("mp", assemble("colour white\nmove 0 0\nbox 279 159\nend"));
        folder.write("jj", assemble(map()));
        std::map<int, Bytes> sites;
        for (int code = 0; code < 5; ++code) sites[code] = assemble("move 10 10\ncircle " + std::to_string(5 + code) + "\nend");
        folder.write("ra", picture_tool::build_ra(sites));
    }
    std::vector<std::string> faults() const { return picture_tool::check_game_pictures(folder.path()); }
};

bool mentions(const std::vector<std::string>& faults, const std::string& a, const std::string& b = "") {
    return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
        return f.find(a) != std::string::npos && f.find(b) != std::string::npos;
    });
}

std::string joined(const std::vector<std::string>& faults) {
    std::string out;
    for (const auto& f : faults) out += f + "\n";
    return out;
}

TEST(PictureCheck, AcceptsAFolderWhosePicturesKeepTheRules) {
    CheckedFolder f;
    EXPECT_TRUE(f.faults().empty()) << joined(f.faults());
}

TEST(PictureCheck, FindsMarkersThatLeakAreTooSmallOrShareARegion) {
    CheckedFolder f;
    // City 3's ring has a one-pixel gap, city 5's holds only 3 by 3 pixels.
    auto [x3, y3] = seed(3);
    std::string broken = CheckedFolder::ring(3) + "colour white\nmove " + std::to_string(x3 + 4) + " " +
                         std::to_string(y3) + "\nline " + std::to_string(x3 + 4) + " " + std::to_string(y3) +
                         "\ncolour black\n";
    f.folder.write("jj", assemble(CheckedFolder::map({{3, broken}, {5, CheckedFolder::ring(5, 2)}})));
    auto faults = f.faults();
    EXPECT_TRUE(mentions(faults, "colour adapter: city 3 ", "leaks")) << joined(faults);
    EXPECT_TRUE(mentions(faults, "Hercules card: city 3 ", "leaks")) << joined(faults);
    EXPECT_TRUE(mentions(faults, "city 5 ", "paints 9 pixels, fewer than 30")) << joined(faults);
    EXPECT_FALSE(mentions(faults, "city 4 ")) << joined(faults);

    // City 9's ring drawn over the map's right edge.
    CheckedFolder edge;
    edge.g0[0x1A7 + 9 * 4 + 1] = 275 - 256;
    edge.g0[0x1A7 + 9 * 4 + 2] = 1;
    edge.folder.write("g0", edge.g0);
    edge.folder.write("jj", assemble(CheckedFolder::map({{9, "move 271 108\nbox 279 116\n"}})));
    faults = edge.faults();
    EXPECT_TRUE(mentions(faults, "colour adapter: city 9 ", "reaches the map's edge")) << joined(faults);
    EXPECT_FALSE(mentions(faults, "city 9 ", "leaks")) << joined(faults);

    // City 1's seed moved into city 0's ring.
    CheckedFolder shared;
    shared.g0[0x1A7 + 4 + 1] = 22;
    shared.g0[0x1A7 + 4 + 3] = 42;
    shared.folder.write("g0", shared.g0);
    faults = shared.faults();
    EXPECT_TRUE(mentions(faults, "city 1 and city 0 paint the same region")) << joined(faults);
}

TEST(PictureCheck, FindsPicturesOverTheirLimitsOrWithoutAnEnd) {
    CheckedFolder f;
    f.folder.write("t1", Bytes(501, 0x20));
    f.folder.write("mp", assemble("move 0 0"));
    std::map<int, Bytes> sites;
    for (int code : {0, 1, 2, 3}) sites[code] = assemble("colour 3\nend");
    f.folder.write("ra", picture_tool::build_ra(sites));
    auto faults = f.faults();
    EXPECT_TRUE(mentions(faults, "t1: 501 bytes, more than the 500")) << joined(faults);
    EXPECT_TRUE(mentions(faults, "mp: the picture has no end instruction")) << joined(faults);
    EXPECT_TRUE(mentions(faults, "ra: no picture for site code 4")) << joined(faults);
    EXPECT_FALSE(mentions(faults, "site code 3")) << joined(faults);
    EXPECT_FALSE(mentions(faults, "city")) << joined(faults);
}

TEST(PictureCheck, FindsDrawingPastThePicturesEdges) {
    CheckedFolder f;
    std::map<int, Bytes> sites;
    for (int code = 0; code < 5; ++code) sites[code] = assemble("move 10 10\ncircle 5\nend");
    // A fill seeded right of the picture, a word whose last letter runs past
    // x 279, a stamp that reaches past it; and their neighbours just inside.
    sites[1] = assemble("fill 281 42\nfill 279 159\nend");
    sites[2] = assemble("textpos 250 10\ntext \"SIGN\"\ntextpos 272 20\nchar 'A'\nend");
    sites[3] = assemble("stamp 266 10\nstamp 265 30\nend");
    f.folder.write("ra", picture_tool::build_ra(sites));
    auto faults = f.faults();
    EXPECT_TRUE(mentions(faults, "ra picture 1: a fill at 281,42 is seeded outside the picture")) << joined(faults);
    EXPECT_TRUE(mentions(faults, "ra picture 2: a character at 274,10 runs past the right edge")) << joined(faults);
    EXPECT_TRUE(mentions(faults, "ra picture 3: a brush stamp at 266,10 runs past the right edge")) << joined(faults);
    EXPECT_EQ(faults.size(), 3u) << joined(faults);
}

TEST(PictureCheck, TheBuiltGameFolderPasses) {
    auto faults = picture_tool::check_game_pictures(testing_support::binary_dir() + "/game");
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(AnimationStages, CutTheProgramBeforeEachDelay) {
    Bytes program = assemble("colour 3\ndelay 4\nmove 1 2\nblock 1 0 0 0\ndata 0xD0\ndelay 1\nend");
    auto stages = picture_tool::animation_stages(program);
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_EQ(stages[0], (Bytes{0x23, 0x00}));
    // The block's data byte 0xD0 is not taken for a delay.
    EXPECT_EQ(stages[1], (Bytes{0x23, 0xD0, 4, 0x80, 1, 2, 0xF0, 1, 0, 0, 0, 0xD0, 0x00}));
    EXPECT_EQ(stages[2], program);
}

TEST(ContactSheet, ShowsEveryPictureOnATileOfItsOwn) {
    CheckedFolder f;
    auto png = f.folder.path() / "sheet.png";
    picture_tool::SheetOptions options;
    std::string error;
    ASSERT_TRUE(picture_tool::write_contact_sheet(f.folder.path(), png, options, error)) << error;
    Bytes file = f.folder.read("sheet.png");
    ASSERT_GE(file.size(), 24u);
    auto big_endian = [&](size_t at) { return file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]; };
    // t0, one stage of t1, the map bare and with each kind of marker, the
    // overlay twice and five site pictures: twelve tiles, three rows of four.
    EXPECT_EQ(big_endian(16), 8 + 4 * (320 + 8));
    EXPECT_EQ(big_endian(20), 8 + 3 * (200 + 8));

    options.overlay = true;
    options.columns = 5;
    ASSERT_TRUE(picture_tool::write_contact_sheet(f.folder.path(), png, options, error)) << error;
    file = f.folder.read("sheet.png");
    EXPECT_EQ(big_endian(20), 8 + 4 * (200 + 8));  // five more tiles

    // Scaled 3 times; the Hercules card's tiles keep the 640 by 200 pixels
    // of its screen that the game uses.
    options.overlay = false;
    options.columns = 4;
    options.scale = 3;
    ASSERT_TRUE(picture_tool::write_contact_sheet(f.folder.path(), png, options, error)) << error;
    file = f.folder.read("sheet.png");
    EXPECT_EQ(big_endian(16), 8 + 4 * (3 * 320 + 8));
    EXPECT_EQ(big_endian(20), 8 + 3 * (3 * 200 + 8));
    options.machine = pc::MachineKind::hercules;
    options.scale = 2;
    ASSERT_TRUE(picture_tool::write_contact_sheet(f.folder.path(), png, options, error)) << error;
    file = f.folder.read("sheet.png");
    EXPECT_EQ(big_endian(16), 8 + 4 * (2 * 640 + 8));
    EXPECT_EQ(big_endian(20), 8 + 3 * (2 * 200 + 8));

    std::filesystem::remove(f.folder.path() / "ra");
    EXPECT_FALSE(picture_tool::write_contact_sheet(f.folder.path(), png, options, error));
    EXPECT_NE(error.find("ra: cannot read the file"), std::string::npos) << error;
}

}  // namespace
