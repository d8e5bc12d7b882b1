// hideout-pic: the assembly language, its disassembly, the "ra" builder and
// rendering.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <random>

#include "graphics/display_geometry.h"
#include "graphics/picture.h"
#include "graphics/picture_files.h"
#include "picture_support.h"
#include "tools/picture_tool/picture_tool.h"
#include "test_support.h"

namespace {

using picture_support::Bytes;
using testing_support::ScratchFolder;

// The name given here is what the expected messages below begin with.
Bytes assemble(const std::string& text) { return picture_tool::assemble(text, "test.pic", "."); }

TEST(PictureAssembly, InstructionsAssembleToTheirBytes) {
    // Values that fit the low half of the first byte go there, such as a colour or brush. For
    // positions that half holds x's high bit: 300 is 256 + 44, so textpos gives 0x11, 44. A delay
    // of 256 is stored as 0, and strings become one two-byte instruction per character.
    const std::pair<const char*, Bytes> cases[] = {
        {"end", {0x00}},
        {"stop", {0x01}},
        {"STOP 15", {0x0F}},
        {"textpos 300 7", {0x11, 44, 7}},
        {"colour 3\ncolor 1\ncolour magenta", {0x23, 0x21, 0x22}},
        {"xchar 'C'", {0x30, 0x43}},
        {"brush 12", {0x4C}},
        {"char 0x41 ; a comment", {0x50, 0x41}},
        {"pattern 107", {0x60, 107}},
        {"skip 0 0", {0x70, 0, 0}},
        {"move 272, 32", {0x81, 0x10, 0x20}},
        {"box 16 32", {0x90, 0x10, 0x20}},
        {"line 511 255", {0xA1, 0xFF, 0xFF}},
        {"circle 10", {0xB0, 10}},
        {"stamp 20 10", {0xC0, 20, 10}},
        {"delay 1\ndelay 256", {0xD0, 1, 0xD0, 0}},
        {"fill 12 100", {0xE0, 12, 100}},
        {"block 4 2 11 10\ndata 0xFF 0x12\ndata 0x34\n  data 0x56", {0xF0, 4, 2, 11, 10, 0xFF, 0x12, 0x34, 0x56}},
        {"resetwindow\npaintwindow", {0xF1, 0xF3}},
        {"window 10 5 50 20", {0xF2, 10, 5, 50, 20}},
        {"text \"A;\\\"\\x01\"", {0x50, 'A', 0x50, ';', 0x50, '"', 0x50, 0x01}},
        {"xtext \"Hi\"", {0x30, 'H', 0x30, 'i'}},
        {"lines 0 0  10 3  300 4", {0x80, 0, 0, 0xA0, 10, 3, 0xA1, 44, 4}},
        {"bytes 0x27 255 '\\''", {0x27, 0xFF, '\''}},
        {"\n   ; only a comment\n\n", {}},
    };
    for (const auto& [source, bytes] : cases) EXPECT_EQ(assemble(source), bytes) << source;
}

TEST(PictureAssembly, ErrorsNameTheFileAndLine) {
    // Some limits depend on an earlier operand: after right column 5, the left one may be 0 to 5.
    // A block short of data is reported at the block's own line, even when the shortage shows up
    // later, but surplus data at the data line itself.
    const std::pair<const char*, const char*> cases[] = {
        {"end\nmove 512 0", "test.pic:2: x must be 0 to 511, not 512"},
        {"line 0 256", "test.pic:1: y must be 0 to 255, not 256"},
        {"pattern 108", "test.pic:1: the pattern must be 0 to 107, not 108"},
        {"colour 4", "test.pic:1: the colour must be 0 to 3, not 4"},
        {"colour pink", "test.pic:1: unknown colour pink"},
        {"char 128", "test.pic:1: the glyph must be 0 to 127, not 128"},
        {"window 40 0 0 0", "test.pic:1: the right column must be 0 to 39, not 40"},
        {"window 5 6 0 0", "test.pic:1: the left column must be 0 to 5, not 6"},
        {"window 6 5 10 11", "test.pic:1: the top row must be 0 to 10, not 11"},
        {"block 36 0 0 0", "test.pic:1: the end cell must be 1 to 35, not 36"},
        {"block 2 0 160 0", "test.pic:1: the last row must be 0 to 159, not 160"},
        {"block 2 0 1 0\ndata 1 2 3\nend", "test.pic:1: the block needs 1 more data bytes"},
        {"block 2 0 0 0\ndata 1 2 3", "test.pic:2: more data than the block takes"},
        {"block 2 0 0 0", "test.pic:1: the block needs 2 more data bytes"},
        {"data 1", "test.pic:1: data without a block that needs it"},
        {"delay 0", "test.pic:1: the delay must be 1 to 256, not 0"},
        {"frobnicate 1", "test.pic:1: unknown instruction frobnicate"},
        {"move 1", "test.pic:1: missing y"},
        {"move 1 2 3", "test.pic:1: too many operands for move"},
        {"move -1 2", "test.pic:1: numbers cannot be negative"},
        {"move 0x 2", "test.pic:1: not a number: 0x"},
        {"text \"abc", "test.pic:1: the string has no closing quote"},
        {"text \"\\q\"", "test.pic:1: unknown escape \\q"},
        {"text \"\xC3\xA9\"", "test.pic:1: characters must be 0 to 127"},
        {"lines 1 2 3", "test.pic:1: lines takes two or more points"},
        {"include \"nowhere.pic\"", "test.pic:1: cannot read the included file"},
        {"10 20", "test.pic:1: a line starts with an instruction"},
    };
    for (const auto& [source, message] : cases) {
        try {
            assemble(source);
            // Reached when assemble() returned normally. ADD_FAILURE records the failure and goes
            // on, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << source;
        } catch (const picture_tool::AssemblyError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what() << " / " << message;
        }
    }
}

TEST(PictureAssembly, IncludesAreFoundBesideTheIncludingFile) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder.path() / "parts");
    // ray.pic is named without a folder and lies in parts, so it is found only if the search
    // starts from sun.pic's folder and not from main.pic's.
    folder.write("parts/sun.pic", std::string("move 20 20\ncircle 8\ninclude \"ray.pic\"\n"));
    folder.write("parts/ray.pic", std::string("line 40 20\n"));
    folder.write("main.pic", std::string("colour 3\ninclude \"parts/sun.pic\"\nend\n"));
    EXPECT_EQ(picture_tool::assemble_file(folder.path() / "main.pic"),
              (Bytes{0x23, 0x80, 20, 20, 0xB0, 8, 0xA0, 40, 20, 0x00}));
    folder.write("parts/ray.pic", std::string("\nline 40\n"));
    try {
        picture_tool::assemble_file(folder.path() / "main.pic");
        ADD_FAILURE();
    } catch (const picture_tool::AssemblyError& e) {
        EXPECT_NE(std::string(e.what()).find("ray.pic:2: missing y"), std::string::npos) << e.what();
    }
    // A file that includes itself has to end in an AssemblyError instead of recursing until the
    // stack runs out.
    folder.write("loop.pic", std::string("include \"loop.pic\"\n"));
    EXPECT_THROW(picture_tool::assemble_file(folder.path() / "loop.pic"), picture_tool::AssemblyError);
}

