#include "server/token_bucket.h"

#include <algorithm>

namespace relay {

bool TokenBucket::take(Clock::time_point now) {
    if (now > last_) {
        double seconds = std::chrono::duration<double>(now - last_).count();
        tokens_ = std::min(burst_, tokens_ + seconds * rate_);
        last_ = now;
    }
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

}  // namespace relay
