/*
 * Exercises the file layer against real folders on disk: storing through a temporary that is
 * renamed into place, refusing to replace certain files, sweeping up stale temporaries, keeping
 * unusable files, and splitting data from the player's files. Most tests go through store(), which
 * calls files::replace_file on a TestMachine, and then look at the folder itself for contents,
 * permissions and leftovers. The later fixture puts data and saves in separate folders. The last
 * test runs the built program under strace to see the order of its system calls. Several tests
 * change process-wide state, such as a size limit, and put it back before checking.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "game_script.h"
#include "files/file_request.h"
#include "test_support.h"

namespace {

using testing_support::TestMachine;
namespace fs = std::filesystem;

std::vector<uint8_t> bytes(size_t n, uint8_t value) { return std::vector<uint8_t>(n, value); }

// With keep_tail set, bytes of an existing file beyond the end of the new data survive; by default
// the new data is the whole file.
bool store(TestMachine& t, const char* name, const std::vector<uint8_t>& b, bool keep_tail = false) {
    return files::replace_file(t.m(), name, b, keep_tail);
}

// Every entry of the folder but the named ones: what a store left behind.
std::vector<std::string> others(const TestMachine& t, std::initializer_list<std::string> expected) {
    // An expected name that is absent is not reported here, so tests check the stored files
    // themselves as well.
    std::vector<std::string> left;
    for (const auto& name : t.folder.names())
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) left.push_back(name);
    return left;
}

TEST(DosFiles, AStoreNeverWritesThroughWhatLiesAtATemporaryName) {
    TestMachine t;
    // What an earlier version left or someone planted where it put its
    // temporaries: a hard link to a file outside, a link, a folder.
    auto outside = t.folder.path() / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "victim") << "keep me";
    // A hard link shares its contents with the victim, so opening this name for writing and
    // truncating it would change the file outside without any link to notice.
    fs::create_hard_link(outside / "victim", t.folder.path() / "1$");
    fs::create_symlink(outside / "victim", t.folder.path() / "2$");
    fs::create_directory(t.folder.path() / "3$");
    fs::create_directory(t.folder.path() / "h$");
    for (const char* name : {"g1", "g2", "g3", "hs"}) EXPECT_TRUE(store(t, name, bytes(484, 7))) << name;
    std::ifstream in(outside / "victim");
    std::string victim((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(victim, "keep me");
    EXPECT_EQ(t.folder.read("g1"), bytes(484, 7));
    EXPECT_EQ(t.folder.read("g3"), bytes(484, 7));
    // The planted entries must still be there untouched by cleanup as far as names go, and no new
    // temporary may remain beside them.
    EXPECT_EQ(others(t, {"g1", "g2", "g3", "hs", "1$", "2$", "3$", "h$", "outside"}), std::vector<std::string>{});
}

TEST(DosFiles, TemporariesAreUniqueAndThrownAwayUnlessCommitted) {
    TestMachine t;
    auto& dos = t.m().pc.files();
    auto a = dos.create_temporary("g1");
    // Both temporaries are for the same target and open at once, so the two entries counted below
    // prove that their names differ.
    auto b = dos.create_temporary("g1");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(t.folder.names().size(), 2u);
    std::vector<uint8_t> data{1, 2, 3};
    EXPECT_TRUE(dos.write(*a, data));
    // Closing without a commit discards the temporary: afterwards only g1, from the committed
    // handle, is in the folder.
    EXPECT_TRUE(dos.close(*b));
    EXPECT_TRUE(dos.commit(*a, "g1"));
    EXPECT_EQ(t.folder.names(), std::vector<std::string>{"g1"});
    EXPECT_EQ(t.folder.read("g1"), data);
    EXPECT_EQ(dos.open_count(), 0u);
    EXPECT_FALSE(dos.commit(*a, "g1"));  // the handle is gone
}

TEST(DosFiles, AFileMadeReadOnlyIsNotReplaced) {
    TestMachine t;
    for (const char* name : {"g1", "hs"}) {
        t.folder.write(name, bytes(484, 1));
        // The mode has no write bit for anyone. Renaming over a file needs write permission on the
        // folder and not on the file, so the store must look at the mode itself to refuse.
        fs::permissions(t.folder.path() / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_FALSE(store(t, name, bytes(484, 2))) << name;
        EXPECT_EQ(t.folder.read(name), bytes(484, 1)) << name;
        EXPECT_EQ(fs::status(t.folder.path() / name).permissions(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // Nor is a link or a folder at the name; a writable file keeps its mode.
    fs::create_symlink(t.folder.path() / "g1", t.folder.path() / "g2");
    fs::create_directory(t.folder.path() / "g3");
    EXPECT_FALSE(store(t, "g2", bytes(484, 2)));
    EXPECT_FALSE(store(t, "g3", bytes(484, 2)));
    // The link must still be a link: a plain rename would have replaced it with a regular file and
    // left its target alone.
    EXPECT_TRUE(fs::is_symlink(t.folder.path() / "g2"));
    t.folder.write("t0", bytes(4, 1));
    // Owner-only access must carry over to the replacement, which is a new file and would not
    // inherit the mode of the old one by itself.
    fs::permissions(t.folder.path() / "t0", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(store(t, "t0", bytes(4, 2)));
    EXPECT_EQ(fs::status(t.folder.path() / "t0").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(others(t, {"g1", "g2", "g3", "hs", "t0"}), std::vector<std::string>{});
}

TEST(DosFiles, AStoreThatFailsTellsWhichFileAndWhy) {
    TestMachine t;
    std::vector<std::string> told;
    t.m().pc.files().set_not_saved_listener(
        [&](std::string_view name, std::string_view reason) { told.push_back(std::string(name) + ": " + std::string(reason)); });
    t.folder.write("g1", bytes(484, 1));
    fs::permissions(t.folder.path() / "g1", fs::perms::owner_read);
    fs::create_symlink(t.folder.path() / "g1", t.folder.path() / "g2");
    fs::create_directory(t.folder.path() / "g3");
    // The first three are refused with a reason each. hs does not exist yet, so its store succeeds
    // and adds nothing to the list; its one message comes from the size limit below.
    for (const char* name : {"g1", "g2", "g3", "hs"}) store(t, name, bytes(484, 2));
    // A full disk, as a file-size limit stands for one.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again. At 100 bytes the 234-byte store
    // fails partway. Going past the limit also raises SIGXFSZ, whose default action ends the
    // process, so this depends on that signal not having its default action.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    store(t, "hs", bytes(234, 2));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // No folder to write in.
    t.m().pc.files().set_folders(t.folder.path(), t.folder.path() / "g1" / "saves", files::player_file_names());
    store(t, "g1", bytes(484, 2));
    // The order matters as well as the text, because the listener appends one entry per failure as
    // it happens.
    EXPECT_EQ(told, (std::vector<std::string>{"g1: read-only file", "g2: a link is in its place",
                                              "g3: a folder is in its place", "hs: file too large",
                                              "g1: the saves folder cannot be made"}));
    // After two refusals, first for the mode and then for the folder, the original 484 bytes are
    // still there.
    EXPECT_EQ(t.folder.read("g1"), bytes(484, 1));
}

TEST(DosFiles, AFileSizeLimitFailsTheStoreAndKeepsTheOldFile) {
    TestMachine t;
    t.folder.write("g1", bytes(484, 1));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Results are held in variables and checked after the old limit is back, since the limit
    // covers the whole process and would also hit test output written to a file.
    bool stored = store(t, "g1", bytes(484, 2));
    // 50 bytes fit under the limit of 100, which shows that the failure before comes from size and
    // that a failed store does not block the next one.
    bool stored_short = store(t, "g2", bytes(50, 2));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(stored);
    EXPECT_TRUE(stored_short);
    EXPECT_EQ(t.folder.read("g1"), bytes(484, 1));
    EXPECT_EQ(t.m().pc.files().last_error(), pc::DosFiles::error_write_fault);
    // The half-written temporary of the failed store must be gone too.
    EXPECT_EQ(others(t, {"g1", "g2"}), std::vector<std::string>{});
}

TEST(DosFiles, AStoreOverALongerTemporaryKeepsOnlyItsOwnBytes) {
    // An interrupted store left a long temporary under the old name and under
    // a name of today's kind; neither may lend its tail to the next store.
    TestMachine t;
    t.folder.write("1$", bytes(900, 0xEE));
    t.folder.write("g1", bytes(600, 0xAB));
    // The old g1 has 600 bytes and the new data 484, so the last 600 - 484 = 116 bytes must come
    // from the old g1 (0xAB) and none from the stale temporary (0xEE).
    EXPECT_TRUE(store(t, "g1", bytes(484, 2), true));
    auto stored = t.folder.read("g1");
    ASSERT_EQ(stored.size(), 600u);
    EXPECT_TRUE(std::all_of(stored.begin(), stored.begin() + 484, [](uint8_t b) { return b == 2; }));
    EXPECT_TRUE(std::all_of(stored.begin() + 484, stored.end(), [](uint8_t b) { return b == 0xAB; }));
    // g2 does not exist, so there is no tail to keep and the result is exactly the 484 bytes
    // given.
    EXPECT_TRUE(store(t, "g2", bytes(484, 3), true));
    EXPECT_EQ(t.folder.read("g2"), bytes(484, 3));
}

TEST(DosFiles, SettingTheFolderRemovesOnlyTheTemporariesACrashLeft) {
    TestMachine t;
    // The form swept is a dot, a known file name, a dash and six lower-case letters or digits. The
    // kept names miss it narrowly: .g1-abc12 has five characters, .xx-abc123 an unknown name,
    // .g1-ABC123 capitals.
    const char* stale[] = {".g1-abc123", ".hs-000000", ".g3-zzzzzz"};
    for (const char* name : stale) t.folder.write(name, bytes(900, 1));
    // Not ours: other names, a folder or a link of that form, player files.
    const char* kept[] = {".g1-abc12", ".xx-abc123", ".g1-ABC123", "g1", "notes.txt", "hs.bad"};
    for (const char* name : kept) t.folder.write(name, bytes(3, 1));
    // "folder" and "linkxx" are six lower-case letters, so these two match the form by name and
    // are spared for being a folder and a link.
    fs::create_directory(t.folder.path() / ".g2-folder");
    fs::create_symlink(t.folder.path() / "g1", t.folder.path() / ".g2-linkxx");
    // Setting the folder is what triggers the sweep, so the files have to be planted before this
    // call.
    t.m().pc.files().set_folder(t.folder.path());
    for (const char* name : stale) EXPECT_FALSE(t.folder.exists(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(t.folder.exists(name)) << name;
    EXPECT_TRUE(fs::is_directory(t.folder.path() / ".g2-folder"));
    EXPECT_TRUE(fs::is_symlink(t.folder.path() / ".g2-linkxx"));
}

TEST(DosFiles, TwoCopiesOnOneFolderNeverSweepAwayEachOthersTemporaries) {
    // One copy saves again and again while another starts over and over on
    // the same folder (each start sweeps it) and saves too.
    TestMachine t;
    // The flag and the counters are shared by two threads, hence atomic. The other thread only
    // counts its failures, and the checks run here once it has been joined.
    std::atomic<bool> done{false};
    std::atomic<unsigned> starts{0}, other_failures{0};
    std::thread other([&] {
        // The loop goes on until the saves are done and at least 20 starts have happened, so a
        // fast run of saves still meets a fair number of sweeps.
        while (!done || starts < 20) {
            pc::DosFiles copy;
            copy.set_allowed_names(files::data_file_names());
            copy.set_folder(t.folder.path());
            auto handle = copy.create_temporary("g2");
            std::vector<uint8_t> data(484, 9);
            // A temporary swept by the other side between its creation and its rename would show
            // up here as a failed commit.
            if (!handle || !copy.write(*handle, data) || !copy.commit(*handle, "g2")) ++other_failures;
            ++starts;
        }
    });
    unsigned failures = 0;
    for (int i = 0; i < 400; ++i) failures += !store(t, "g1", bytes(484, static_cast<uint8_t>(i)));
    // This has to come before the join, or the other thread would loop forever.
    done = true;
    other.join();
    EXPECT_EQ(failures, 0u) << "of 400 saves, against " << starts << " starts";
    EXPECT_EQ(other_failures, 0u);
    // The fill byte is the loop counter cut to eight bits, so the last save holds 399 - 256 = 143.
    EXPECT_EQ(t.folder.read("g1"), bytes(484, static_cast<uint8_t>(399)));
    EXPECT_EQ(others(t, {"g1", "g2"}), std::vector<std::string>{});
}

TEST(DosFiles, AnUnusableFileIsKeptBesideItReplacingAnOlderCopy) {
    TestMachine t;
    t.folder.write("hs", bytes(235, 5));
    // The older copy is shorter and has other contents, so the later comparison with 235 bytes of
    // 5 shows that it was replaced and not kept or merged.
    t.folder.write("hs.bad", bytes(10, 9));
    auto& dos = t.m().pc.files();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(dos.keep_unusable("hs"));
    EXPECT_TRUE(dos.keep_unusable("hs"));  // kept again, said once
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("hs could not be used; it is kept as "), std::string::npos) << said;
    // The first and last places where the name occurs are the same, so the message was printed
    // once although the call was made twice.
    EXPECT_EQ(said.find("hs.bad"), said.rfind("hs.bad")) << said;
    EXPECT_EQ(t.folder.read("hs.bad"), bytes(235, 5));
    EXPECT_TRUE(store(t, "hs", bytes(234, 0)));
    // The kept copy must not share its fate with hs: storing a new hs of 234 bytes leaves the 235
    // bytes in hs.bad as they were.
    EXPECT_EQ(t.folder.read("hs.bad"), bytes(235, 5));
    EXPECT_EQ(t.folder.read("hs"), bytes(234, 0));
    EXPECT_FALSE(dos.keep_unusable("g2"));  // nothing there
    EXPECT_FALSE(dos.keep_unusable("xx"));  // no name of the game
    EXPECT_EQ(t.folder.names(), (std::vector<std::string>{"hs", "hs.bad"}));
}

TEST(DosFiles, AnOpenTellsAMissingFileFromOneThatCannotBeUsed) {
    TestMachine t;
    auto& dos = t.m().pc.files();
    // Nothing is there yet, which gives "not found"; a folder or a pipe at the name gives "access
    // denied" instead, so a caller can tell a first run from an unusable file.
    EXPECT_FALSE(dos.open("g1"));
    EXPECT_EQ(dos.last_error(), pc::DosFiles::error_file_not_found);
    fs::create_directory(t.folder.path() / "g1");
    ::mkfifo((t.folder.path() / "g2").c_str(), 0644);  // opened without waiting for a writer
    for (const char* name : {"g1", "g2"}) {
        EXPECT_FALSE(dos.open(name)) << name;
        EXPECT_EQ(dos.last_error(), pc::DosFiles::error_access_denied) << name;
    }
}

}  // namespace

namespace {

// The data folder and the player's folder behind the one current directory.
struct TwoFolders {
    // Members are initialised in the order of declaration, and both paths below are built from t,
    // so it has to stay first.
    TestMachine t;
    fs::path data = t.folder.path() / "data";
    // None of the four levels from home down exists at the start, so the first store has to make
    // them all.
    fs::path saves = t.folder.path() / "home" / ".local" / "share" / "hideout";
    TwoFolders() {
        fs::create_directory(data);
        std::ofstream(data / "t0") << "title";
        t.m().pc.files().set_folders(data, saves, files::player_file_names());
    }
    pc::DosFiles& dos() { return t.m().pc.files(); }
};

// Hidden names are listed too, so a leftover temporary would show. Sorting is needed because
// directory_iterator gives no fixed order.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DosFilesTwoFolders, DataIsReadFromItsFolderAndThePlayersFilesGoToTheirs) {
    TwoFolders f;
    std::array<uint8_t, 8> buffer{};
    // Eight bytes are asked for and the file has five, so a short file must load without an error.
    files::load_whole_file(f.t.m(), "t0", buffer, 8);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), "title");
    EXPECT_FALSE(fs::exists(f.saves));  // nothing made before the first write

    for (const char* name : {"g1", "g2", "g3", "hs"}) EXPECT_TRUE(store(f.t, name, bytes(484, 7))) << name;
    // The exact list also proves that no temporary stayed behind in the player's folder.
    EXPECT_EQ(entries(f.saves), (std::vector<std::string>{"g1", "g2", "g3", "hs"}));
    EXPECT_EQ(entries(f.data), std::vector<std::string>{"t0"});
    // The folder and the parents it needed are the owner's alone.
    for (auto p = f.saves; p != f.t.folder.path(); p = p.parent_path())
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << p;

    // A saved game is read back from the player's folder, never the data's.
    std::ofstream(f.data / "g2") << "not the player's";
    // The decoy in the data folder is 16 bytes long, so a length of 484 can only be that of the
    // player's own file.
    EXPECT_EQ(files::file_length_of(f.t.m(), "g2"), 484u);
    // The data folder is never written, even for a name the game only reads.
    EXPECT_FALSE(store(f.t, "t0", bytes(4, 1)));
    EXPECT_FALSE(f.dos().keep_unusable("t0"));
    // g2 is the decoy written above by the test itself; the refused store and keep added nothing.
    EXPECT_EQ(entries(f.data), (std::vector<std::string>{"g2", "t0"}));
}

TEST(DosFilesTwoFolders, ALinkedSavesFolderIsUsedButLinksInsideItAreNotFollowed) {
    TwoFolders f;
    auto real = f.t.folder.path() / "elsewhere";
    fs::create_directories(real);
    // The parents must exist before the link can be put in the place of the saves folder itself.
    fs::create_directories(f.saves.parent_path());
    fs::create_directory_symlink(real, f.saves);
    // An empty result means the folder can be used, even though its last component is a link.
    EXPECT_EQ(f.dos().saves_folder_problem(), std::nullopt);
    EXPECT_TRUE(store(f.t, "g1", bytes(484, 1)));
    EXPECT_EQ(entries(real), std::vector<std::string>{"g1"});

    auto victim = f.t.folder.path() / "victim";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, real / "g2");
    EXPECT_FALSE(store(f.t, "g2", bytes(484, 2)));
    // Reading is refused as well as writing: the link counts as no file, although its target
    // exists and is readable.
    EXPECT_EQ(files::file_length_of(f.t.m(), "g2"), std::nullopt);
    EXPECT_EQ(fs::file_size(victim), 7u);
    EXPECT_TRUE(fs::is_symlink(real / "g2"));
}

TEST(DosFilesTwoFolders, ASavesFolderThatCannotBeMadeIsToldAndWritesFail) {
    TwoFolders f;
    // With a regular file in the place of a parent folder, creating the folders below it must
    // fail, whatever the user's rights.
    std::ofstream(f.t.folder.path() / "home") << "a file where the home folder should be";
    auto why = f.dos().saves_folder_problem();
    ASSERT_TRUE(why.has_value());
    // rfind with position 0 tests for a prefix. The system's reason follows it and is left open,
    // as its wording may vary.
    EXPECT_EQ(why->rfind("cannot make " + f.saves.string() + ": ", 0), 0u) << *why;
    EXPECT_FALSE(store(f.t, "g1", bytes(484, 1)));

    // No folder at all: the player's names reach nothing, not the current
    // directory.
    f.dos().set_folders(f.data, {}, files::player_file_names());
    EXPECT_TRUE(f.dos().saves_folder_problem().has_value());
    EXPECT_FALSE(store(f.t, "g1", bytes(484, 1)));
    EXPECT_EQ(files::file_length_of(f.t.m(), "g1"), std::nullopt);
    // This relative path is looked up in the directory the test runs in, where a path joined to an
    // empty folder would have ended up.
    EXPECT_FALSE(fs::exists("g1"));
}

TEST(DosFiles, AStoreReachesTheDiskBeforeItsNameAndTheNameAfter) {
    // The system calls of a save as strace sees them: the temporary is
    // synced before it is renamed over the slot, and the folder after.
    if (testing_support::run_process("strace -V >/dev/null 2>&1").status != 0) GTEST_SKIP() << "no strace";
    testing_support::GameFolder folder;
    auto trace = folder.path() / "trace";
    // The program runs as a separate process, with -f to follow its threads and children, and the
    // trace goes to a file so that it does not mix with the program's output.
    auto run = testing_support::run_process("strace -f -e trace=openat,fsync,rename -o '" + trace.string() + "' '" +
                                            testing_support::binary_dir() + "/hideout' --headless --dir '" +
                                            folder.path().string() + "' --keys 'x1Ann{enter}{enter}s1' 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(folder.folder.exists("g1"));
    std::ifstream in(trace);
    std::vector<std::string> calls;
    // With -f each line starts with a process id, which is cut off at the first space to leave the
    // call itself.
    for (std::string line; std::getline(in, line);) calls.push_back(line.substr(line.find(' ') + 1));
    // Searches forward from a given call and returns calls.size() when nothing matches, so a
    // missing call compares as later than every real one and fails the order checks below.
    auto find = [&](size_t from, const std::string& part) {
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].find(part) != std::string::npos) return i;
        return calls.size();
    };
    // Takes the result after the last "= ", so a line ending in "= 5" gives "5" and the search
    // becomes "fsync(5)". Past the end it gives "?", which matches no descriptor.
    auto fd_of = [&](size_t i) { return i < calls.size() ? calls[i].substr(calls[i].rfind("= ") + 2) : "?"; };
    // The exclusive create marks the temporary, because O_EXCL with O_CREAT fails if the name
    // already exists.
    size_t create = find(0, "O_EXCL");
    ASSERT_LT(create, calls.size()) << "no exclusive create";
    EXPECT_NE(calls[create].find("/.g1-"), std::string::npos) << calls[create];
    size_t synced = find(create, "fsync(" + fd_of(create) + ")");
    size_t renamed = find(create, "rename(");
    ASSERT_LT(renamed, calls.size());
    EXPECT_NE(calls[renamed].find("/g1\")"), std::string::npos) << calls[renamed];
    // The data must be on disk before the name points to it; otherwise a crash in between could
    // leave g1 naming an incomplete file.
    EXPECT_LT(synced, renamed);
    // The search starts at the rename, so a folder opened and synced earlier does not count:
    // syncing the folder is what makes the new name itself last.
    size_t folder_open = find(renamed, "O_DIRECTORY");
    ASSERT_LT(folder_open, calls.size()) << "the folder is not opened after the rename";
    EXPECT_LT(find(folder_open, "fsync(" + fd_of(folder_open) + ")"), calls.size()) << "the folder is not synced";
}

}  // namespace