TEST(PictureDisassembly, ReadsAsAssembly) {
    // Some bytes have no instruction that would assemble back to them. 0x27 acts as colour 3, but
    // "colour 3" assembles to 0x23, and pattern 200 is above the limit of 107, so both must appear
    // as raw bytes. Character 3 cannot be printed plainly and so stays out of the string "Hi".
    Bytes program = {0x60, 0, 0xF3, 0x21, 0x81, 0x10, 0x20, 0x10, 50, 10, 0x50, 'H', 0x50, 'i', 0x50, 3, 0x30, 'X',
                     0xF0, 2, 0, 0, 0, 0xAB, 0xCD, 0xD0, 0, 0x27, 0x60, 200, 0x05, 0x00};
    std::string text = picture_tool::disassemble(program);
    for (const char* expected : {"pattern 0", "paintwindow", "colour 1", "move 272 32", "textpos 50 10",
                                 "text \"Hi\"", "char 3", "xtext \"X\"", "block 2 0 0 0", "data 0xAB 0xCD",
                                 "delay 256", "bytes 0x27", "colour 3", "bytes 0x60 0xC8", "stop 5",
                                 "end"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The substring checks above ignore order and extra text; this one proves that nothing was
    // lost, added or moved.
    EXPECT_EQ(assemble(text), program);
}

TEST(PictureDisassembly, AnyBytesComeBackExactly) {
    // The fixed seed repeats the same 2000 programs on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 79, so empty programs and ones cut off inside an instruction occur
        // too. In odd rounds every third byte becomes an opcode with low half 0 or 1, a spacing
        // that suits instructions with two operand bytes, such as move.
        Bytes program(rng() % 80);
        for (auto& b : program) b = static_cast<uint8_t>(rng());
        // Bias towards real instructions now and then.
        if (round % 2)
            for (size_t i = 0; i < program.size(); i += 3) program[i] = static_cast<uint8_t>((rng() % 16) << 4 | (rng() % 2));
        std::string text = picture_tool::disassemble(program);
        ASSERT_EQ(assemble(text), program) << text;
    }
}

TEST(PictureChecks, AStoredPictureNeedsAnEndInstruction) {
    // Any first byte from 0x00 to 0x0F ends a picture, so 0x03 counts. The block here takes one
    // data byte: with two zeros after its operands the second is the end, with one zero there is
    // none. A program that stops inside its operands has no end either.
    const std::pair<Bytes, bool> cases[] = {
        {{0x00}, true},
        {{0x80, 0, 0, 0x03}, true},
        {{0xF0, 1, 0, 0, 0, 0x00, 0x00}, true},  // a zero data byte is no end
        {{0xF0, 1, 0, 0, 0, 0x00}, false},
        {{0x80, 0, 0}, false},
        {{0x80, 0}, false},
        {{}, false},
    };
    for (const auto& [program, ok] : cases) EXPECT_EQ(!picture_tool::missing_end(program), ok) << program.size();
}

TEST(RaBuilder, IndexesThePicturesAndFillsGapsWithEmptyOnes) {
    Bytes two = {0x23, 0x80, 0, 10, 0xA0, 2, 10, 0x00};
    Bytes five = {0x23, 0x80, 0, 10, 0xA0, 5, 10, 0x00};
    Bytes ra = picture_tool::build_ra({{2, two}, {5, five}});
    // The highest picture is 5, so the table has six entries and a closing one, 28 bytes. Pictures
    // 0, 1, 3 and 4 are gaps of one end byte each, and the two real ones take 8 bytes each. Entry
    // 2 is therefore 28 + 2 = 30, and entry 3 is 30 + 8 = 38.
    ASSERT_EQ(ra.size(), 4u * 7 + 4 + 2 * 8);
    auto entry = [&](int n) { return ra[4 * n] | ra[4 * n + 1] << 8 | ra[4 * n + 2] << 16 | ra[4 * n + 3] << 24; };
    EXPECT_EQ(entry(0), 28);
    EXPECT_EQ(entry(2), 30);
    EXPECT_EQ(entry(3), 38);
    EXPECT_EQ(entry(5), 40);
    EXPECT_EQ(entry(6), 48);
    EXPECT_EQ(ra[28], 0x00);

    // The game reads it back picture by picture.
    testing_support::TestMachine t;
    t.folder.write("ra", ra);
    Machine& m = t.m();
    graphics::select_adapter(m, false);
    graphics::enter_graphics_mode(m);
    graphics::draw_site_picture(m, 5);
    // Picture five draws from x 0 to x 5 on row 10, both ends included, which makes 6 pixels;
    // picture two would leave 3.
    EXPECT_EQ(picture_support::pixels_of(m, 3).size(), 6u);
    graphics::draw_site_picture(m, 1);
    // Picture 1 is a gap, so its length is that of the single end byte.
    EXPECT_EQ(m.pictures.site_picture_length, 1);
}

TEST(RaBuilder, RefusesPicturesBeyondTheFormat) {
    Bytes end = {0x00};
    // 0x21 is a whole instruction without operands, and both programs close with an end byte, so
    // size alone decides: 4096 bytes pass and 4097 do not.
    Bytes too_long(4097, 0x21);
    too_long.back() = 0x00;
    Bytes just_fits(4096, 0x21);
    just_fits.back() = 0x00;
    EXPECT_THROW(picture_tool::build_ra({{64, end}}), picture_tool::AssemblyError);
    EXPECT_THROW(picture_tool::build_ra({{0, too_long}}), picture_tool::AssemblyError);
    // A picture without an end is refused whatever its size.
    EXPECT_THROW(picture_tool::build_ra({{0, Bytes{0x21}}}), picture_tool::AssemblyError);
    EXPECT_NO_THROW(picture_tool::build_ra({{0, just_fits}, {63, end}}));
}

std::string tool() { return testing_support::binary_dir() + "/hideout-pic"; }

// A screen of 8 by 6 pixels, each a colour of its own (red = x, green = y).
pc::Image numbered_screen(int width = 8, int height = 6) {
    pc::Image screen{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &screen.rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Steps of 10 give a 2 by 2 block a whole mean: columns 2 and 3 hold 20 and 30, mean
            // 25, which is the + 5 the icon test adds. The values fit a byte up to a width or
            // height of 26.
            p[0] = static_cast<uint8_t>(x * 10);
            p[1] = static_cast<uint8_t>(y * 10);
            p[2] = 7;
        }
    return screen;
}

// Bytes are widened to int so that a test can add to them and compare whole colours at once. There
// is no bounds check: x and y must lie inside the image.
std::array<int, 3> at(const pc::Image& image, int x, int y) {
    const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
}

TEST(PictureToolIcon, MagnifiesByWholeNumbersAndShrinksByWholeBlocks) {
    auto screen = numbered_screen();
    struct Case {
        int centre_x, centre_y, span, size;
        int left, top, magnify, shrink;  // the square cut and how it is scaled
    };
    // Left and top are the centre less half the cut, moved inside the 8 by 6 screen. Span 2 around
    // (4, 3) starts at (3, 2). Centre (9, 9) would start at (8, 8), so it is pulled back to (6,
    // 4), the last place where a 2 by 2 square fits.
    const Case cases[] = {
        {4, 3, 4, 4, 2, 1, 1, 1},   // one to one
        {4, 3, 2, 8, 3, 2, 4, 1},   // two pixels, each a block of 4 by 4
        {4, 3, 4, 6, 1, 0, 1, 1},   // 6 is no whole multiple of 4: more of the screen at 1:1
        {4, 3, 4, 2, 2, 1, 1, 2},   // four pixels averaged in blocks of 2 by 2
        {0, 0, 2, 4, 0, 0, 2, 1},   // a corner: the square moves inside the screen
        {9, 9, 2, 4, 6, 4, 2, 1},
    };
    for (const auto& c : cases) {
        auto icon = picture_tool::icon_from(screen, c.centre_x, c.centre_y, c.span, c.size);
        // Dimensions are asserted before any pixel is read, because at() indexes the image
        // unchecked.
        ASSERT_EQ(icon.width, c.size);
        ASSERT_EQ(icon.height, c.size);
        ASSERT_EQ(icon.rgb.size(), static_cast<size_t>(c.size) * c.size * 3);
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                // Maps an icon pixel back to the screen. At magnify 4, icon x 5 comes from 3 + 5 /
                // 4 = 4; at shrink 2, icon x 1 comes from 2 + 2 = 4, the left column of its block.
                int sx = c.left + x * c.shrink / c.magnify, sy = c.top + y * c.shrink / c.magnify;
                std::array<int, 3> want = at(screen, sx, sy);
                if (c.shrink > 1) want = {want[0] + 5, want[1] + 5, 7};  // the mean of the block
                EXPECT_EQ(at(icon, x, y), want) << "span " << c.span << " size " << c.size << " at " << x << "," << y;
            }
    }
}

