// hideout-names: writes the header of the fixed messages' names (the [names]
// table of messages.toml) that the rules are built with. It reads only
// messages.toml, so it can run before the game's own code is built.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/world_sources/world_sources.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes the header of the fixed messages' names"};
    std::string messages, header;
    app.add_option("messages", messages, "the world's messages.toml")->required();
    app.add_option("--header", header, "where to write the header")->required();
    CLI11_PARSE(app, argc, argv);

    data_tools::Diagnostics diagnostics;
    auto sources = data_tools::read_message_sources(messages, diagnostics);
    if (diagnostics.any()) {
        for (const auto& d : diagnostics.list()) std::cerr << data_tools::format(d) << "\n";
        std::cerr << "hideout-names: " << diagnostics.list().size() << " problem"
                  << (diagnostics.list().size() == 1 ? "" : "s") << " in " << messages << "; nothing written\n";
        return 1;
    }
    std::string text = data_tools::message_names_header(sources.names);
    // An unchanged header is left as it is, so that new wording alone
    // rebuilds nothing.
    {
        std::ifstream in(header, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) return 0;
    }
    std::error_code ec;
    auto path = std::filesystem::path(header);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "hideout-names: cannot write " << header << "\n";
        return 1;
    }
    return 0;
}
