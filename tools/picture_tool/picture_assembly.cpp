/*
 * Translates picture programs between source text and bytes. The assembler splits each line into
 * tokens, checks the operands and appends to one output; an include runs the same steps on another
 * file with the same output and the same count of data bytes still owed. An instruction is known
 * by the high four bits of its first byte, and the low four hold a small operand or the ninth bit
 * of x. The disassembler steps through a program by instruction length and writes as plain bytes
 * whatever the assembler's own ranges would refuse, so that its text assembles back to the same
 * program. The ranges on both sides must therefore change together.
 */
#include "tools/picture_tool/picture_assembly.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "graphics/brushes.h"

namespace picture_tool {

namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssemblyError(path.string() + ": cannot read the file");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

enum class TokenKind { word, number, string };

// The text of a number is its spelling in the source, for use in messages; a character literal has
// just a quote mark there.
struct Token {
    TokenKind kind;
    std::string text;   // words in lower case; strings decoded
    long value = 0;     // numbers
};

// Serves for one program: the output and the count of owed data bytes are not reset, so each
// assembly needs a new object. Errors leave by exception, which is why the saved position need not
// be restored on that path.
class Assembler {
public:
    Bytes run(const std::string& text, const std::string& name, const std::filesystem::path& folder) {
        source(text, name, folder);
        // A block that ends the source still owing data is caught here. The error names the
        // block's own line, because source() has by now put back the empty starting position.
        if (pending_data_ > 0)
            fail_at(block_name_, block_line_,
                    "the block needs " + std::to_string(pending_data_) + " more data bytes");
        return out_;
    }

private:
    [[noreturn]] void fail_at(const std::string& name, int line, const std::string& message) {
        throw AssemblyError(name + ":" + std::to_string(line) + ": " + message);
    }
    [[noreturn]] void fail(const std::string& message) { fail_at(name_, line_, message); }

    void source(const std::string& text, const std::string& name, const std::filesystem::path& folder) {
        // Tested before the position changes, so the error points at the include line. The
        // outermost file counts as one level, which allows 15 nested includes, and a file that
        // includes itself ends here.
        if (depth_ >= 16) fail("includes nest too deeply");
        std::string saved_name = name_;
        int saved_line = line_;
        std::filesystem::path saved_folder = folder_;
        name_ = name;
        folder_ = folder;
        ++depth_;
        std::istringstream lines(text);
        std::string line;
        line_ = 0;
        while (std::getline(lines, line)) {
            ++line_;
            // getline removes the line feed but leaves the carriage return of files with CR LF
            // line ends.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            statement(tokenize(line));
        }
        --depth_;
        name_ = saved_name;
        line_ = saved_line;
        folder_ = saved_folder;
    }

