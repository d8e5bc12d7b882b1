#include "tools/world_compiler/world_content.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace data_tools {

namespace {

constexpr size_t max_routes = 5;

// The words of a text, in lower case: runs of letters and digits.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            word += static_cast<char>(std::tolower(u));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Whether the words of `phrase` stand one after another in `words`.
bool holds_phrase(const std::vector<std::string>& words, const std::vector<std::string>& phrase) {
    if (phrase.empty() || phrase.size() > words.size()) return false;
    for (size_t i = 0; i + phrase.size() <= words.size(); ++i)
        if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(i))) return true;
    return false;
}

// Words of a city's name that many names share; alone they give nothing away.
bool common_word(const std::string& w) {
    static const std::set<std::string> common = {"city", "town", "new", "cape", "san", "santa", "saint", "port",
                                                 "los",  "las",  "del", "the",  "old", "north", "south"};
    return w.size() < 3 || common.count(w) > 0;
}

struct Name {
    std::vector<std::string> words;
    std::string shown;  // as the city's file writes it
    std::string what;   // "its city's name", "its country", ...
};

std::vector<Name> names_giving_away(const City& c) {
    std::vector<Name> names;
    auto add = [&names](const std::string& text, const std::string& what) {
        auto w = words_of(text);
        if (!w.empty()) names.push_back({w, text, what});
    };
    add(c.name.text, "its city's name");
    auto name_words = words_of(c.name.text);
    if (name_words.size() > 1)
        for (const auto& w : name_words)
            if (!common_word(w)) names.push_back({{w}, w, "a word of its city's name"});
    add(c.country.text, "its city's country");
    for (const auto& o : c.other_names) add(o.text, "another name of its city");
    return names;
}

size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::string place(const SourceLocation& where) { return where.file + ":" + std::to_string(where.line); }

void check_names(const World& w, Diagnostics& d) {
    std::vector<std::pair<std::vector<std::string>, const City*>> city_names;
    for (const auto& c : w.cities) city_names.emplace_back(words_of(c.name.text), &c);

    for (const auto& c : w.cities) {
        if (c.country.text.empty()) d.error(c.where, "city " + in_quotes(c.id) + " has no country");
        auto names = names_giving_away(c);
        auto check = [&](const Text& t, const std::string& what, bool other_cities) {
            auto words = words_of(t.text);
            for (const auto& n : names)
                if (holds_phrase(words, n.words)) {
                    d.error(t.where, what + " " + in_quotes(t.text) + " holds " + in_quotes(n.shown) + ", " + n.what);
                    return;
                }
            if (!other_cities) return;
            for (const auto& [other, city] : city_names)
                if (city != &c && holds_phrase(words, other)) {
                    d.error(t.where, what + " " + in_quotes(t.text) + " names another city, " + in_quotes(city->name.text));
                    return;
                }
        };
        for (const auto& t : c.tips) check(t, "tip", true);
        for (const auto& l : c.landmarks) check(l, "landmark", true);
        for (const auto& s : c.sites) check(s.name, "site name", false);

        // A landmark that a site also shows is spelt as the site spells it.
        for (const auto& l : c.landmarks)
            for (const auto& lw : words_of(l.text))
                for (const auto& s : c.sites)
                    for (const auto& sw : words_of(s.name.text)) {
                        if (lw.size() < 6 || sw.size() < 6) continue;
                        // "PYRAMID" and "pyramids" are the same word.
                        if (lw.compare(0, sw.size(), sw) == 0 || sw.compare(0, lw.size(), lw) == 0) continue;
                        // A letter in four may differ: near enough to be the same name misspelt.
                        size_t apart = edit_distance(lw, sw);
                        if (apart >= 1 && apart <= std::max<size_t>(1, std::min(lw.size(), sw.size()) / 4))
                            d.error(l.where, "landmark " + in_quotes(l.text) + " spells \"" + lw + "\" as the site " +
                                                 in_quotes(s.name.text) + " (" + place(s.name.where) + ") does not");
                    }
    }

    // A landmark belongs to one city, and a tip that names another city's
    // landmark sends the player there.
    std::map<std::string, std::pair<const Text*, const City*>> landmarks;
    for (const auto& c : w.cities)
        for (const auto& l : c.landmarks) {
            std::string key;
            for (const auto& word : words_of(l.text)) key += word + " ";
            auto [it, fresh] = landmarks.emplace(key, std::make_pair(&l, &c));
            if (!fresh)
                d.error(l.where, "landmark " + in_quotes(l.text) + " is also a landmark of " +
                                     in_quotes(it->second.second->id) + " (" + place(it->second.first->where) + ")");
        }
    for (const auto& c : w.cities)
        for (const auto& t : c.tips) {
            auto words = words_of(t.text);
            for (const auto& [key, owner] : landmarks) {
                if (owner.second == &c) continue;
                if (holds_phrase(words, words_of(owner.first->text)))
                    d.error(t.where, "tip " + in_quotes(t.text) + " names " + in_quotes(owner.first->text) +
                                         ", a landmark of " + in_quotes(owner.second->id));
            }
        }

    std::map<std::string, const Text*> tips;
    for (const auto& c : w.cities)
        for (const auto& t : c.tips) {
            auto [it, fresh] = tips.emplace(t.text, &t);
            if (!fresh) d.error(t.where, "tip " + in_quotes(t.text) + " is also the tip at " + place(it->second->where));
        }
}

