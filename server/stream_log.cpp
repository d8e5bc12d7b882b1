#include "server/stream_log.h"

#include <algorithm>
#include <cstring>

namespace relay {

namespace {
constexpr size_t first_block = 1024;
constexpr size_t largest_block = 64 * 1024;
}  // namespace

bool StreamLog::append(std::string_view bytes) {
    if (bytes.size() > cap_ - size_) return false;
    while (!bytes.empty()) {
        if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) {
            size_t capacity = blocks_.empty() ? first_block : std::min(largest_block, blocks_.back().capacity * 2);
            blocks_.push_back(Block{std::make_unique<char[]>(capacity), capacity, 0, size_});
        }
        Block& last = blocks_.back();
        size_t n = std::min(bytes.size(), last.capacity - last.used);
        std::memcpy(last.bytes.get() + last.used, bytes.data(), n);
        last.used += n;
        size_ += n;
        bytes.remove_prefix(n);
    }
    return true;
}

std::string_view StreamLog::piece(uint64_t offset, size_t most) const {
    if (offset >= size_) return {};
    // The last block that starts at or before the offset.
    auto it = std::upper_bound(blocks_.begin(), blocks_.end(), offset,
                               [](uint64_t at, const Block& b) { return at < b.start; });
    const Block& block = *(it - 1);
    size_t from = static_cast<size_t>(offset - block.start);
    return std::string_view(block.bytes.get() + from, std::min(most, block.used - from));
}

}  // namespace relay
