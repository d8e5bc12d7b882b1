#include "tools/world_compiler/screen_layout.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "machine/machine.h"
#include "message_names.h"
#include "rules/screen_places.h"
#include "rules/end_of_case.h"
#include "rules/high_scores.h"
#include "rules/save_restore.h"
#include "rules/screen_text.h"
#include "rules/setup.h"
#include "rules/site_visit.h"
#include "rules/status_screen.h"
#include "rules/turns.h"
#include "startup/startup.h"

namespace data_tools {

namespace {

namespace places = rules::places;

constexpr int console_rows = places::console_rows;
constexpr int console_columns = places::console_columns;
constexpr int last_row = console_rows - 1;
constexpr int rightmost_column = places::last_column;
constexpr int most_agents = 10;   // so the most tips one player can hold
constexpr int most_players = 6;
constexpr int most_finds = 10;    // one per agent

using rules::Field;

// The widest value a field prints: a name of 7 characters, a landmark of
// 15 letters, a villain of 4 and a number of 7 digits.
std::string_view widest(Field f) {
    switch (f) {
    case Field::player: return "WWWWWWW";
    case Field::landmark: return "MMMMMMMMMMMMMMM";
    case Field::villain: return "Dr.X";
    case Field::number: return "8888888";
    case Field::none: break;
    }
    return "";
}

// One piece of what the rules print at a place.
enum class PartKind : uint8_t {
    message,    // fixed message n, with `field` chosen for its marks
    city_text,  // city message n of city `of`
    kind_text,  // site message n of site kind `of`
    tip,        // the page's tip
    text,       // the rules' own characters; '\n' is a line break
};

struct Part {
    PartKind kind = PartKind::text;
    unsigned n = 0;
    Field field = Field::none;
    std::string literal;
    int of = -1;
};

// A stretch of text that the rules print from one cursor position.
struct Place {
    std::string what;  // what a player sees there, for the reports: "the press-key prompt"
    int row = 0;
    int column = 0;
    std::vector<Part> parts;
    bool one_row = false;                // a menu item or a list entry: it stays on its row
    int last_column = rightmost_column;  // the last column that its first row may use
    int mark_column = -1;                // where its first field must begin, if the rules rely on it
};

constexpr std::string_view blanks = "                                        ";

// What a screen is shown for: the pages it is laid out on.
enum class Each : uint8_t {
    once,
    city,          // every city
    kind,          // every site kind
    site,          // every site of every city, as the current site
    tip,           // every tip
    kind_and_tip,  // every tip after the lead of every site kind
};

// A screen: the rules' own code that prints it, run on a machine set up for
// each page's subject (and by `arrange` for the screen's case).
struct Screen {
    std::string name;
    Each each = Each::once;
    void (*print)(Machine& m, rules::ScreenText& out) = nullptr;
    void (*arrange)(Machine& m) = nullptr;
    // For the summary's captures: the finds and captures held.
    unsigned finds = 0;
    uint8_t captures = 0;
};

// The widest answers to the setup questions: six players.
class WidestAnswers final : public rules::SetupAnswers {
public:
    uint8_t players(Machine&) override { return '6'; }
    void name(Machine&, uint8_t) override {}
};

// Records what the rules print as the places of a page: the lines that
// stay on their rows first, then the other fixed lines, then the flowing
// text, so that text running into a fixed line is the one at fault.
class Recorder final : public rules::ScreenText {
public:
    void begin(const rules::Stretch& s) override {
        Place p;
        p.what = std::string(s.what);
        p.row = s.place.row;
        p.column = s.place.column;
        p.one_row = s.one_row;
        p.last_column = s.last_column;
        p.mark_column = s.mark_column;
        if (s.whole_row) {
            p.column = 0;
            p.parts.push_back(text(blanks.substr(0, s.place.column)));
        }
        places_.push_back(std::move(p));
        rank_.push_back(s.one_row ? 0 : s.fixed ? 1 : 2);
    }
    void message(uint16_t number, Field field) override { add({PartKind::message, number, field, {}, -1}); }
    void city_text(uint8_t city, uint8_t k) override { add({PartKind::city_text, k, Field::none, {}, city}); }
    void site_text(uint8_t site_code, uint8_t k) override { add({PartKind::kind_text, k, Field::none, {}, site_code}); }
    void tip(uint8_t) override { add({PartKind::tip, 0, Field::none, {}, -1}); }
    void put(uint8_t c) override { add(text(std::string(1, c == 0x0D ? '\n' : static_cast<char>(c)))); }
    void typed(std::string_view widest) override { add(text(widest)); }
    void kept_text(std::span<const uint8_t>, std::string_view widest) override { add(text(widest)); }

