// A token bucket: `rate` tokens a second, holding at most `burst`. Each
// message takes one; a connection whose bucket is empty breaks the rate
// limit.
#pragma once

#include <chrono>

namespace relay {

class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;
    TokenBucket(double rate, double burst, Clock::time_point now) : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}
    // Takes one token if there is one.
    bool take(Clock::time_point now);

private:
    double rate_, burst_, tokens_;
    Clock::time_point last_;
};

}  // namespace relay
