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

// A word of the landmark as the case notes show it: capitals and dashes,
// a dash for each letter still hidden ("----O--A").
bool is_landmark_word(const std::string& word) {
    bool dash = false;
    for (char c : word) {
        if (c == '-') dash = true;
        else if (c < 'A' || c > 'Z') return false;
    }
    return dash && word.size() >= 2;
}

// A landmark word spelt out: each letter shown, and each run of hidden ones
// as how many there are ("4 blanks, O, 2 blanks, A").
std::string spelt_landmark_word(const std::string& word) {
    std::string out;
    for (size_t i = 0; i < word.size();) {
        size_t end = word[i] == '-' ? word.find_first_not_of('-', i) : i + 1;
        if (end == std::string::npos) end = word.size();
        if (!out.empty()) out += ", ";
        if (word[i] != '-') out += word[i];
        else if (end - i == 1) out += "1 blank";
        else out += std::to_string(end - i) + " blanks";
        i = end;
    }
    return out;
}

// Runs of dashes (an empty high score) said as how many there are, not dash
// by dash, and the landmark's words spelt out, a pause between them.
std::string with_blanks_counted(const std::string& text) {
    std::string out;
    bool after_landmark = false;
    for (size_t i = 0; i < text.size();) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        bool landmark = is_landmark_word(word);
        if ((landmark || after_landmark) && !word.empty() && !out.empty() && out.back() == ' ') {
            out.back() = ';';
            out += ' ';
        }
        if (landmark) {
            out += spelt_landmark_word(word);
            after_landmark = true;
        } else {
            for (size_t j = 0; j < word.size();) {
                size_t run = word.find_first_not_of('-', j);
                if (run == std::string::npos) run = word.size();
                if (word[j] == '-' && run - j >= 2) {
                    out += std::to_string(run - j) + " blanks";
                    j = run;
                } else {
                    out += word[j++];
                }
            }
            after_landmark = false;
        }
        if (end < text.size()) out += ' ';
        i = end + 1;
    }
    return out;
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

// A menu's items sit just after a mark column: column 0 and, in a menu of
// two columns, the middle one (the right half of the screen).
constexpr size_t right_mark_column = columns / 2;

using Item = MenuItem;

// The items of a row of a menu: every piece of text on it starts right
// after a mark column (holding a space or the mark). Nothing when the row is
// not laid out so (prose, a numbered question, a prompt).
std::vector<Item> row_items(const std::string& row, unsigned r) {
    std::vector<Item> items;
    size_t at = row.find_first_not_of(' ');
    while (at != std::string::npos) {
        if (row[at] == '>' && is_mark(row, at)) ++at;
        size_t mark = at - 1;
        if (at == 0 || (mark != 0 && mark != right_mark_column) || (row[mark] != ' ' && row[mark] != '>')) return {};
        if (mark == right_mark_column && items.empty()) return {};
        size_t end = row.find("  ", at);
        if (mark == 0 && end != std::string::npos && end > right_mark_column &&
            row.find_first_not_of(' ', end) != std::string::npos)
            return {};  // the first column's text runs into the second's
        std::string text = row.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        items.push_back({r, static_cast<unsigned>(mark), text, row[mark] == '>'});
        at = end == std::string::npos ? end : row.find_first_not_of(' ', end);
    }
    if (items.size() > 2) return {};
    return items;
}

// A menu on the screen: consecutive rows of items, holding the mark or
// laid out in two columns (so that plain text set off by a space is no menu).
struct MenuBlock {
    unsigned first = 0, last = 0;  // its rows
    bool by_columns = false;       // read down each column in turn
};

std::vector<MenuBlock> menu_blocks(const std::vector<std::string>& rows) {
    std::vector<MenuBlock> blocks;
    for (unsigned r = 0; r < rows.size();) {
        if (row_items(rows[r], r).empty()) {
            ++r;
            continue;
        }
        MenuBlock block{r, r, false};
        bool marked = false, two_columns = false;
        for (; r < rows.size(); ++r) {
            std::vector<Item> items = row_items(rows[r], r);
            if (items.empty()) break;
            block.last = r;
            for (const auto& item : items) {
                marked = marked || item.marked;
                two_columns = two_columns || item.mark_column == right_mark_column;
            }
        }
        // A short grid of items is read row by row, as the mark walks it; a
        // long list in two columns (a list of cities) down its first column,
        // then its second.
        block.by_columns = two_columns && block.last - block.first + 1 >= 4;
        if (marked || two_columns) blocks.push_back(block);
    }
    return blocks;
}