TEST(PictureToolIcon, RefusesSizesItCannotMake) {
    auto screen = numbered_screen();
    // Zero has to be rejected explicitly, since an integer division by zero raises no C++
    // exception that could be caught here.
    EXPECT_THROW(picture_tool::icon_from(screen, 4, 3, 4, 0), picture_tool::AssemblyError);
    EXPECT_THROW(picture_tool::icon_from(screen, 4, 3, 0, 4), picture_tool::AssemblyError);
    EXPECT_THROW(picture_tool::icon_from(screen, 4, 3, 7, 7), picture_tool::AssemblyError);  // taller than the screen
    EXPECT_THROW(picture_tool::icon_from(screen, 4, 3, 7, 2), picture_tool::AssemblyError);  // 2 blocks of 4: 8 rows
}

TEST(PictureToolCommand, CutsIconsFromTheTitle) {
    ScratchFolder folder;
    auto out = (folder.path() / "icon.png").string();
    auto r = testing_support::run_process(tool() + " icon " + testing_support::binary_dir() +
                                          "/game/t0 " + out + " --size 48 --span 40 --centre 58 31 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    Bytes png = folder.read("icon.png");
    // A PNG starts with an 8-byte signature, then a 4-byte length and a 4-byte chunk type, so the
    // width is at 16 and the height at 20, both big-endian. The assert keeps the indexing below in
    // range.
    ASSERT_GT(png.size(), 24u);
    // The PNG header's width and height.
    EXPECT_EQ((Bytes{png[16], png[17], png[18], png[19], png[20], png[21], png[22], png[23]}),
              (Bytes{0, 0, 0, 48, 0, 0, 0, 48}));
    // Size 300 over span 300 means one to one, so the screen would need 300 rows.
    r = testing_support::run_process(tool() + " icon " + testing_support::binary_dir() + "/game/t0 " + out +
                                     " --size 300 --span 300 2>&1");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("too small"), std::string::npos) << r.output;
}


