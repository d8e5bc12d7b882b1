/*
 * Condenses the program's version and its data files into one line of text that two installations
 * can compare.
 */
#include "netplay/program_terms.h"

#include "netplay/game_stream.h"
#include "netplay/relay_link.h"

namespace netplay {

std::optional<std::string> program_terms(std::string_view version, const std::filesystem::path& data_folder,
                                         const std::vector<std::string>& data_names, std::string* why) {
    std::string hashed;
    for (const auto& name : data_names) {
        auto bytes = read_small_file(data_folder / name, 16 << 20).value_or(std::string());
        // The size marks where each file ends, so bytes moved from one file to the next change the
        // hash; so does the order of the names.
        hashed += name + " " + std::to_string(bytes.size()) + "\n";
        hashed += bytes;
    }
    auto digest = sha256(hashed, why);
    if (!digest) return std::nullopt;
    std::string v(version);
    // Keeps the version one word with no '=' of its own: "1.2 beta" becomes "1.2_beta".
    for (char& c : v)
        if (c <= ' ' || c >= 127 || c == '=') c = '_';
    return "program=" + v + " data=" + hex_text(std::string_view(reinterpret_cast<const char*>(digest->data()), 8));
}

}  // namespace netplay
