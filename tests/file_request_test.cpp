#include <gtest/gtest.h>

#include <filesystem>

#include "files/file_request.h"
#include "test_support.h"

namespace {

using testing_support::TestMachine;

TEST(FileRequest, AShortFileFillsOnlyTheStartOfItsTarget) {
    TestMachine t;
    t.folder.write("t1", std::vector<uint8_t>{1, 2, 3});
    std::array<uint8_t, 8> target;
    target.fill(0xEE);
    files::set_file_name(t.m(), "t1");
    t.m().file_request.file_buffer = target;
    t.m().file_request.file_count = 8;
    EXPECT_FALSE(files::file_open(t.m()));
    EXPECT_FALSE(files::file_read(t.m()));
    EXPECT_FALSE(files::file_close(t.m()));
    EXPECT_EQ(t.m().file_request.file_moved, 3);
    EXPECT_EQ(target, (std::array<uint8_t, 8>{1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(FileRequest, AMissingFileMovesNothingAndIsNeverCreated) {
    TestMachine t;
    std::array<uint8_t, 4> target{9, 9, 9, 9};
    t.m().file_request.file_handle = 1234;
    t.m().file_request.file_moved = 77;
    files::set_file_name(t.m(), "g2");
    t.m().file_request.file_buffer = target;
    t.m().file_request.file_count = 4;
    EXPECT_TRUE(files::file_open(t.m()));
    EXPECT_EQ(t.m().file_request.file_handle, 1234);  // a failed open leaves the handle
    EXPECT_TRUE(files::file_write(t.m()));
    EXPECT_TRUE(files::file_read(t.m()));
    EXPECT_TRUE(files::file_close(t.m()));
    EXPECT_EQ(t.m().file_request.file_moved, 77);
    EXPECT_EQ(target, (std::array<uint8_t, 4>{9, 9, 9, 9}));
    EXPECT_FALSE(t.folder.exists("g2"));
}

TEST(FileRequest, OnlyTheGamesOwnNamesReachTheDisk) {
    TestMachine t;
    auto outside = t.folder.path().parent_path() / "xx";
    std::filesystem::remove(outside);
    auto& dos = t.m().pc.files();
    for (const char* name : {"..", "/e", "xx", "g", "g0/", "G0", ".", "a/"}) {
        EXPECT_FALSE(dos.open(name)) << name;
        EXPECT_FALSE(dos.create_temporary(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    // A declared name that is a folder or a link is no data file.
    std::filesystem::create_directory(t.folder.path() / "hs");
    EXPECT_FALSE(dos.open("hs"));
    std::filesystem::create_symlink("/etc/passwd", t.folder.path() / "g1");
    EXPECT_FALSE(dos.open("g1"));
    EXPECT_EQ(dos.open_count(), 0u);
}

TEST(FileRequest, ARecordLoadSeeksToItsRecord) {
    TestMachine t;
    std::vector<uint8_t> xa(2048);
    for (size_t i = 0; i < xa.size(); ++i) xa[i] = static_cast<uint8_t>(i / 16);
    t.folder.write("xa", xa);
    std::array<uint8_t, 16> record{};
    files::load_record(t.m(), "xa", 16 * 127, record, 16);
    EXPECT_EQ(t.m().file_request.file_offset, 2032u);
    for (uint8_t b : record) EXPECT_EQ(b, 127);
    EXPECT_EQ(t.m().pc.files().open_count(), 0u);
}

TEST(FileRequest, AWholeFileLoadFillsOnlyTheCountItAsksFor) {
    TestMachine t;
    t.folder.write("t0", std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    std::array<uint8_t, 8> target;
    target.fill(0xEE);
    files::load_whole_file(t.m(), "t0", target, 3);
    EXPECT_EQ(t.m().file_request.file_moved, 3);
    EXPECT_EQ(target, (std::array<uint8_t, 8>{1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(t.m().pc.files().open_count(), 0u);
}

}  // namespace