TEST(PictureToolCommand, RendersVideoMemoryAsTheGameDrawsIt) {
    ScratchFolder folder;
    // The box gives the fill in top.pic a closed edge from (10, 10) to (100, 100). The fill starts
    // inside it at (50, 50).
    folder.write("base.pic", std::string("colour 1\nmove 10 10\nbox 100 100\nend\n"));
    folder.write("top.pic", std::string("pattern 80\nfill 50 50\ncolour 2\nmove 0 0\nline 279 159\nend\n"));
    auto path = [&](const char* name) { return (folder.path() / name).string(); };
    const std::pair<const char*, size_t> machines[] = {{"cga", 16384}, {"pcjr", 16384}, {"hercules", 32768}};
    for (auto [machine, size] : machines) {
        auto r = testing_support::run_process(tool() + " render " + path("top.pic") + " --white --over " +
                                              path("base.pic") + " --machine " + machine + " --png " +
                                              path("out.png") + " --vram " + path("out.bin") + " 2>&1");
        ASSERT_EQ(r.status, 0) << r.output;
        Bytes vram = folder.read("out.bin");
        ASSERT_EQ(vram.size(), size);
        EXPECT_TRUE(folder.exists("out.png"));

        // Repeats the command's steps in the same order on one machine: white ground, base, then
        // top. Swapping them would change the result, as the fill has to meet the box already
        // drawn.
        auto m = picture_support::graphics_machine(*pc::parse_machine_kind(machine));
        picture_support::paint_white(*m);
        graphics::draw_picture(*m, picture_tool::assemble_file(path("base.pic")));
        graphics::draw_picture(*m, picture_tool::assemble_file(path("top.pic")));
        const uint8_t* video = m->pc.video(m->geometry.video_segment);
        // Compares all of the video memory, so a stray write outside the picture area fails as
        // well.
        EXPECT_EQ(vram, Bytes(video, video + size)) << machine;
        // Pattern 80 turns the inside of the box to 0, while (150, 50) lies outside and keeps the
        // white ground, so the fill did not leak. The diagonal line misses both points: it is near
        // y 28 at x 50 and near y 85 at x 150.
        EXPECT_EQ(picture_support::pixel(*m, 50, 50), 0u);
        EXPECT_EQ(picture_support::pixel(*m, 150, 50), 3u);
    }
}

