// hideout-data: compiles the world's TOML sources into the case data "g0",
// the landmark names "xa" and the resident message store.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>

#include "tools/world_compiler/compile_world.h"

namespace {

// Replaces the file's old content and creates its parent folders first. Returns false, with a
// message on stderr, when the file could not be opened or written in full.
bool write_file(const std::filesystem::path& path, const void* data, size_t size) {
    // With an error code, create_directories does not throw; a folder that could not be made shows
    // up as a failed open below.
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a write error may appear only here; the stream is therefore
    // tested after it.
    out.close();
    if (!out) {
        std::cerr << "hideout-data: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return write_file(path, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Compiles the world's sources into the game's data files"};
    std::string sources, g0, xa, resident, resident_source;
    app.add_option("sources", sources, "the folder of world.toml, sites.toml, messages.toml and cities/")->required();
    app.add_option("--g0", g0, "where to write the case data")->required();
    app.add_option("--xa", xa, "where to write the landmark names")->required();
    app.add_option("--resident", resident, "where to write the resident message store")->required();
    app.add_option("--resident-source", resident_source, "where to write the resident store as C++ source");
    bool no_layout_check = false;
    app.add_flag("--no-layout-check", no_layout_check, "skip laying the texts out on the screens and checking the content (for test worlds)");
    // On bad arguments or --help this macro returns from main itself, so the required paths are
    // set below it.
    CLI11_PARSE(app, argc, argv);

    data_tools::Diagnostics diagnostics;
    auto images = data_tools::compile_world(sources, diagnostics,
                                            no_layout_check ? data_tools::LayoutCheck::off : data_tools::LayoutCheck::on);
    // No output has been opened yet, so a world with problems leaves the files of an earlier run
    // as they were.
    if (!images) {
        for (const auto& d : diagnostics.list()) std::cerr << data_tools::format(d) << "\n";
        std::cerr << "hideout-data: " << diagnostics.list().size() << " problem"
                  << (diagnostics.list().size() == 1 ? "" : "s") << " in " << sources << "; nothing written\n";
        return 1;
    }
    // The chain stops at the first failed write; files written before it stay on disk.
    bool ok = write_file(g0, images->g0) && write_file(xa, images->xa) && write_file(resident, images->resident);
    if (ok && !resident_source.empty()) {
        std::string source = data_tools::resident_store_source(images->resident);
        std::string header = data_tools::resident_store_header();
        // Only the file name is replaced: "gen/store.cpp" puts the header at
        // "gen/resident_store.h".
        std::filesystem::path header_path = std::filesystem::path(resident_source).replace_filename("resident_store.h");
        ok = write_file(resident_source, source.data(), source.size()) &&
             write_file(header_path.string(), header.data(), header.size());
    }
    return ok ? 0 : 1;
}
