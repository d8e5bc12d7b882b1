#include "tools/world_compiler/world_content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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

// Words of a city's name that many places share; alone they point nowhere.
// "Cape" is not one of them: among the world's cities it means Cape Town.
bool common_word(const std::string& w) {
    static const std::set<std::string> common = {"city", "town", "new", "san", "santa", "saint", "port", "los",
                                                 "las",  "del",  "the", "old", "north", "south", "of", "de"};
    return w.size() < 3 || common.count(w) > 0;
}

// Shorter names are matched as whole words only: "Rio" hides in too many words.
constexpr size_t part_match_length = 4;

// Whether a word of a text shows the one-word name `name`: the word begins
// with the name (KENYATTA shows "Kenya", CHINATOWN "China"), or the word is
// the name with its last letter or two changed ("Turkish", "Mexican",
// "Italian"). Other forms ("Thai", "Uzbek") are written as other names.
bool word_shows(const std::string& word, const std::string& name) {
    if (word == name) return true;
    if (name.size() < part_match_length) return false;
    if (word.compare(0, name.size(), name) == 0) return true;
    size_t prefix = 0;
    while (prefix < word.size() && prefix < name.size() && word[prefix] == name[prefix]) ++prefix;
    return prefix >= part_match_length && prefix + 2 >= name.size();
}

// A name that points to a city: its name, a distinctive word of it, its
// country, or one of its other names.
struct Name {
    std::vector<std::string> words;
    std::string shown;  // as the city's file writes it
    std::string what;   // "its city's name", "its country", ...
    const City* city;
};

bool text_shows(const std::vector<std::string>& words, const Name& n) {
    if (n.words.size() > 1) return holds_phrase(words, n.words);
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return word_shows(w, n.words[0]); });
}