// The items of the rows `which` (in the block, top to bottom), in the order
// the mark walks them.
std::vector<Item> items_in_order(const std::vector<std::string>& rows, const MenuBlock& block,
                                 const std::vector<unsigned>& which) {
    std::vector<Item> items;
    for (unsigned r : which)
        for (auto& item : row_items(rows[r], r)) items.push_back(std::move(item));
    if (block.by_columns)
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.mark_column < b.mark_column; });
    return items;
}

// An item as it is said: the marked one says so.
Utterance spoken_item(const Item& item) {
    std::string said = with_blanks_counted(item.text);
    if (item.marked) said += ", marked";
    return {said, false};
}

// The rows given (indexes into `rows`, top to bottom) as utterances: a
// sentence that wraps onto the next row is said as one; a menu's items are
// said one at a time, in the order of the menu. Of a row touched only at its
// mark columns (`at_marks_only`), only the item the mark came to is said.
std::vector<Utterance> paragraphs(const std::vector<std::string>& rows, const std::vector<unsigned>& which,
                                  const std::vector<bool>& at_marks_only = {}) {
    std::vector<Utterance> out;
    std::vector<MenuBlock> blocks = menu_blocks(rows);
    auto block_of = [&](unsigned r) -> const MenuBlock* {
        for (const auto& b : blocks)
            if (r >= b.first && r <= b.last) return &b;
        return nullptr;
    };
    for (size_t i = 0; i < which.size(); ++i) {
        if (const MenuBlock* block = block_of(which[i])) {
            std::vector<unsigned> in_block;
            for (; i < which.size() && which[i] <= block->last; ++i) in_block.push_back(which[i]);
            --i;
            for (const auto& item : items_in_order(rows, *block, in_block))
                if (item.marked || item.row >= at_marks_only.size() || !at_marks_only[item.row])
                    out.push_back(spoken_item(item));
            continue;
        }
        std::string said = spoken_row(rows[which[i]]);
        if (said.empty()) continue;
        while (i + 1 < which.size() && which[i + 1] == which[i] + 1 && !block_of(which[i + 1]) &&
               continues(rows[which[i]], rows[which[i + 1]])) {
            ++i;
            said += ' ' + spoken_row(rows[which[i]]);
        }
        out.push_back({said, false});
    }
    return out;
}

// The place a picture shows, when the item chosen to reach it goes to a
// place ("Go to Viaduct Harbour", "Back to the map"); nothing for an item
// that names no place ("Explore the city") or only where to go next (a
// destination, after which the next turn's map may be of another city).
std::string place_named(const std::string& item) {
    size_t to = item.rfind(" to ");
    if (to == std::string::npos || to + 4 >= item.size()) return {};
    return item.substr(to + 4);
}

// The notes of the picture's parts as they are said, in the order drawn.
std::vector<Utterance> spoken_notes(const std::vector<pc::PictureNotes::Note>& notes) {
    std::vector<Utterance> out;
    for (const auto& note : notes)
        if (std::string said = spoken_note(note); !said.empty()) out.push_back({said, false});
    return out;
}