    std::vector<Place> places() const {
        std::vector<Place> out;
        for (int rank : {0, 1, 2})
            for (size_t i = 0; i < places_.size(); ++i)
                if (rank_[i] == rank) out.push_back(places_[i]);
        return out;
    }

private:
    static Part text(std::string_view s) { return {PartKind::text, 0, Field::none, std::string(s), -1}; }
    void add(Part p) {
        if (places_.empty()) begin({rules::places::page_top, "the page"});
        places_.back().parts.push_back(std::move(p));
    }
    std::vector<Place> places_;
    std::vector<int> rank_;
};

// Every screen of the game that shows a message: the rules' function that
// prints it, and the case it is laid out for. A new screen's text function
// gets its line here.
std::vector<Screen> game_screens() {
    std::vector<Screen> s;

    // New game setup: the questions, the names and the starting cities.
    s.push_back({"the mode question", Each::once, rules::mode_question_text});
    s.push_back({"the solo name prompt", Each::once, [](Machine& m, rules::ScreenText& out) {
                     WidestAnswers answers;
                     rules::name_prompts_text(m, out, '1', answers);
                 }});
    s.push_back({"the players' name prompts", Each::once, [](Machine& m, rules::ScreenText& out) {
                     WidestAnswers answers;
                     rules::name_prompts_text(m, out, '3', answers);
                 }});
    s.push_back({"the choice of starting cities", Each::once, rules::city_list_text});
    s.push_back({"the screen shown while agents are hidden", Each::once, rules::hiding_text});

    // The travel screen and the status screen, with either form of the tries.
    s.push_back({"the travel screen", Each::city, rules::travel_text, nullptr});
    s.push_back({"the status screen", Each::city, rules::status_text,
                 [](Machine& m) { m.game.arrest_tries[0] = 2; }});
    s.push_back({"the status screen at the last try", Each::city, rules::status_text,
                 [](Machine& m) { m.game.arrest_tries[0] = 1; }});

    // Arrest attempts and the end of a case.
    s.push_back({"the arrest of the villain", Each::once, [](Machine& m, rules::ScreenText& out) {
                     rules::arrest_text(m, out);
                     rules::case_end_text(m, out);
                 }});
    s.push_back({"the end of a lost case", Each::once, [](Machine& m, rules::ScreenText& out) {
                     rules::lost_case_text(m, out);
                     rules::case_end_text(m, out);
                 }});
    s.push_back({"the last failed arrest, with the hideout", Each::city,
                 [](Machine& m, rules::ScreenText& out) {
                     m.game.hideout_city[0] = m.rules.current_city;
                     m.game.player_city[0] = static_cast<uint8_t>(m.rules.current_city + 1);
                     rules::arrest_text(m, out);
                     rules::last_try_text(m, out);
                 }});

    // The site visit.
    using Print = void (*)(Machine&, rules::ScreenText&);
    s.push_back({"the arrival at a site", Each::kind, [](Machine& m, rules::ScreenText& out) {
                     rules::arrival_text(m, out);
                     rules::press_key_prompt_text(out);
                 }});
    s.push_back({"the site menu", Each::site, rules::site_menu_text});
    s.push_back({"the site menu at a known find", Each::site, rules::site_menu_text, [](Machine& m) {
                     m.game.site_state[m.rules.current_cell] = rules::site_find_known;
                     m.game.captures[0] = 1;
                 }});
    s.push_back({"a site with nothing there", Each::kind, [](Machine& m, rules::ScreenText& out) {
                     rules::nothing_text(m, out);
                     rules::press_key_prompt_text(out);
                 }});
    s.push_back({"an informant's tip", Each::kind_and_tip,
                 [](Machine& m, rules::ScreenText& out) { rules::tip_text(m, out, 0); }});
    s.push_back({"a tracked capture", Each::kind, [](Machine& m, rules::ScreenText& out) {
                     rules::capture_text(m, out);
                     rules::press_key_prompt_text(out);
                 }});
    const Print offer = [](Machine& m, rules::ScreenText& out) {
        if (!rules::offer_text(m, out)) rules::press_key_prompt_text(out);
    };
    s.push_back({"the paid-capture offer", Each::city, offer, [](Machine& m) { m.game.budget[0] = 10; }});
    s.push_back({"the paid-capture offer to a player short of money", Each::city, offer,
                 [](Machine& m) { m.game.budget[0] = 0; }});
    s.push_back({"a declined offer", Each::once, [](Machine& m, rules::ScreenText& out) {
                     rules::offer_answer_text(m, out, false);
                     rules::press_key_prompt_text(out);
                 }});
    s.push_back({"a paid capture", Each::once, [](Machine& m, rules::ScreenText& out) {
                     rules::offer_answer_text(m, out, true);
                     rules::press_key_prompt_text(out);
                 }});
    s.push_back({"a redeemed find", Each::once, [](Machine& m, rules::ScreenText& out) {
                     rules::redeem_text(m, out);
                     rules::press_key_prompt_text(out);
                 }});

    // The summary, for every tip held ten times, every kind of find ten
    // times, and each form of the captures line below none or ten finds.
    s.push_back({"the summary with a full list of tips", Each::tip, rules::summary_text, [](Machine& m) {
                     m.game.agent_count = most_agents;
                     for (auto& tracker : m.game.agent_tracker) tracker = 0;
                 }});
    s.push_back({"the summary's finds", Each::kind, rules::summary_text, [](Machine& m) {
                     m.game.find_last = most_finds - 1;
                     for (auto& find : m.game.find_list) find = m.rules.current_site_code;
                 }});
    for (unsigned finds : {0u, unsigned(most_finds)})
        for (uint8_t captures : {5, 1, 0}) {
            Screen summary{"the summary's captures", Each::once, rules::summary_text, nullptr};
            summary.finds = finds;
            summary.captures = captures;
            s.push_back(summary);
        }

    // The final list, the high-score tables and the new-game question.
    s.push_back({"the final scores", Each::once, rules::final_scores_text,
                 [](Machine& m) { m.game.last_player = most_players - 1; }});
    s.push_back({"the high-score tables", Each::once, rules::high_scores_text});
    s.push_back({"the new-game question", Each::once, startup::new_game_question_text});

    // Saving and restoring.
    s.push_back({"the save prompt", Each::once,
                 [](Machine& m, rules::ScreenText& out) { rules::slot_prompt_text(m, out, msg::save_heading); }});
    s.push_back({"the restore prompt", Each::once,
                 [](Machine& m, rules::ScreenText& out) { rules::slot_prompt_text(m, out, msg::restore_heading); }});
    return s;
}

// Where a character on a page comes from.
struct Source {
    const Text* text = nullptr;  // null: the rules' own characters
    std::string what;            // "message 0x18", "the currency of city \"cairo\""
};

struct Glyph {
    char c;
    int source;               // index into the page's sources
    bool field_start = false; // the first character of a field's value
};

// What a page is laid out for.
struct Subject {
    const City* city = nullptr;
    size_t site = 0;
    const SiteKind* kind = nullptr;
    const City* tip_city = nullptr;
    size_t tip = 0;
};

enum class Problem : uint8_t { missing, mark, mid_word, empty_row, off_bottom, runs_into, off_row, too_wide, mark_column };

class Checker {
public:
    Checker(const World& w, Diagnostics& d) : world_(w), d_(d) {
        for (const auto& m : w.messages) messages_[m.number] = &m.text;
        for (const auto& c : w.cities) cities_[c.id] = &c;
        for (const auto& k : w.kinds) kinds_[k.id] = &k;
        messages_file_ = w.messages.empty() ? SourceLocation{messages_path(), 1} : SourceLocation{w.messages[0].text.where.file, 1};
    }

