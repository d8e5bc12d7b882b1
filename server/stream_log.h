// A room's stream as the relay keeps it while the room is open: the host's
// bytes in blocks that never move once written (a guest's pending write
// points into them), small at first, so that a thousand short games take
// little memory, and growing to 64 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace relay {

class StreamLog {
public:
    explicit StreamLog(size_t cap) : cap_(cap) {}
    // Appends, unless the log would then hold more than its cap.
    bool append(std::string_view bytes);
    uint64_t size() const { return size_; }
    // The bytes from `offset` to the end of their block, at most `most`;
    // empty at or past the end.
    std::string_view piece(uint64_t offset, size_t most) const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
        size_t used = 0;
        uint64_t start = 0;  // stream offset of bytes[0]
    };
    size_t cap_;
    uint64_t size_ = 0;
    std::vector<Block> blocks_;
};

}  // namespace relay