void check_currencies(const World& w, Diagnostics& d) {
    std::map<std::string, const City*> by_name;
    for (const auto& c : w.cities) {
        std::string key;
        for (const auto& word : words_of(c.currency.text)) key += word + " ";
        if (key.empty()) continue;
        auto [it, fresh] = by_name.emplace(key, &c);
        if (!fresh && it->second->rate != c.rate)
            d.error(c.currency.where, "currency " + in_quotes(c.currency.text) + " of " + in_quotes(c.id) +
                                          " has the name of the currency of " + in_quotes(it->second->id) + " (" +
                                          place(it->second->currency.where) +
                                          ") but another rate: name each currency so that a player can tell them apart");
    }
}

void check_routes(const World& w, Diagnostics& d) {
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < w.cities.size(); ++i) index[w.cities[i].id] = i;
    size_t n = w.cities.size();
    std::vector<std::vector<size_t>> out(n), in(n);
    for (size_t i = 0; i < n; ++i)
        for (const auto& to : w.cities[i].routes)
            if (auto it = index.find(to); it != index.end() && it->second != i) {
                out[i].push_back(it->second);
                in[it->second].push_back(i);
            }

    for (size_t i = 0; i < n; ++i) {
        const City& c = w.cities[i];
        for (size_t r = 0; r < c.routes.size(); ++r) {
            auto it = index.find(c.routes[r]);
            if (it == index.end() || it->second == i) continue;
            const City& back = w.cities[it->second];
            bool returns = std::find(back.routes.begin(), back.routes.end(), c.id) != back.routes.end();
            if (!returns && back.routes.size() < max_routes)
                d.error(c.route_where[r], "route to " + in_quotes(back.id) + " has no flight back, and " +
                                              in_quotes(back.id) + " has room for one (" + place(back.where) + ")");
        }
    }

    if (n == 0) return;
    auto reach = [n](const std::vector<std::vector<size_t>>& edges) {
        std::vector<bool> seen(n, false);
        std::vector<size_t> todo = {0};
        seen[0] = true;
        while (!todo.empty()) {
            size_t at = todo.back();
            todo.pop_back();
            for (size_t next : edges[at])
                if (!seen[next]) {
                    seen[next] = true;
                    todo.push_back(next);
                }
        }
        return seen;
    };
    auto forward = reach(out), backward = reach(in);
    const std::string& first = w.cities[0].id;
    for (size_t i = 1; i < n; ++i) {
        if (!forward[i])
            d.error(w.cities[i].where, "no flights lead from " + in_quotes(first) + " to " + in_quotes(w.cities[i].id));
        if (!backward[i])
            d.error(w.cities[i].where, "no flights lead from " + in_quotes(w.cities[i].id) + " to " + in_quotes(first));
    }
}

}  // namespace

void check_world_content(const World& world, Diagnostics& d) {
    check_names(world, d);
    check_currencies(world, d);
    check_routes(world, d);
}

}  // namespace data_tools