    // Commas count as blanks, so "move 10,20" and "move 10 20" give the same tokens. A semicolon
    // starts a comment, except in a quoted string or character, which is consumed before the test
    // for a semicolon comes round again.
    std::vector<Token> tokenize(const std::string& line) {
        std::vector<Token> tokens;
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ';') break;
            if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
                ++i;
                continue;
            }
            if (c == '"') {
                ++i;
                std::string s;
                for (;;) {
                    if (i >= line.size()) fail("the string has no closing quote");
                    char d = line[i++];
                    if (d == '"') break;
                    s.push_back(static_cast<char>(d == '\\' ? escape(line, i) : d));
                }
                tokens.push_back({TokenKind::string, s});
                continue;
            }
            if (c == '\'') {
                ++i;
                if (i >= line.size()) fail("the character has no closing quote");
                // A plain character goes through unsigned char so that bytes above 127 do not turn
                // negative. For an escape, i is first moved past the backslash, where escape()
                // expects it.
                int v = line[i] == '\\' ? (++i, escape(line, i)) : static_cast<unsigned char>(line[i++]);
                if (i >= line.size() || line[i] != '\'') fail("the character has no closing quote");
                ++i;
                tokens.push_back({TokenKind::number, "'", v});
                continue;
            }
            size_t start = i;
            // The first character has passed the tests above, so the word holds at least one
            // character: word[0] exists and the outer loop makes progress.
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != ',' &&
                   line[i] != ';' && line[i] != '"')
                ++i;
            std::string word = line.substr(start, i - start);
            // A leading sign counts as a number so that parse_number can explain why -5 is
            // refused, instead of statement() calling it a wrong word.
            if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '+') {
                tokens.push_back({TokenKind::number, word, parse_number(word)});
            } else {
                std::transform(word.begin(), word.end(), word.begin(),
                               [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
                tokens.push_back({TokenKind::word, word});
            }
        }
        return tokens;
    }

    // Expects i just after the backslash and leaves it just after the escape. The result is 0 to
    // 255.
    int escape(const std::string& line, size_t& i) {
        if (i >= line.size()) fail("a backslash ends the line");
        char e = line[i++];
        if (e == '\\' || e == '"' || e == '\'') return static_cast<unsigned char>(e);
        if (e == 'x') {
            int v = 0, digits = 0;
            // Takes at most two digits, so \x414 is the byte 0x41 followed by the character 4.
            while (i < line.size() && digits < 2 && std::isxdigit(static_cast<unsigned char>(line[i]))) {
                v = v * 16 + std::stoi(std::string(1, line[i++]), nullptr, 16);
                ++digits;
            }
            if (digits == 0) fail("\\x needs hexadecimal digits");
            return v;
        }
        fail(std::string("unknown escape \\") + e);
    }

    // A leading zero does not mean octal: 010 is ten. A bare 0x is too short to count as a prefix
    // and fails on its x.
    long parse_number(const std::string& word) {
        if (word[0] == '-') fail("numbers cannot be negative: " + word);
        std::string digits = word[0] == '+' ? word.substr(1) : word;
        int base = 10;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits = digits.substr(2);
        }
        // A lone plus sign leaves nothing here and is refused. Leading zeros count towards the
        // eight digits, a 0x prefix does not.
        if (digits.empty() || digits.size() > 8) fail("not a number: " + word);
        for (char ch : digits)
            if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(ch)) : std::isdigit(static_cast<unsigned char>(ch))))
                fail("not a number: " + word);
        return std::stol(digits, nullptr, base);
    }

    // Operand helpers.
    long number(const std::vector<Token>& t, size_t i, const char* what, long low, long high) {
        // The index counts from the instruction word at 0, so operand 1 is t[1]. Missing operands
        // are found here, where the message can name them.
        if (i >= t.size()) fail(std::string("missing ") + what);
        if (t[i].kind != TokenKind::number) fail(std::string(what) + " must be a number, not " + t[i].text);
        long v = t[i].value;
        if (v < low || v > high)
            fail(std::string(what) + " must be " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
                 std::to_string(v));
        return v;
    }
    // Sets an upper limit only; too few operands are left for number() to report. The subtraction
    // needs a non-empty list, which statement() ensures by returning early on blank lines.
    void expect_count(const std::vector<Token>& t, size_t n) {
        if (t.size() - 1 > n) fail("too many operands for " + t[0].text);
    }
    // Keeps the low eight bits, so values must have been checked against their range before they
    // come here.
    void emit(long v) { out_.push_back(static_cast<uint8_t>(v)); }
    void point(uint8_t opcode, const std::vector<Token>& t, size_t i) {
        long x = number(t, i, "x", 0, 511);
        long y = number(t, i + 1, "y", 0, 255);
        // The ninth bit of x goes into the opcode's lowest bit: "move 300 50" gives 0x81, 0x2C,
        // 0x32, since 300 is 256 + 44.
        emit(opcode | (x >> 8));
        emit(x & 0xFF);
        emit(y);
    }
    // Each character becomes its own two-byte instruction, so text "AB" gives 0x50 0x41 0x50 0x42.
    // An empty string emits nothing.
    void characters(uint8_t opcode, const std::vector<Token>& t) {
        if (t.size() != 2 || t[1].kind != TokenKind::string) fail(t[0].text + " takes one string");
        for (unsigned char ch : t[1].text) {
            if (ch > 127) fail("characters must be 0 to 127");
            emit(opcode);
            emit(ch);
        }
    }

    void statement(const std::vector<Token>& t) {
        if (t.empty()) return;
        if (t[0].kind != TokenKind::word) fail("a line starts with an instruction, not " + t[0].text);
        const std::string& op = t[0].text;
        // Handled before the other instructions because it is the one accepted while a block is
        // owed bytes. The data may be spread over lines in any way, as the bytes are counted and
        // not the rows.
        if (op == "data") {
            if (pending_data_ == 0) fail("data without a block that needs it");
            for (size_t i = 1; i < t.size(); ++i) {
                if (pending_data_ == 0) fail("more data than the block takes");
                emit(number(t, i, "a data byte", 0, 255));
                --pending_data_;
            }
            return;
        }
        // Without this stop, the bytes of the next instruction would fall where the block's data
        // belongs. The error names the line of the block, not the line that interrupted it.
        if (pending_data_ > 0)
            fail_at(block_name_, block_line_,
                    "the block needs " + std::to_string(pending_data_) + " more data bytes");

        static const std::map<std::string, uint8_t> point_ops = {{"textpos", 0x10}, {"move", 0x80}, {"box", 0x90},
                                                                 {"line", 0xA0},    {"stamp", 0xC0}, {"fill", 0xE0}};
        if (auto it = point_ops.find(op); it != point_ops.end()) {
            expect_count(t, 2);
            point(it->second, t, 1);
        } else if (op == "end") {
            expect_count(t, 0);
            emit(0x00);
        } else if (op == "stop") {
            expect_count(t, 1);
            // The number is the whole byte. Zero is not accepted because that byte is the end
            // instruction.
            emit(t.size() > 1 ? number(t, 1, "the stop number", 1, 15) : 1);
        } else if (op == "colour" || op == "color") {
            expect_count(t, 1);
            static const std::map<std::string, int> names = {{"black", 0}, {"cyan", 1}, {"magenta", 2}, {"white", 3}};
            long c;
            // A missing operand takes the other branch as well, where number() reports it.
            if (t.size() > 1 && t[1].kind == TokenKind::word) {
                auto it = names.find(t[1].text);
                if (it == names.end()) fail("unknown colour " + t[1].text + " (black, cyan, magenta, white or 0..3)");
                c = it->second;
            } else {
                c = number(t, 1, "the colour", 0, 3);
            }
            emit(0x20 | c);
        } else if (op == "xchar" || op == "char") {
            expect_count(t, 1);
            emit(op == "char" ? 0x50 : 0x30);
            emit(number(t, 1, "the glyph", 0, 127));
        } else if (op == "text" || op == "xtext") {
            characters(op == "text" ? 0x50 : 0x30, t);
        } else if (op == "brush") {
            expect_count(t, 1);
            emit(0x40 | number(t, 1, "the brush", 0, 15));
        } else if (op == "pattern") {
            expect_count(t, 1);
            emit(0x60);
            emit(number(t, 1, "the pattern", 0, 107));
        } else if (op == "skip") {
            expect_count(t, 2);
            emit(0x70);
            emit(number(t, 1, "a skipped byte", 0, 255));
            emit(number(t, 2, "a skipped byte", 0, 255));
        } else if (op == "circle") {
            expect_count(t, 1);
            emit(0xB0);
            emit(number(t, 1, "the radius", 0, 255));
        } else if (op == "delay") {
            expect_count(t, 1);
            emit(0xD0);
            // The delay must fit one byte, so 256 is stored as 0; the disassembler turns 0 back
            // into 256. A source value of 0 is refused, which keeps the two apart.
            emit(number(t, 1, "the delay", 1, 256) & 0xFF);
        } else if (op == "resetwindow") {
            expect_count(t, 0);
            emit(0xF1);
        } else if (op == "paintwindow") {
            expect_count(t, 0);
            emit(0xF3);
        } else if (op == "window") {
            expect_count(t, 4);
            // The right column comes first because its value bounds the left one. "window 39 0 199
            // 0" gives 0xF2, 0x27, 0x00, 0xC7, 0x00.
            long r = number(t, 1, "the right column", 0, 39);
            long l = number(t, 2, "the left column", 0, r);
            long b = number(t, 3, "the bottom row", 0, 255);
            long top = number(t, 4, "the top row", 0, b);
            for (long v : {0xF2L, r, l, b, top}) emit(v);
        } else if (op == "block") {
            expect_count(t, 4);
            // The end cell is exclusive and the last row inclusive, so the limits leave at least
            // one cell and one row.
            long e = number(t, 1, "the end cell", 1, 35);
            long f = number(t, 2, "the first cell", 0, e - 1);
            long r1 = number(t, 3, "the last row", 0, 159);
            long r0 = number(t, 4, "the first row", 0, r1);
            for (long v : {0xF0L, e, f, r1, r0}) emit(v);
            // instruction_length uses the same function, so the bytes demanded here agree with the
            // length by which the program is later stepped through.
            pending_data_ = graphics::block_data_size(static_cast<uint8_t>(e), static_cast<uint8_t>(f),
                                                      static_cast<uint8_t>(r1), static_cast<uint8_t>(r0));
            block_name_ = name_;
            block_line_ = line_;
        } else if (op == "bytes") {
            if (t.size() < 2) fail("bytes needs at least one byte");
            // Emits the bytes without checking that they form an instruction. The disassembler
            // depends on this for the forms that have no other spelling.
            for (size_t i = 1; i < t.size(); ++i) emit(number(t, i, "a byte", 0, 255));
        } else if (op == "lines") {
            // Two points make five tokens with the instruction word, and an odd number of
            // coordinates is refused. Three points become one move and two lines.
            if (t.size() < 5 || (t.size() - 1) % 2 != 0) fail("lines takes two or more points (x y pairs)");
            point(0x80, t, 1);
            for (size_t i = 3; i < t.size(); i += 2) point(0xA0, t, i);
        } else if (op == "include") {
            if (t.size() != 2 || t[1].kind != TokenKind::string) fail("include takes one file name in quotes");
            // The name is taken relative to the folder of the file that holds the include, not to
            // the outermost source.
            std::filesystem::path path = folder_ / t[1].text;
            std::string text;
            try {
                // A failure here carries no line number, so it is caught and reported again at the
                // include line.
                text = read_text(path);
            } catch (const AssemblyError&) {
                fail("cannot read the included file " + path.string());
            }
            source(text, path.string(), path.parent_path());
        } else {
            fail("unknown instruction " + op);
        }
    }

    Bytes out_;
    std::string name_;
    int line_ = 0;
    std::filesystem::path folder_;
    int depth_ = 0;
    // Shared across includes: a block that ends an included file can take its data from the file
    // that included it.
    size_t pending_data_ = 0;
    std::string block_name_;
    int block_line_ = 0;
};

