#include "tools/world_compiler/random_table_proof.h"

#include <algorithm>

#include "tools/world_compiler/draw_check.h"
#include "machine/game_records.h"
#include "tools/world_compiler/random_table_fill.h"

namespace data_tools {

std::optional<std::string> random_table_fault(const std::vector<uint8_t>& g0) {
    // The case data as start-up leaves it: loaded, with the message
    // directory's bias removed.
    rules::CaseData data;
    std::copy_n(g0.begin(), std::min(g0.size(), data.bytes.size()), data.bytes.begin());
    data.set_message_directory(static_cast<uint16_t>(data.message_directory() - rules::CaseData::message_directory_bias));
    return data_tools::endless_draw_fault(data);
}

std::optional<std::string> fill_and_prove_random_table(std::vector<uint8_t>& g0, size_t begin, size_t end) {
    std::optional<std::string> fault;
    // Without free bytes every filling is the same: one proof settles it.
    unsigned fillings = begin < end ? random_table_fillings : 1;
    for (unsigned variant = 0; variant < fillings; ++variant) {
        fill_free_table_bytes(g0, begin, end, variant);
        fault = random_table_fault(g0);
        if (!fault) return std::nullopt;
    }
    return fault;
}

}  // namespace data_tools
