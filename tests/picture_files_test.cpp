// Site pictures from "ra" with the one-picture cache, map markers, and the
// save and restore of the picture area.
#include <gtest/gtest.h>

#include "graphics/display_geometry.h"
#include "graphics/picture_files.h"
#include "picture_support.h"
#include "test_support.h"

namespace {

using namespace picture_support;
using testing_support::TestMachine;

void put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An "ra" holding the given pictures in order, with an index of one more
// entry than pictures.
Bytes ra_file(const std::vector<Bytes>& pictures) {
    Bytes file;
    uint32_t at = static_cast<uint32_t>(4 * (pictures.size() + 1));
    for (size_t n = 0; n <= pictures.size(); ++n) {
        put32(file, 4 * n, at);
        if (n < pictures.size()) at += static_cast<uint32_t>(pictures[n].size());
    }
    for (const auto& p : pictures) file.insert(file.end(), p.begin(), p.end());
    return file;
}

// Picture n draws a white horizontal line of n + 1 pixels on row 10.
Bytes numbered_picture(int n) { return {0x23, 0x80, 0, 10, 0xA0, static_cast<uint8_t>(n), 10, 0x00}; }

void enter_graphics(Machine& m) {
    graphics::select_adapter(m, false);
    graphics::enter_graphics_mode(m);
}

TEST(SitePictures, TheCacheReadsRaOncePerPicture) {
    TestMachine t;
    std::vector<Bytes> pictures;
    for (int n = 0; n < 8; ++n) pictures.push_back(numbered_picture(n));
    t.folder.write("ra", ra_file(pictures));
    Machine& m = t.m();
    enter_graphics(m);
    EXPECT_EQ(m.pictures.cached_site_picture, 0xFF);
    auto& dos = m.pc.files();
    graphics::draw_site_picture(m, 5);
    EXPECT_EQ(dos.opens(), 1u);
    EXPECT_EQ(pixels_of(m, 3).size(), 6u);
    graphics::draw_site_picture(m, 5);
    EXPECT_EQ(dos.opens(), 1u);
    graphics::draw_site_picture(m, 0);
    EXPECT_EQ(dos.opens(), 2u);
    EXPECT_EQ(m.pictures.cached_site_picture, 0);
    EXPECT_EQ(dos.open_count(), 0u);
}

TEST(SitePictures, ThePictureRunsToTheNextIndexEntry) {
    TestMachine t;
    Bytes file(0x300, 0xEE);
    put32(file, 4 * 7, 0x200);
    put32(file, 4 * 8, 0x250);
    for (int i = 0; i < 0x50; ++i) file[0x200 + i] = static_cast<uint8_t>(i);
    t.folder.write("ra", file);
    graphics::load_site_picture(t.m(), 7);
    const auto& p = t.m().pictures;
    ASSERT_EQ(p.site_picture_length, 0x50);
    for (int i = 0; i < 0x50; ++i) EXPECT_EQ(p.picture_buffer[i], i);
}

TEST(SitePictures, PicturesThatCannotBeReadWholeDrawNothing) {
    struct Case {
        const char* what;
        Bytes file;
        uint8_t n;
    };
    Bytes good = ra_file({numbered_picture(30), numbered_picture(40)});
    Bytes past_end = good;
    put32(past_end, 4, 0x1000);
    put32(past_end, 8, 0x1008);
    Bytes too_long = good;
    put32(too_long, 8, 20 + 4097);
    too_long.resize(20 + 4097, 0x23);
    Bytes empty = good;
    put32(empty, 8, 20);
    put32(empty, 4, 20);
    Bytes short_data = good;
    short_data.resize(short_data.size() - 3);
    const Case cases[] = {
        {"no ra", {}, 0},
        {"an index shorter than 8 bytes", {12, 0, 0, 0, 20}, 0},
        {"an entry past the file", past_end, 1},
        {"a length over 4096", too_long, 1},
        {"a length of 0", empty, 1},
        {"a short read", short_data, 1},
        {"picture 64", good, 64},
        {"picture 200", good, 200},
    };
    for (const auto& c : cases) {
        TestMachine t;
        if (!c.file.empty()) t.folder.write("ra", c.file);
        Machine& m = t.m();
        enter_graphics(m);
        // The buffer held an earlier picture; it is not drawn instead.
        m.pictures.picture_buffer[0] = 0x23;
        m.pictures.picture_buffer[1] = 0xA0;
        graphics::draw_site_picture(m, c.n);
        EXPECT_EQ(m.pictures.site_picture_length, 0) << c.what;
        EXPECT_EQ(pixels_of(m, 3).size(), 0u) << c.what;
        EXPECT_EQ(m.pictures.cached_site_picture, c.n) << c.what;
        EXPECT_EQ(m.pc.files().open_count(), 0u) << c.what;
    }
    // The good file draws both pictures.
    TestMachine t;
    t.folder.write("ra", good);
    enter_graphics(t.m());
    graphics::draw_site_picture(t.m(), 1);
    EXPECT_EQ(pixels_of(t.m(), 3).size(), 41u);
}

// Case data whose marker table holds the given records.
void set_markers(Machine& m, const Bytes& records) {
    std::copy(records.begin(), records.end(), m.case_data.bytes.begin() + rules::CaseData::marker_table_offset);
}

TEST(MapMarkers, FillTheWhiteRegionsOfTheirSeedPoints) {
    auto m = graphics_machine();
    paint_white(*m);
    // Three boxes: left, middle and right (the right one past x 255).
    draw(*m, {0x21, 0x80, 10, 10, 0x90, 50, 50, 0x80, 100, 10, 0x90, 140, 50, 0x81, 4, 60, 0x91, 20, 100, 0x00});
    // City 0: one part (count 0) in the left box; city 1: two parts, in the
    // middle box and at (272, 80) in the right box.
    set_markers(*m, {0, 30, 0, 30, 1, 120, 0, 30, 0x10, 0x01, 0x50});
    EXPECT_EQ(m->case_data.marker_record(1), rules::CaseData::marker_table_offset + 4);
    graphics::draw_map_marker(*m, 80, 1);
    EXPECT_EQ(pixel(*m, 30, 30), 3u);
    EXPECT_EQ(pixel(*m, 120, 30), 0u);
    EXPECT_EQ(pixel(*m, 265, 62), 0u);
    EXPECT_EQ(pixel(*m, 140, 100), 3u);
    graphics::draw_map_marker(*m, 80, 0);
    EXPECT_EQ(pixel(*m, 30, 30), 0u);
    EXPECT_EQ(pixel(*m, 11, 11), 0u);
    EXPECT_EQ(pixel(*m, 10, 10), 1u);
    EXPECT_EQ(m->pictures.marker_program, (std::array<uint8_t, 6>{0x60, 80, 0xE0, 30, 30, 0x00}));
}

TEST(MapMarkers, EveryPartIsAFillWhateverItsSecondByte) {
    auto m = graphics_machine();
    paint_white(*m);
    set_markers(*m, {0, 40, 0xF0, 50});  // bit 4 set, bits 5 to 7 set: still a fill at (40, 50)
    graphics::draw_map_marker(*m, 80, 0);
    EXPECT_EQ(m->pictures.marker_program[2], 0xE0);
    EXPECT_EQ(pixels_of(*m, 3).size(), 0u);
}

TEST(PictureAreaSave, RestoresThePictureAreaAndLeavesTheTextWindow) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::hercules}) {
        auto m = graphics_machine(kind);
        // Restoring before any save puts back an empty area.
        draw(*m, {0x60, 0, 0xF3, 0x00});
        graphics::restore_picture_area(*m);
        EXPECT_EQ(pixels_of(*m, 0).size(), 280u * 160u);

        draw(*m, {0x21, 0x80, 0, 0, 0xB0, 100, 0x60, 4, 0xE0, 10, 10, 0x00});
        uint8_t* video = m->pc.video(m->geometry.video_segment);
        uint16_t margin = m->geometry.row_address(20);
        video[margin] = 0x81;  // the margins are copied too
        std::vector<uint8_t> before(video, video + m->geometry.clear_bytes);
        graphics::save_picture_area(*m);
        draw(*m, {0x60, 80, 0xF3, 0x00});
        video[margin] = 0;
        uint16_t text_row = m->geometry.row_address(170);
        video[text_row + 12] = 0x5A;
        graphics::restore_picture_area(*m);
        std::vector<uint8_t> after(video, video + m->geometry.clear_bytes);
        EXPECT_EQ(after[text_row + 12], 0x5A);
        after[text_row + 12] = before[text_row + 12];
        EXPECT_EQ(after, before);
    }
}

}  // namespace