// What one instruction at `at` takes: its whole length in bytes, or 0 when
// it runs past the end of the program.
size_t instruction_length(const Bytes& p, size_t at) {
    uint8_t op = p[at] >> 4, a = p[at] & 15;
    // The caller must pass an offset inside the program, so at least one byte is left and zero
    // stays free to mean an instruction cut short.
    size_t left = p.size() - at;
    size_t n = 1;
    switch (op) {
    case 1: case 7: case 8: case 9: case 10: case 12: case 14: n = 3; break;
    case 3: case 5: case 6: case 11: case 13: n = 2; break;
    case 15:
        if (a == 0) {
            // The size of a block depends on its four operands, so they must be present before
            // they are read.
            if (left < 5) return 0;
            n = 5 + graphics::block_data_size(p[at + 1], p[at + 2], p[at + 3], p[at + 4]);
        } else if (a != 1 && a != 3) {
            n = 5;
        }
        break;
    default: break;
    }
    return n <= left ? n : 0;
}

std::string hex(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

// Escapes only the quote and the backslash, which is enough because the caller passes characters
// 32 to 126.
std::string string_literal(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q.push_back('\\');
        q.push_back(c);
    }
    return q + "\"";
}

}  // namespace

Bytes assemble(const std::string& text, const std::string& name, const std::filesystem::path& folder) {
    return Assembler().run(text, name, folder);
}

