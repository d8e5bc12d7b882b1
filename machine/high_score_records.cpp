#include "machine/high_score_records.h"

#include <cstring>

namespace rules {

HighScoreTable built_in_high_scores() {
    HighScoreTable t{};
    for (size_t table : {solo_scores_offset, competitive_scores_offset})
        for (size_t k = 0; k < 3; ++k) std::memcpy(&t[table + score_entry_size * k + 2], "---    ", 7);
    for (size_t k = 0; k < 3; ++k) {
        uint8_t* entry = &t[team_scores_offset + score_entry_size * k];
        entry[2] = team_name_block_offsets[k];
        std::memset(entry + 5, 0xFF, 5);
        uint8_t* block = &t[team_name_block_offsets[k]];
        std::memset(block, ' ', team_name_block_size);
        std::memcpy(block, "---", 3);
        block[23] = 0;
        block[47] = 0;
    }
    return t;
}

}  // namespace rules