std::string spoken_character(char c) {
    if (c == ' ') return "space";
    return std::string(1, c);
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

std::string spoken_note(const pc::PictureNotes::Note& note) {
    // In the words the help page uses for the map: yours is marked, and so
    // is the next stop under the mark.
    if (note.kind == "current-city") return "Map: " + note.name + " marked as yours";
    if (note.kind == "destination") return note.name + " marked as the next stop";
    if (note.kind == "find") return "A magnifying glass over the picture: a find";
    if (note.kind == "offer") return "A magnifying glass over the picture";
    return {};
}

std::vector<MenuItem> menu_items(const std::vector<std::string>& rows) {
    std::vector<MenuItem> out;
    for (const auto& block : menu_blocks(rows)) {
        std::vector<unsigned> which;
        for (unsigned r = block.first; r <= block.last; ++r) which.push_back(r);
        for (auto& item : items_in_order(rows, block, which)) out.push_back(std::move(item));
    }
    return out;
}

std::optional<MenuItem> menu_item_at(const std::vector<std::string>& rows, unsigned row, unsigned column) {
    for (auto& item : menu_items(rows))
        if (item.row == row && column >= item.mark_column && column <= item.mark_column + item.text.size())
            return std::move(item);
    return std::nullopt;
}

std::string pointed_text(const std::vector<std::string>& rows, unsigned row, unsigned column) {
    if (row >= rows.size()) return {};
    if (auto item = menu_item_at(rows, row, column)) return spoken_item(*item).text;
    for (const auto& item : menu_items(rows))
        if (item.row == row) return {};  // beside a menu's item
    return spoken_row(rows[row]);
}

std::vector<std::string> screen_rows(const pc::Pc& pc) {
    std::vector<std::string> rows(pc::TextCells::rows);
    for (unsigned r = 0; r < pc::TextCells::rows; ++r) rows[r] = pc.text_cells().row_text(pc, r);
    return rows;
}

void Narrator::note_mark(const std::vector<std::string>& rows) {
    marked_item_.clear();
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

    // A new picture first, named by the place chosen to get there, if one was.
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
            noted_kinds_.clear();
            bool cleared = lit * 20 < shown.size();
            if (!cleared && chose_ && !announced_) {
                std::string place = place_named(chosen_item_);
                out.push_back({place.empty() ? "Picture" : "Picture: " + place, false});
                announced_ = true;
            }
        }
    }

    // Then the parts drawn over the picture that were not there at the
    // last look.
    std::vector<uint64_t> notes;
    for (const auto& note : pc.picture_notes().shown(pc)) {
        notes.push_back(note.id);
        if (std::find(notes_.begin(), notes_.end(), note.id) != notes_.end()) continue;
        if (note.kind == "destination" && noted_kinds_.count(note.kind)) continue;
        if (std::string said = spoken_note(note); !said.empty()) {
            out.push_back({said, false});
            noted_kinds_.insert(note.kind);
        }
    }
    notes_ = std::move(notes);

    std::vector<std::string> rows(pc::TextCells::rows);
    std::vector<unsigned> drawn;
    std::vector<uint64_t> row_puts(pc::TextCells::rows, 0);
    uint64_t puts = 0;  // characters drawn since the last look
    for (unsigned r = 0; r < pc::TextCells::rows; ++r) {
        rows[r] = cells.row_text(pc, r);
        uint64_t generation = cells.row_generation(r);
        if (generation != generations_[r]) drawn.push_back(r);
        row_puts[r] = generation - generations_[r];
        puts += row_puts[r];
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
    } else if (changes.size() == 1 && (puts == 1 || (puts == 2 && changes[0].after != ' '))) {
        // One cell drawn: a key echoed, or erased (and maybe typed again
        // over, as when a pointer's letter is turned).
        const Change& ch = changes[0];
        out.push_back({spoken_character(ch.after != ' ' ? ch.after : ch.before), false});
    } else {
        // A row of which only the mark columns changed, with no more drawn
        // than a mark taken off and put on at each (the mark back on the
        // first item for the next player, beside a new heading): only the
        // item the mark is on now is news.
        std::vector<bool> at_marks_only(pc::TextCells::rows, false);
        std::vector<unsigned> mark_changes(pc::TextCells::rows, 0), other_changes(pc::TextCells::rows, 0);
        for (const auto& ch : changes) ++(is_mark_change(ch) ? mark_changes : other_changes)[ch.row];
        for (unsigned r : drawn)
            at_marks_only[r] = other_changes[r] == 0 && row_puts[r] <= 4 && rows[r].find_first_not_of(' ') != std::string::npos &&
                               (mark_changes[r] > 0 || rows[r].find('>') != std::string::npos);
        for (auto& u : paragraphs(rows, drawn, at_marks_only)) out.push_back(std::move(u));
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
    std::vector<Utterance> out = spoken_notes(pc.picture_notes().shown(pc));
    for (auto& u : paragraphs(rows, all)) out.push_back(std::move(u));
    if (!out.empty()) out.front().interrupt = true;
    return out;
}

}  // namespace narration
