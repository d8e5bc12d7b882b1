#include "machine/file_records.h"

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

}  // namespace files