TEST(PictureToolCommand, AssemblesChecksAndBuildsRa) {
    ScratchFolder folder;
    auto path = [&](const char* name) { return (folder.path() / name).string(); };
    folder.write("a.pic", std::string("move 1 1\nline 5 5\nend\n"));
    folder.write("open.pic", std::string("move 1 1\n"));
    folder.write("bad.pic", std::string("end\nmove 600 1\n"));
    auto run = [&](const std::string& args) { return testing_support::run_process(tool() + " " + args + " 2>&1"); };

    auto r = run("asm " + path("a.pic") + " " + path("a"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(folder.read("a"), (Bytes{0x80, 1, 1, 0xA0, 5, 5, 0x00}));
    r = run("asm " + path("bad.pic") + " " + path("bad"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("bad.pic:2: x must be 0 to 511, not 600"), std::string::npos) << r.output;
    r = run("asm " + path("open.pic") + " " + path("open") + " --require-end");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("no end instruction"), std::string::npos) << r.output;
    // a.pic assembles to 3 + 3 + 1 = 7 bytes, one over this limit. The output name is that of the
    // first run, and the steps below still need the 7 bytes written then.
    r = run("asm " + path("a.pic") + " " + path("a") + " --max-size 6");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("7 bytes"), std::string::npos) << r.output;

    r = run("dis " + path("a"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("line 5 5"), std::string::npos) << r.output;

    // Entries may come in any order, with or without an equals sign, and may name a source or an
    // assembled picture. Picture 1 comes from the command line, so list and arguments are merged.
    folder.write("list", std::string("; site pictures\n3 = a.pic\n0 a\n"));
    r = run("ra " + path("ra") + " --list " + path("list") + " 1=" + path("a"));
    EXPECT_EQ(r.status, 0) << r.output;
    Bytes ra = folder.read("ra");
    // Pictures 0 to 3 need four entries and a closing one, 20 bytes. Three pictures of 7 bytes and
    // one end byte for the gap at 2 bring the file to 42.
    EXPECT_EQ(ra.size(), 4u * 5 + 7 * 3 + 1);
    r = run("ra " + path("ra2") + " 70=" + path("a"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("0 to 63"), std::string::npos) << r.output;
    // No --require-end is given here: building an "ra" demands the end instruction by itself.
    r = run("ra " + path("ra2") + " 1=" + path("open.pic"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("picture 1: the picture has no end instruction"), std::string::npos) << r.output;
}

}  // namespace

namespace {

TEST(BuiltPictures, KeepTheLimitsTheGameReadsThemWith) {
    // Each file has its own size limit, and a program of exactly that size still passes.
    const std::pair<const char*, size_t> files[] = {{"t0", 4096}, {"t1", 500}, {"jj", 6000}, {"mp", 1536}};
    std::filesystem::path game = testing_support::binary_dir() + "/game";
    for (auto [name, limit] : files) {
        Bytes program = picture_tool::read_picture(game / name);
        EXPECT_FALSE(program.empty()) << name;
        EXPECT_LE(program.size(), limit) << name;
        EXPECT_FALSE(picture_tool::missing_end(program)) << name;
    }
    Bytes ra = picture_tool::read_picture(game / "ra");
    ASSERT_GE(ra.size(), 8u);
    // The first picture starts right after the table, so its offset is also the table's size. An
    // offset of 28 means 7 entries, and without the closing one that is 6 pictures.
    uint32_t first = ra[0] | ra[1] << 8 | ra[2] << 16 | ra[3] << 24;
    unsigned count = first / 4 - 1;
    EXPECT_LE(count, 64u);
    for (unsigned n = 0; n < count; ++n) {
        auto entry = [&](unsigned k) { return ra[4 * k] | ra[4 * k + 1] << 8 | ra[4 * k + 2] << 16 | ra[4 * k + 3] << 24; };
        // Asserted before the copy below, since an iterator beyond the end of ra would be
        // undefined behaviour.
        ASSERT_LE(entry(n + 1), ra.size());
        Bytes picture(ra.begin() + entry(n), ra.begin() + entry(n + 1));
        EXPECT_LE(picture.size(), 4096u);
        EXPECT_FALSE(picture_tool::missing_end(picture)) << "ra picture " << n;
    }
}

}  // namespace
