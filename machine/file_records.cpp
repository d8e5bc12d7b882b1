#include "machine/file_records.h"

#include <algorithm>

namespace files {

const std::vector<std::string>& data_file_names() {
    // The data files and the saved games.
    static const std::vector<std::string> names = {"dj", "t0", "t1", "g0", "jj", "mp", "xa", "ra",
                                                   "hs", "g1", "g2", "g3"};
    return names;
}

const std::vector<std::string>& player_file_names() {
    static const std::vector<std::string> names = {"hs", "g1", "g2", "g3"};
    return names;
}

const std::vector<std::string>& game_data_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& name : data_file_names())
            if (std::find(player_file_names().begin(), player_file_names().end(), name) == player_file_names().end())
                out.push_back(name);
        return out;
    }();
    return names;
}

}  // namespace files
