// Where something in the world's sources is, and what is wrong there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data_tools {

struct SourceLocation {
    std::string file;
    unsigned line = 1;
};

struct Diagnostic {
    SourceLocation where;
    std::string what;
};

// Collects everything that is wrong, so that a writer sees all of it at once.
class Diagnostics {
public:
    void error(const SourceLocation& where, std::string what) { list_.push_back({where, std::move(what)}); }
    bool any() const { return !list_.empty(); }
    const std::vector<Diagnostic>& list() const { return list_; }

private:
    std::vector<Diagnostic> list_;
};

// "file:line: what is wrong"
inline std::string format(const Diagnostic& d) {
    return d.where.file + ":" + std::to_string(d.where.line) + ": " + d.what;
}

// A message number as the sources write it: "0x2A".
inline std::string hex(unsigned n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), digits[n % 16]);
        n /= 16;
    } while (n);
    if (s.size() < 2) s.insert(s.begin(), '0');
    return "0x" + s;
}

inline std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace data_tools
