// hideout-web-terms DATA_DIR HEADER: writes the browser edition's shared-game
// terms, HIDEOUT_PROGRAM_TERMS ("program=VERSION data=HASH"), computed from
// the data the native build made by the desktop's own code and list of data
// files, so that a page and a desktop of one version and data always agree
// (a page could hash only in a secure context). The header is written only
// when it changes, so that the browser edition is rebuilt only then.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "machine/file_records.h"
#include "netplay/program_terms.h"

namespace fs = std::filesystem;

namespace {

bool write_if_changed(const fs::path& path, const std::string& text) {
    std::ifstream old(path, std::ios::binary);
    std::ostringstream was;
    was << old.rdbuf();
    if (old && was.str() == text) return true;
    fs::path next = path;
    next += ".new";
    std::ofstream out(next, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    std::error_code ec;
    if (out) fs::rename(next, path, ec);
    if (!out || ec) {
        std::cerr << "hideout-web-terms: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hideout-web-terms DATA_DIR HEADER\n";
        return 2;
    }
    std::string why;
    auto terms = netplay::program_terms(HIDEOUT_VERSION, argv[1], files::game_data_names(), &why);
    if (!terms) {
        std::cerr << "hideout-web-terms: " << why << "\n";
        return 1;
    }
    return write_if_changed(argv[2], "// Made by hideout-web-terms from the game's data.\n"
                                     "#define HIDEOUT_PROGRAM_TERMS \"" + *terms + "\"\n") ? 0 : 1;
}
