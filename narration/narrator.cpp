#include "narration/narrator.h"

#include <algorithm>

#include "pc/display.h"
#include "pc/pc.h"

namespace narration {

namespace {

constexpr unsigned columns = pc::TextCells::columns;


// A menu's mark: a '>' at the start of the row or after a space, with the
// item's text right after it.
bool is_mark(const std::string& row, size_t c) {
    return row[c] == '>' && (c == 0 || row[c - 1] == ' ') && c + 1 < row.size() && row[c + 1] != ' ';
}

// The text of the item whose mark stands at column `c`: up to the gap
// before the next column, or the end of the row.
std::string item_at(const std::string& row, size_t c) {
    size_t end = row.find("  ", c + 1);
    std::string item = row.substr(c + 1, end == std::string::npos ? std::string::npos : end - c - 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

bool ends_sentence(char c) { return c == '.' || c == '!' || c == '?' || c == ':' || c == ';'; }

// Whether row `next` goes on with the sentence that row `first` broke off:
// the first runs near the right edge and does not end a sentence, and the
// next starts with a small letter.
bool continues(const std::string& first, const std::string& next) {
    size_t last = first.find_last_not_of(' ');
    size_t start = next.find_first_not_of(' ');
    if (last == std::string::npos || start == std::string::npos) return false;
    return last + 8 >= columns && !ends_sentence(first[last]) && start == 0 && next[start] >= 'a' &&
           next[start] <= 'z';
}

// The rows given (indexes into `rows`, top to bottom) as utterances: a
// sentence that wraps onto the next row is said as one.
std::vector<Utterance> paragraphs(const std::vector<std::string>& rows, const std::vector<unsigned>& which) {
    std::vector<Utterance> out;
    for (size_t i = 0; i < which.size(); ++i) {
        std::string said = spoken_row(rows[which[i]]);
        if (said.empty()) continue;
        while (i + 1 < which.size() && which[i + 1] == which[i] + 1 && continues(rows[which[i]], rows[which[i + 1]])) {
            ++i;
            said += ' ' + spoken_row(rows[which[i]]);
        }
        out.push_back({said, false});
    }
    return out;
}

std::string spoken_character(char c) {
    if (c == ' ') return "space";
    return std::string(1, c);
}

}  // namespace

namespace {
// Runs of dashes (the landmark's hidden letters, an empty high score) said
// as how many there are, not dash by dash.
std::string with_blanks_counted(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t end = text.find_first_not_of('-', i);
        if (end == std::string::npos) end = text.size();
        if (text[i] == '-' && end - i >= 2) {
            out += std::to_string(end - i) + " blanks";
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}
}  // namespace

std::string spoken_row(const std::string& row) {
    std::string plain = row;
    for (size_t c = 0; c < plain.size(); ++c)
        if (is_mark(row, c)) plain[c] = ' ';
    std::string out;
    size_t at = plain.find_first_not_of(' ');
    while (at != std::string::npos) {
        size_t gap = plain.find("  ", at);
        std::string part = plain.substr(at, gap == std::string::npos ? std::string::npos : gap - at);
        while (!part.empty() && part.back() == ' ') part.pop_back();
        if (!out.empty()) out += ends_sentence(out.back()) || out.back() == ',' ? " " : ", ";
        out += part;
        at = gap == std::string::npos ? gap : plain.find_first_not_of(' ', gap);
    }
    return with_blanks_counted(out);
}

void Narrator::note_mark(const std::vector<std::string>& rows) {
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            if (is_mark(row, c)) {
                marked_item_ = item_at(row, c);
                return;
            }
}

std::vector<Utterance> Narrator::look(const pc::Pc& pc) {
    std::vector<Utterance> out;
    const pc::TextCells& cells = pc.text_cells();

    // A new picture first, named by the item chosen to get there.
    std::span<const uint8_t> shown = pc::displayed_memory(pc);
    if (picture_.size() != shown.size()) {
        picture_.assign(shown.begin(), shown.end());
    } else {
        size_t changed = 0, lit = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            changed += shown[i] != picture_[i];
            lit += shown[i] != 0;
        }
        if (changed >= new_picture_share * static_cast<double>(shown.size())) {
            picture_.assign(shown.begin(), shown.end());
            bool cleared = lit * 20 < shown.size();
            if (!cleared && chose_ && !announced_ && !marked_item_.empty()) {
                out.push_back({"Picture: " + marked_item_, false});
                announced_ = true;
            }
        }
    }

    std::vector<std::string> rows(pc::TextCells::rows);
    std::vector<unsigned> drawn;
    uint64_t puts = 0;  // characters drawn since the last look
    for (unsigned r = 0; r < pc::TextCells::rows; ++r) {
        rows[r] = cells.row_text(pc, r);
        uint64_t generation = cells.row_generation(r);
        if (generation != generations_[r]) drawn.push_back(r);
        puts += generation - generations_[r];
        generations_[r] = generation;
    }

    // The cells that changed in the rows drawn into.
    struct Change {
        unsigned row;
        size_t column;
        char before, after;
    };
    std::vector<Change> changes;
    for (unsigned r : drawn)
        for (size_t c = 0; c < columns; ++c)
            if (rows[r][c] != rows_[r][c]) changes.push_back({r, c, rows_[r][c], rows[r][c]});

    auto is_mark_change = [](const Change& ch) {
        return (ch.before == '>' && ch.after == ' ') || (ch.before == ' ' && ch.after == '>');
    };
    unsigned marks_set = 0;
    for (const auto& ch : changes) marks_set += ch.after == '>';
    bool mark_moved = !changes.empty() && marks_set == 1 && std::all_of(changes.begin(), changes.end(), is_mark_change);

    if (mark_moved) {
        for (const auto& ch : changes)
            if (ch.after == '>' && is_mark(rows[ch.row], ch.column)) {
                out.push_back({item_at(rows[ch.row], ch.column), true});
                // The mark's move is said before anything else.
                std::rotate(out.begin(), out.end() - 1, out.end());
            }
    } else if (puts == 1 && changes.size() == 1) {
        // One cell drawn: a key echoed, or erased.
        const Change& ch = changes[0];
        out.push_back({spoken_character(ch.after != ' ' ? ch.after : ch.before), false});
    } else {
        for (auto& u : paragraphs(rows, drawn)) out.push_back(std::move(u));
    }
    note_mark(rows);
    rows_ = std::move(rows);
    return out;
}

std::vector<Utterance> Narrator::whole_screen(const pc::Pc& pc) const {
    std::vector<std::string> rows(pc::TextCells::rows);
    std::vector<unsigned> all;
    for (unsigned r = 0; r < pc::TextCells::rows; ++r) {
        rows[r] = pc.text_cells().row_text(pc, r);
        all.push_back(r);
    }
    std::vector<Utterance> out = paragraphs(rows, all);
    if (!out.empty()) out.front().interrupt = true;
    return out;
}

}  // namespace narration