Bytes assemble_file(const std::filesystem::path& path) {
    return assemble(read_text(path), path.string(), path.parent_path());
}

Bytes read_picture(const std::filesystem::path& path) {
    if (path.extension() == ".pic") return assemble_file(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssemblyError(path.string() + ": cannot read the file");
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> missing_end(const Bytes& p) {
    for (size_t at = 0; at < p.size();) {
        // Any byte below 0x10 passes, so a numbered stop counts as an end too, and what follows it
        // is not examined. An empty program has no end.
        if (p[at] < 0x10) return std::nullopt;
        size_t n = instruction_length(p, at);
        if (n == 0) return "the instruction at offset " + std::to_string(at) + " runs past the end of the picture";
        at += n;
    }
    return std::string("the picture has no end instruction");
}

std::string disassemble(const Bytes& p) {
    std::ostringstream out;
    auto line = [&](const std::string& text, size_t at, const std::string& note = "") {
        // Short lines are padded so that the offsets line up. The offset and note follow a
        // semicolon, which makes them a comment when the text is assembled again.
        std::string l = text;
        if (l.size() < 36) l.resize(36, ' ');
        char offset[16];
        std::snprintf(offset, sizeof offset, "; %04zX", at);
        out << l << ' ' << offset << (note.empty() ? "" : "  " + note) << '\n';
    };
    auto raw = [&](size_t at, size_t n, const std::string& note) {
        std::string text = "bytes";
        for (size_t i = 0; i < n; ++i) text += " " + hex(p[at + i]);
        line(text, at, note);
    };
    size_t at = 0;
    while (at < p.size()) {
        uint8_t b = p[at], op = b >> 4, a = b & 15;
        size_t n = instruction_length(p, at);
        if (n == 0) {
            raw(at, p.size() - at, "cut short");
            break;
        }
        // Undoes point(): the low bit of the first byte is worth 256. These helpers read past the
        // first byte, so they are called only for instructions long enough to have those operands.
        auto x = [&] { return std::to_string((a & 1) << 8 | p[at + 1]); };
        auto y = [&] { return std::to_string(p[at + 2]); };
        auto operand = [&](size_t i) { return std::to_string(p[at + i]); };
        static const char* point_names[16] = {nullptr, "textpos", nullptr, nullptr, nullptr,  nullptr, nullptr, nullptr,
                                              "move",  "box",     "line",  nullptr, "stamp", nullptr, "fill",  nullptr};
        if (op == 0) {
            line(b == 0 ? "end" : b == 1 ? "stop" : "stop " + std::to_string(b), at);
        } else if (point_names[op]) {
            // The assembler sets no more than the lowest of the four low bits, so a first byte
            // such as 0x82 has to be kept as raw bytes, with its meaning in the note.
            if (a <= 1)
                line(std::string(point_names[op]) + " " + x() + " " + y(), at);
            else
                raw(at, n, std::string(point_names[op]) + " " + x() + " " + y());
        } else if (op == 2) {
            if (a <= 3) line("colour " + std::to_string(a), at);
            else raw(at, n, "colour " + std::to_string(a & 3));
        } else if (op == 3 || op == 5) {
            if (a != 0 || p[at + 1] > 127) {
                raw(at, n, op == 5 ? "char" : "xchar");
            } else if (p[at + 1] >= 32 && p[at + 1] < 127) {
                // A run of printable characters becomes one string.
                std::string s;
                size_t start = at;
                // Joins pairs with the same first byte. The loop moves the offset itself, hence
                // the continue that skips the common step below, and the line carries the offset
                // where the run began.
                while (at + 1 < p.size() && p[at] == b && p[at + 1] >= 32 && p[at + 1] < 127) {
                    s.push_back(static_cast<char>(p[at + 1]));
                    at += 2;
                }
                line((op == 5 ? "text " : "xtext ") + string_literal(s), start);
                continue;
            } else {
                line((op == 5 ? "char " : "xchar ") + operand(1), at);
            }
        } else if (op == 4) {
            line("brush " + std::to_string(a), at);
        } else if (op == 6) {
            if (a == 0 && p[at + 1] < 108) line("pattern " + operand(1), at);
            else raw(at, n, "pattern " + operand(1));
        } else if (op == 7) {
            if (a == 0) line("skip " + operand(1) + " " + operand(2), at);
            else raw(at, n, "skip");
        } else if (op == 11) {
            if (a == 0) line("circle " + operand(1), at);
            else raw(at, n, "circle " + operand(1));
        } else if (op == 13) {
            std::string units = std::to_string(p[at + 1] == 0 ? 256 : p[at + 1]);
            if (a == 0) line("delay " + units, at);
            else raw(at, n, "delay " + units);
        } else if (a == 1) {
            line("resetwindow", at);
        } else if (a == 3) {
            line("paintwindow", at);
        } else if (a == 0) {
            uint8_t e = p[at + 1], f = p[at + 2], r1 = p[at + 3], r0 = p[at + 4];
            std::string operands = operand(1) + " " + operand(2) + " " + operand(3) + " " + operand(4);
            // These are the limits of the assembler's block instruction. A block outside them
            // would be refused there, so it is written raw together with its data.
            if (e <= 35 && f < e && r0 <= r1 && r1 <= 159) {
                line("block " + operands, at);
                size_t d = at + 5;
                for (unsigned r = r0; r <= r1; ++r) {
                    std::string text = "data";
                    for (unsigned k = f; k < e; ++k) text += " " + hex(p[d++]);
                    // By now d is past the row, so the row's width is taken off again to get its
                    // offset. "block 4 2 9 0" prints ten lines of two bytes.
                    line(text, d - (e - f));
                }
            } else {
                raw(at, n, "block " + operands);
            }
        } else {
            uint8_t r = p[at + 1], l = p[at + 2], bottom = p[at + 3], top = p[at + 4];
            std::string operands = operand(1) + " " + operand(2) + " " + operand(3) + " " + operand(4);
            if (a == 2 && r <= 39 && l <= r && top <= bottom) line("window " + operands, at);
            else raw(at, n, "window " + operands);
        }
        at += n;
    }
    return out.str();
}

}  // namespace picture_tool