std::vector<Name> names_of(const City& c) {
    std::vector<Name> names;
    auto add = [&](const std::string& text, const std::string& what) {
        auto w = words_of(text);
        if (!w.empty()) names.push_back({w, text, what, &c});
    };
    add(c.name.text, "its city's name");
    auto name_words = words_of(c.name.text);
    if (name_words.size() > 1)
        for (const auto& w : name_words)
            if (!common_word(w)) names.push_back({{w}, w, "a word of its city's name", &c});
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

// The cities a name points to: every city that has it among its names
// ("China" points to Beijing and to Hong Kong).
std::string cities_named(const std::vector<Name>& all, const Name& n) {
    std::vector<std::string> out;
    for (const auto& other : all)
        if (other.words == n.words && std::find(out.begin(), out.end(), other.city->name.text) == out.end())
            out.push_back(other.city->name.text);
    std::string joined;
    for (size_t i = 0; i < out.size(); ++i)
        joined += (i == 0 ? "" : i + 1 == out.size() ? " or " : ", ") + in_quotes(out[i]);
    return joined;
}

void check_names(const World& w, Diagnostics& d) {
    std::vector<Name> all;
    for (const auto& c : w.cities)
        for (auto& n : names_of(c)) all.push_back(std::move(n));

    for (const auto& c : w.cities) {
        if (c.country.text.empty()) d.error(c.where, "city " + in_quotes(c.id) + " has no country");
        auto own = names_of(c);
        auto check = [&](const Text& t, const std::string& what, bool other_cities) {
            auto words = words_of(t.text);
            for (const auto& n : own)
                if (text_shows(words, n)) {
                    d.error(t.where, what + " " + in_quotes(t.text) + " shows " + in_quotes(n.shown) + ", " + n.what +
                                         " (" + in_quotes(c.name.text) + ")");
                    return;
                }
            if (!other_cities) return;
            for (const auto& n : all)
                if (n.city != &c && text_shows(words, n) &&
                    std::none_of(own.begin(), own.end(), [&](const Name& o) { return o.words == n.words; })) {
                    d.error(t.where, what + " " + in_quotes(t.text) + " shows " + in_quotes(n.shown) +
                                         ", which points to another city: " + cities_named(all, n));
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

// A landmark stands in its city or at its edge. The centre of a great city
// lies some 15 to 25 km from the edge of its built-up area, so 20 km keeps
// the landmarks of a city's outer districts (Xochimilco, the Summer Palace,
// Palm Jumeirah) and refuses the sights of a day trip out of town (the
// Great Wall, Cape Point, Teotihuacan, Lantau's Big Buddha).
constexpr double max_landmark_km = 20;

double distance_km(const Place& a, const Place& b) {
    constexpr double earth_radius_km = 6371.0;
    constexpr double radian = 3.14159265358979323846 / 180;
    double dlat = (b.lat - a.lat) * radian, dlon = (b.lon - a.lon) * radian;
    double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
               std::cos(a.lat * radian) * std::cos(b.lat * radian) * std::sin(dlon / 2) * std::sin(dlon / 2);
    return 2 * earth_radius_km * std::asin(std::min(1.0, std::sqrt(h)));
}

std::string kilometres(double km) { return std::to_string(static_cast<long>(std::lround(km))) + " km"; }

// A landmark or a site stands at most max_landmark_km from its city's
// centre, and nearer to it than to any other city.
void check_place(const World& w, const City& c, const Text& t, const std::string& what,
                 const std::optional<Place>& at, Diagnostics& d) {
    if (!at) {
        d.error(t.where, what + " " + in_quotes(t.text) + " has no lat and lon: say where it stands");
        return;
    }
    if (!c.place) return;
    double km = distance_km(*c.place, *at);
    if (km > max_landmark_km) {
        d.error(t.where, what + " " + in_quotes(t.text) + " stands " + kilometres(km) + " from the centre of " +
                             in_quotes(c.name.text) + ", more than " + kilometres(max_landmark_km) + ": a " + what +
                             " stands in its city");
        return;
    }
    for (const auto& other : w.cities)
        if (&other != &c && other.place && distance_km(*other.place, *at) < km)
            d.error(t.where, what + " " + in_quotes(t.text) + " stands nearer to " + in_quotes(other.name.text) +
                                 " than to its own city: are lat and lon right?");
}

void check_places(const World& w, Diagnostics& d) {
    for (const auto& c : w.cities) {
        if (!c.place) d.error(c.where, "city " + in_quotes(c.id) + " has no lat and lon");
        for (size_t i = 0; i < c.landmarks.size() && i < c.landmark_places.size(); ++i)
            check_place(w, c, c.landmarks[i], "landmark", c.landmark_places[i], d);
        for (const auto& s : c.sites) check_place(w, c, s.name, "site", s.place, d);
    }
}

// The texts of the site kinds end in words of their own: a player who
// visits thirty sites notices "nothing else happens" the second time.
void check_site_endings(const World& w, Diagnostics& d) {
    struct Seen {
        const Text* text;
        const SiteKind* kind;
        const char* what;
    };
    std::map<std::string, Seen> endings;
    for (const auto& k : w.kinds)
        for (auto [t, what] : {std::pair{&k.arrival, "arrival text"}, std::pair{&k.lead, "lead"},
                               std::pair{&k.nothing, "text for nothing there"}}) {
            auto words = words_of(t->text);
            if (words.size() < 2) continue;
            std::string key = words[words.size() - 2] + " " + words.back();
            auto [it, fresh] = endings.emplace(key, Seen{t, &k, what});
            if (!fresh)
                d.error(t->where, std::string("the ") + what + " of site kind " + in_quotes(k.id) + " ends with \"" +
                                      key + "\", as the " + it->second.what + " of site kind " +
                                      in_quotes(it->second.kind->id) + " does (" + place(it->second.text->where) +
                                      "): end each in words of its own");
        }
}

// A site's own name, without its article: "Stanley Park", "Grand Central".
std::vector<std::string> site_words(const Site& s) {
    auto words = words_of(s.name.text);
    if (!words.empty() && (words[0] == "the" || words[0] == "a")) words.erase(words.begin());
    return words;
}

// A tip or landmark that names another city's site sends the player there.
void check_other_sites(const World& w, Diagnostics& d) {
    for (const auto& c : w.cities) {
        auto check = [&](const Text& t, const std::string& what) {
            auto words = words_of(t.text);
            for (const auto& other : w.cities) {
                if (&other == &c) continue;
                for (const auto& s : other.sites) {
                    auto name = site_words(s);
                    if (name.size() >= 2 && holds_phrase(words, name))
                        d.error(t.where, what + " " + in_quotes(t.text) + " names " + in_quotes(s.name.text) +
                                             ", a site of " + in_quotes(other.id));
                }
            }
        };
        for (const auto& t : c.tips) check(t, "tip");
        for (const auto& l : c.landmarks) check(l, "landmark");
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
    check_places(world, d);
    check_site_endings(world, d);
    check_other_sites(world, d);
    check_currencies(world, d);
    check_routes(world, d);
}

}  // namespace data_tools