    void run() {
        check_marks();
        for (const Screen& screen : game_screens()) {
            switch (screen.each) {
            case Each::once: page(screen, {}, ""); break;
            case Each::city:
                for (const auto& c : world_.cities) page(screen, {&c}, "in " + in_quotes(c.id));
                break;
            case Each::kind:
                for (const auto& k : world_.kinds) page(screen, {nullptr, 0, &k}, "of site kind " + in_quotes(k.id));
                break;
            case Each::site:
                for (const auto& c : world_.cities)
                    for (size_t i = 0; i < c.sites.size(); ++i) {
                        auto k = kinds_.find(c.sites[i].kind);
                        if (k == kinds_.end()) continue;
                        page(screen, {&c, i, k->second}, "at site " + std::to_string(i) + " of " + in_quotes(c.id));
                    }
                break;
            case Each::tip:
                for (const auto& c : world_.cities)
                    for (size_t t = 0; t < c.tips.size(); ++t)
                        page(screen, {&c, 0, nullptr, &c, t}, "with tip " + std::to_string(t) + " of " + in_quotes(c.id));
                break;
            case Each::kind_and_tip:
                for (const auto& k : world_.kinds)
                    for (const auto& c : world_.cities)
                        for (size_t t = 0; t < c.tips.size(); ++t)
                            page(screen, {&c, 0, &k, &c, t},
                                 "of site kind " + in_quotes(k.id) + " with tip " + std::to_string(t) + " of " + in_quotes(c.id));
                break;
            }
        }
    }

private:
    std::string messages_path() const {
        std::string file = world_.where.file;
        auto slash = file.find_last_of('/');
        return (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + "messages.toml";
    }

    void report(const SourceLocation& where, Problem problem, const std::string& what) {
        if (!seen_.insert({where.file, where.line, problem}).second) return;
        d_.error(where, what);
    }

    // Names, currencies, status lines, site names, the site kinds' texts and
    // the tips are printed with whatever field the rules chose last: a mark
    // in them would print a stray name or number.
    void check_marks() {
        auto check = [this](const Text& t, const std::string& what) {
            if (t.text.find('@') != std::string::npos)
                report(t.where, Problem::mark, what + " holds the substitution mark '@', but the rules choose no field for it");
        };
        for (const auto& c : world_.cities) {
            check(c.name, "the name of city " + in_quotes(c.id));
            check(c.currency, "the currency of city " + in_quotes(c.id));
            check(c.status, "the status line of city " + in_quotes(c.id));
            for (size_t i = 0; i < c.sites.size(); ++i)
                check(c.sites[i].name, "the name of site " + std::to_string(i) + " of city " + in_quotes(c.id));
            for (size_t i = 0; i < c.tips.size(); ++i) check(c.tips[i], "tip " + std::to_string(i) + " of city " + in_quotes(c.id));
        }
        for (const auto& k : world_.kinds) {
            const std::string of = " of site kind " + in_quotes(k.id);
            check(k.find, "the find" + of);
            check(k.arrival, "the arrival text" + of);
            check(k.action, "the action line" + of);
            check(k.lead, "the lead" + of);
            check(k.nothing, "the text for nothing there" + of);
        }
    }

    // The text a part prints for a subject, or nothing when the part has no
    // text there (a route or a site the city does not have).
    std::optional<Source> resolve(const Part& part, const Subject& s, const std::string& screen) {
        switch (part.kind) {
        case PartKind::message: {
            auto it = messages_.find(part.n);
            if (it == messages_.end()) {
                if (missing_.insert(part.n).second)
                    report(messages_file_, Problem::missing,
                           "message " + hex(part.n) + " is printed on " + screen + " but is not written");
                return Source{nullptr, ""};
            }
            return Source{it->second, "message " + hex(part.n)};
        }
        case PartKind::city_text: {
            if (part.of < 0 || size_t(part.of) >= world_.cities.size()) return std::nullopt;
            const City* c = &world_.cities[size_t(part.of)];
            switch (part.n) {
            case 0: return Source{&c->name, "the name of city " + in_quotes(c->id)};
            case 1: return Source{&c->currency, "the currency of city " + in_quotes(c->id)};
            case 2: return Source{&c->status, "the status line of city " + in_quotes(c->id)};
            default: {
                size_t site = part.n - 3;
                if (site >= c->sites.size()) return std::nullopt;
                return Source{&c->sites[site].name, "the name of site " + std::to_string(site) + " of city " + in_quotes(c->id)};
            }
            }
        }
        case PartKind::kind_text: {
            if (part.of < 0 || size_t(part.of) >= world_.kinds.size()) return std::nullopt;
            const SiteKind* k = &world_.kinds[size_t(part.of)];
            const std::string of = " of site kind " + in_quotes(k->id);
            switch (part.n) {
            case 0: return Source{&k->find, "the find" + of};
            case 1: return Source{&k->arrival, "the arrival text" + of};
            case 2: return Source{&k->action, "the action line" + of};
            case 3: return Source{&k->lead, "the lead" + of};
            default: return Source{&k->nothing, "the text for nothing there" + of};
            }
        }
        case PartKind::tip:
            if (!s.tip_city || s.tip >= s.tip_city->tips.size()) return std::nullopt;
            return Source{&s.tip_city->tips[s.tip], "tip " + std::to_string(s.tip) + " of city " + in_quotes(s.tip_city->id)};
        case PartKind::text: return Source{nullptr, ""};
        }
        return std::nullopt;
    }

    // The characters of a place, with the widest value at every mark.
    // Returns false when the place shows nothing for this subject.
    bool glyphs_of(const Place& place, const Subject& s, const std::string& screen, std::vector<Glyph>& out,
                   std::vector<Source>& sources) {
        for (const Part& part : place.parts) {
            auto source = resolve(part, s, screen);
            if (!source) return false;
            std::string_view chars = part.kind == PartKind::text ? part.literal
                                     : source->text             ? std::string_view(source->text->text)
                                                                : std::string_view();
            int index = static_cast<int>(sources.size());
            sources.push_back(*source);
            for (size_t i = 0; i < chars.size(); ++i) {
                char c = chars[i];
                if (c == '\r') {
                    if (i + 1 < chars.size() && chars[i + 1] == '\n') continue;  // one line break
                    c = '\n';
                }
                if (c == '@' && part.kind == PartKind::message) {
                    if (part.field == Field::none) {
                        report(source->text->where, Problem::mark,
                               source->what + " holds the substitution mark '@', but on " + screen +
                                   " the rules choose no field for it");
                        continue;
                    }
                    std::string_view value = widest(part.field);
                    for (size_t j = 0; j < value.size(); ++j) out.push_back({value[j], index, j == 0});
                    continue;
                }
                if (c == '@' && part.kind != PartKind::text) continue;  // reported by check_marks
                out.push_back({c, index, false});
            }
        }
        return true;
    }

    // The machine set up afresh for the subject as the rules find it: the
    // city as the current city, with its rate, routes and sites, and the site
    // kind as the current site's. The text functions touch only the game's
    // records, so one machine serves every page; null when the city lies
    // beyond what the case data can hold.
    Machine* machine_for(const Subject& s) {
        Machine* m = machine_.get();
        m->game = {};
        m->rules = rules::RulesState{};
        m->case_data = {};
        m->messages = {};
        m->console = {};
        m->line = {};
        auto& bytes = m->case_data.bytes;
        bytes[rules::CaseData::city_count_offset] =
            static_cast<uint8_t>(std::min<size_t>(world_.cities.size(), rules::max_cities));
        if (s.city) {
            size_t c = size_t(s.city - world_.cities.data());
            if (c >= size_t(rules::max_cities)) return nullptr;
            m->rules.current_city = static_cast<uint8_t>(c);
            m->rules.first_cell = static_cast<uint8_t>(c * 3);
            for (size_t i = 0; i < 3; ++i)
                bytes[rules::CaseData::city_rate_offset + c * 3 + i] = static_cast<uint8_t>(s.city->rate >> (8 * i));
            uint8_t routes = 0;
            for (const std::string& id : s.city->routes) {
                auto to = cities_.find(id);
                if (to == cities_.end() || routes == places::travel_last_route) break;
                bytes[rules::CaseData::route_table_offset + c * 5 + routes++] =
                    static_cast<uint8_t>(to->second - world_.cities.data());
            }
            bytes[rules::CaseData::route_last_offset + c] = static_cast<uint8_t>(routes - 1);
            m->rules.travel_last_item = routes;
            bytes[rules::CaseData::site_last_offset + c] = static_cast<uint8_t>(s.city->sites.size() - 1);
            m->game.player_site[0] = static_cast<uint8_t>(s.site);
            m->rules.current_cell = static_cast<uint8_t>(c * 3 + s.site);
        }
        if (s.kind) m->rules.current_site_code = static_cast<uint8_t>(s.kind - world_.kinds.data());
        return m;
    }

    void page(const Screen& screen, const Subject& s, const std::string& subject) {
        const std::string name = screen.name + (subject.empty() ? "" : " " + subject);
        Machine* m = machine_for(s);
        if (!m) return;
        m->game.find_last = screen.finds ? static_cast<uint8_t>(screen.finds - 1) : rules::empty_find_list;
        m->game.captures[0] = screen.captures;
        if (screen.arrange) screen.arrange(*m);
        Recorder out;
        screen.print(*m, out);
        Page p;
        for (const Place& place : out.places()) {
            std::vector<Glyph> glyphs;
            std::vector<Source> sources;
            if (!glyphs_of(place, s, screen.name, glyphs, sources)) continue;
            lay_out(p, place, glyphs, sources, name);
        }
    }

    // The console of one page: which place drew each cell, and the cursor.
    struct Page {
        std::array<std::array<int, console_columns>, console_rows> owner{};  // 0: blank, else place + 1
        std::vector<std::string> places;
        int row = 0;
        int column = 0;
        bool wrapped = false;  // the last character filled a row and moved the cursor down
        bool stuck = false;    // a line break or wrap on the bottom row: the cursor stays on row 24
    };

    // The real text to blame for the character at i: the rules' own
    // characters belong to the text printed next to them.
    static const Source* blame(const std::vector<Glyph>& glyphs, const std::vector<Source>& sources, size_t i) {
        for (size_t j = i + 1; j-- > 0;)
            if (sources[size_t(glyphs[j].source)].text) return &sources[size_t(glyphs[j].source)];
        for (size_t j = i + 1; j < glyphs.size(); ++j)
            if (sources[size_t(glyphs[j].source)].text) return &sources[size_t(glyphs[j].source)];
        return nullptr;
    }

    void lay_out(Page& p, const Place& place, const std::vector<Glyph>& glyphs, const std::vector<Source>& sources,
                 const std::string& screen) {
        const int me = static_cast<int>(p.places.size()) + 1;
        p.places.push_back(place.what);
        p.row = place.row;
        p.column = place.column;
        p.wrapped = p.stuck = false;
        const int first_row = p.row;
        auto fault = [&](size_t i, Problem problem, const std::string& what) {
            const Source* s = blame(glyphs, sources, i);
            if (!s) return;
            report(s->text->where, problem, s->what + " " + what + " on " + screen);
        };
        auto at = [](int r, int c) { return "row " + std::to_string(r) + ", column " + std::to_string(c); };
        auto new_line = [&p] {
            if (p.row == last_row)
                p.stuck = true;
            else
                ++p.row;
            p.column = 0;
        };
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const Glyph& g = glyphs[i];
            if (g.field_start && place.mark_column >= 0 && (p.row != first_row || p.column != place.mark_column)) {
                fault(i, Problem::mark_column,
                      "puts its field at " + at(p.row, p.column) + "; it must begin at column " +
                          std::to_string(place.mark_column) + " of row " + std::to_string(first_row) +
                          ", where the previous value is blanked");
                return;
            }
            if (g.c == '\n') {
                if (place.one_row) {
                    fault(i, Problem::off_row, "breaks the line in " + place.what + ", which stays on row " + std::to_string(first_row));
                    return;
                }
                if (p.wrapped) {
                    fault(i, Problem::empty_row,
                          "fills row " + std::to_string(p.row - 1) + " to its last column, so the line break after it leaves row " +
                              std::to_string(p.row) + " empty");
                    return;
                }
                new_line();
                continue;
            }
            if (p.stuck) {
                fault(i, Problem::off_bottom, "runs off the bottom row and overwrites row " + std::to_string(last_row));
                return;
            }
            if (place.one_row && p.row != first_row) {
                fault(i, Problem::off_row, "does not fit on row " + std::to_string(first_row) + " in " + place.what);
                return;
            }
            if (p.row == first_row && p.column > place.last_column) {
                fault(i, Problem::too_wide,
                      "reaches " + at(p.row, p.column) + " in " + place.what + ", which must end by column " +
                          std::to_string(place.last_column));
                return;
            }
            int other = p.owner[size_t(p.row)][size_t(p.column)];
            if (other && other != me) {
                fault(i, Problem::runs_into, "runs into " + p.places[size_t(other - 1)] + " at " + at(p.row, p.column));
                return;
            }
            p.owner[size_t(p.row)][size_t(p.column)] = me;
            p.wrapped = false;
            if (++p.column == console_columns) {
                bool more = i + 1 < glyphs.size() && glyphs[i + 1].c != '\n';
                if (more && place.one_row) {
                    fault(i + 1, Problem::off_row, "does not fit on row " + std::to_string(first_row) + " in " + place.what);
                    return;
                }
                if (more && g.c != ' ' && glyphs[i + 1].c != ' ') {
                    size_t begin = i, end = i + 1;
                    while (begin > 0 && glyphs[begin - 1].c != ' ' && glyphs[begin - 1].c != '\n') --begin;
                    while (end < glyphs.size() && glyphs[end].c != ' ' && glyphs[end].c != '\n') ++end;
                    std::string word;
                    for (size_t j = begin; j < end; ++j) word += glyphs[j].c;
                    fault(i + 1, Problem::mid_word,
                          "breaks the word " + in_quotes(word) + " at the end of row " + std::to_string(p.row));
                    return;
                }
                new_line();
                p.wrapped = true;
            }
        }
    }

    const World& world_;
    Diagnostics& d_;
    std::map<unsigned, const Text*> messages_;
    std::map<std::string, const City*> cities_;
    std::map<std::string, const SiteKind*> kinds_;
    SourceLocation messages_file_;
    std::set<unsigned> missing_;
    std::set<std::tuple<std::string, unsigned, Problem>> seen_;
    std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
};

}  // namespace

void check_screen_layout(const World& world, Diagnostics& diagnostics) { Checker(world, diagnostics).run(); }

}  // namespace data_tools
