/*
 * Reads a world's TOML sources (world.toml, one file per city, sites.toml, messages.toml) into a
 * World, and turns the message names into the text of a C++ header. Each file goes through parse
 * and then a TableReader, which checks types, ranges and unknown keys as the values are copied
 * out. Problems go to the shared Diagnostics and reading carries on, so half-filled records can
 * stay in the result; a caller must ask Diagnostics::any() before using it. read_world loads the
 * cities and site kinds first and runs check_references last, since that compares them with one
 * another.
 */
#include "tools/world_sources/world_sources.h"

#include <toml++/toml.h>

#include <algorithm>
#include <map>
#include <set>

namespace data_tools {

namespace {

namespace fs = std::filesystem;

// The limits on counts are inclusive and are handed to TableReader::array, which reports a wrong
// count but still returns the array for its entries to be checked.
constexpr size_t max_cities = 32;
constexpr size_t max_routes = 5;
constexpr size_t max_sites = 3;
constexpr size_t max_marker_parts = 128;
constexpr size_t landmarks_per_city = 4;
constexpr size_t tips_per_city = 3;
// Widths are compared with std::string::size, so they count bytes: a letter that takes two bytes
// in UTF-8 uses up two places.
constexpr size_t landmark_width = 15;
constexpr size_t landmark_min_letters = 7;
constexpr size_t find_width = 19;        // a find fills one of the summary's two columns
constexpr size_t city_name_width = 18;   // a travel menu item: mark, space and name in 20 columns
// Codes run from 0 to 50, so sites.toml may define at most 51 kinds, which is the max_site_code +
// 1 passed in read_kinds.
constexpr unsigned max_site_code = 50;
constexpr unsigned max_message_number = 0x37F;
// With at most 3 sites in a city, reaching 30 takes at least 10 cities.
constexpr size_t sites_for_six_players = 30;

// A city's id also becomes its file name under cities/. As '/' and '.' are not accepted, an id
// that passes cannot lead out of that folder or carry an extension of its own.
bool valid_id(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Reads the keys of one table, reports wrong types and values at their
// lines, and at the end every key that no reader asked for.
class TableReader {
public:
    // The context is put before most messages of this reader, as in "site 0: missing key ...". The
    // table and the diagnostics are held by reference and are used again in the destructor, so
    // both must outlive the reader; declare the parsed table first.
    TableReader(const toml::table& table, std::string file, Diagnostics& d, std::string context)
        : table_(table), file_(std::move(file)), d_(d), context_(std::move(context)) {}

    // A copy would have its own known_ set and its own destructor, and would report unknown keys a
    // second time.
    TableReader(const TableReader&) = delete;
    // The check for unknown keys runs when the reader goes out of scope, so each key the format
    // allows must have been asked for by then, even if it is optional and absent.
    ~TableReader() {
        for (auto&& [key, node] : table_) {
            (void)node;
            if (!known_.count(std::string(key.str())))
                d_.error(at(key.source()), prefix() + "unknown key " + in_quotes(key.str()));
        }
    }

    SourceLocation at(const toml::source_region& region) const {
        return {file_, region.begin.line ? region.begin.line : table_line()};
    }
    SourceLocation at(const toml::node& node) const { return at(node.source()); }
    SourceLocation here() const { return {file_, table_line()}; }
    std::string prefix() const { return context_.empty() ? "" : context_ + ": "; }
    Diagnostics& diagnostics() { return d_; }
    const std::string& file() const { return file_; }

    // The key is marked as known before the lookup, whether or not it is there. Pass required =
    // false for optional keys: the result is then null without a report.
    const toml::node* node(std::string_view key, bool required = true) {
        known_.insert(std::string(key));
        const toml::node* n = table_.get(key);
        if (!n && required) d_.error(here(), prefix() + "missing key " + in_quotes(key));
        return n;
    }

    // The key is required here. For an optional string, call node(key, false) first and pass what
    // it finds to text_of.
    std::optional<Text> text(std::string_view key) {
        const toml::node* n = node(key);
        if (!n) return std::nullopt;
        return text_of(*n, std::string(key));
    }

    // Takes the node itself, so it also serves array entries and values whose key was read
    // elsewhere; `what` is how the message names it. The returned Text keeps its location, so
    // later checks can point at the same line.
    std::optional<Text> text_of(const toml::node& n, const std::string& what) {
        if (const auto* s = n.as_string()) return Text{s->get(), at(n)};
        d_.error(at(n), prefix() + what + " must be a string");
        return std::nullopt;
    }

    std::optional<int64_t> integer(std::string_view key, int64_t low, int64_t high) {
        const toml::node* n = node(key);
        if (!n) return std::nullopt;
        return integer_of(*n, std::string(key), low, high);
    }

    // Both bounds are inclusive. A floating-point value such as 3.0 is refused, not rounded. A
    // rate of -1 gives "rate is -1, not 0 to 16777215". An empty result has already been reported,
    // so callers just skip the value.
    std::optional<int64_t> integer_of(const toml::node& n, const std::string& what, int64_t low, int64_t high) {
        const auto* i = n.as_integer();
        if (!i) {
            d_.error(at(n), prefix() + what + " must be a whole number");
            return std::nullopt;
        }
        int64_t v = i->get();
        if (v < low || v > high) {
            d_.error(at(n), prefix() + what + " is " + std::to_string(v) + ", not " + std::to_string(low) + " to " +
                                std::to_string(high));
            return std::nullopt;
        }
        return v;
    }

    // An optional number, whole or not, within [low, high].
    std::optional<double> optional_number(std::string_view key, double low, double high) {
        const toml::node* n = node(key, false);
        if (!n) return std::nullopt;
        double v = 0;
        if (const auto* f = n->as_floating_point())
            v = f->get();
        else if (const auto* i = n->as_integer())
            v = static_cast<double>(i->get());
        else {
            d_.error(at(*n), prefix() + std::string(key) + " must be a number");
            return std::nullopt;
        }
        // Written as a negated range test so that TOML's nan, for which both comparisons are
        // false, is refused too.
        if (!(v >= low && v <= high)) {
            // The bounds passed in are whole numbers, so the casts to int print them as -90 and 90
            // without decimals and lose nothing.
            d_.error(at(*n), prefix() + std::string(key) + " must lie between " + std::to_string(int(low)) + " and " +
                                 std::to_string(int(high)));
            return std::nullopt;
        }
        return v;
    }

    // lat and lon, both or neither.
    std::optional<Place> optional_place() {
        // Both keys are read before either is tested, so that both are marked as known and a fault
        // in each is reported in one run.
        auto lat = optional_number("lat", -90, 90);
        auto lon = optional_number("lon", -180, 180);
        if (lat && lon) return Place{*lat, *lon};
        if (lat || lon) {
            // Points the message at the one value that could be read, as that is the line the
            // writer has to complete or remove.
            const toml::node* given = table_.get(lat ? "lat" : "lon");
            d_.error(given ? at(*given) : here(), prefix() + "lat and lon go together: give both or neither");
        }
        return std::nullopt;
    }

    // An array of `min` to `max` entries.
    const toml::array* array(std::string_view key, size_t min, size_t max) {
        const toml::node* n = node(key);
        if (!n) return nullptr;
        const auto* a = n->as_array();
        if (!a) {
            d_.error(at(*n), prefix() + std::string(key) + " must be an array");
            return nullptr;
        }
        // A wrong count is reported, yet the array is still returned so that its entries are
        // checked in the same run. Callers therefore can't rely on the size lying within min and
        // max.
        if (a->size() < min || a->size() > max) {
            std::string want = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
            d_.error(at(*n), prefix() + std::string(key) + " holds " + std::to_string(a->size()) + " entries, not " + want);
        }
        return a;
    }

    // Entries that are not strings are reported and left out, so the result can be shorter than
    // the array and its indexes need not match the array's.
    std::vector<Text> texts(std::string_view key, size_t min, size_t max) {
        std::vector<Text> out;
        const toml::array* a = array(key, min, max);
        if (!a) return out;
        for (const auto& n : *a)
            if (auto t = text_of(n, std::string(key) + " entry")) out.push_back(*t);
        return out;
    }

private:
    unsigned table_line() const { return table_.source().begin.line ? table_.source().begin.line : 1; }

    const toml::table& table_;
    std::string file_;
    Diagnostics& d_;
    std::string context_;
    // Keys asked for so far, present or not; the destructor reports the table's keys that are not
    // in it.
    std::set<std::string> known_;
};

std::optional<toml::table> parse(const fs::path& path, Diagnostics& d) {
    std::string file = path.string();
    if (!fs::exists(path)) {
        d.error({file, 1}, "no such file");
        return std::nullopt;
    }
    try {
        return toml::parse_file(file);
    } catch (const toml::parse_error& e) {
        d.error({file, e.source().begin.line ? e.source().begin.line : 1}, std::string(e.description()));
        return std::nullopt;
    }
}

// Stops at the first fault, so a landmark gets at most one message. The length is tested first,
// then each character, and the letters are counted last.
void check_landmark(const Text& t, TableReader& r) {
    const std::string& s = t.text;
    std::string what = r.prefix() + "landmark " + in_quotes(s);
    if (s.size() > landmark_width) {
        r.diagnostics().error(t.where, what + " is longer than 15 characters");
        return;
    }
    for (char c : s) {
        // Through unsigned char, the bytes of a non-ASCII UTF-8 letter are 0x80 or more and fail
        // the upper bound, whatever the sign of char on the platform.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7D) {
            r.diagnostics().error(t.where, what + " holds a character that cannot be shown");
            return;
        }
        if (c >= 'a' && c <= 'z') {
            r.diagnostics().error(t.where, what + " must be written in capitals");
            return;
        }
        if (c == '-') {
            r.diagnostics().error(t.where, what + " holds a '-', which would look like a hidden letter");
            return;
        }
    }
    // Everything but a space counts as a letter, digits and punctuation included: "SKY TOWER" is 9
    // characters long and has 3 + 5 = 8 letters, which is enough.
    size_t letters = static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return c != ' '; }));
    if (letters < landmark_min_letters)
        r.diagnostics().error(t.where, what + " has " + std::to_string(letters) + " letters, fewer than 7");
}

void check_width(const Text& t, size_t width, const std::string& what, Diagnostics& d) {
    if (t.text.size() > width)
        d.error(t.where, what + " " + in_quotes(t.text) + " is longer than " + std::to_string(width) + " characters");
}

// Returns nothing only when the file cannot be parsed. With any other fault the city is still
// returned, with the faulty fields left at their defaults, so that check_references can go on to
// test its routes and sites.
std::optional<City> read_city(const fs::path& path, const std::string& id, Diagnostics& d) {
    auto table = parse(path, d);
    if (!table) return std::nullopt;
    City city;
    city.id = id;
    city.where = {path.string(), 1};
    TableReader r(*table, path.string(), d, "");
    if (auto t = r.text("name")) {
        city.name = *t;
        check_width(city.name, city_name_width, "city name", d);
    }
    if (auto t = r.text("currency")) city.currency = *t;
    if (auto t = r.text("status")) city.status = *t;
    // node() with required = false comes first because text() would report the missing key;
    // without a country the field keeps its default.
    if (const toml::node* n = r.node("country", false))
        if (auto t = r.text_of(*n, "country")) city.country = *t;
    if (r.node("other_names", false)) city.other_names = r.texts("other_names", 1, 16);
    // The upper bound 0xFFFFFF is the largest value that fits in 24 bits, so the cast to uint32_t
    // loses nothing.
    if (auto v = r.integer("rate", 0, 0xFFFFFF)) {
        city.rate = static_cast<uint32_t>(*v);
        // The second lookup cannot return null, since integer() has just read a value under this
        // key. It is made only for the line number.
        city.rate_where = r.at(*r.node("rate"));
    }
    if (const auto* routes = r.array("routes", 1, max_routes)) {
        for (const auto& n : *routes) {
            if (auto t = r.text_of(n, "routes entry")) {
                // routes and route_where are filled together, so entry i of one belongs to entry i
                // of the other; check_references depends on this when it reports a route.
                city.routes.push_back(t->text);
                city.route_where.push_back(t->where);
            }
        }
    }
    if (const auto* markers = r.array("markers", 1, max_marker_parts)) {
        for (const auto& n : *markers) {
            const auto* point = n.as_array();
            // The size is tested before the elements are taken, as (*point)[0] and (*point)[1]
            // below need both to exist.
            if (!point || point->size() != 2) {
                d.error(r.at(n), "a marker part must be a seed point [x, y]");
                continue;
            }
            // Both coordinates are read before the point is added, so two bad ones give two
            // messages. A part with either one bad is dropped.
            auto x = r.integer_of((*point)[0], "marker x", 0, 511);
            auto y = r.integer_of((*point)[1], "marker y", 0, 255);
            if (x && y) city.markers.push_back({static_cast<unsigned>(*x), static_cast<unsigned>(*y)});
        }
    }
    city.place = r.optional_place();
    // A landmark is its name, or a table of its name and where it stands:
    // { name = "SKY TOWER", lat = -36.8485, lon = 174.7621 }.
    if (const auto* landmarks = r.array("landmarks", landmarks_per_city, landmarks_per_city)) {
        for (const auto& n : *landmarks) {
            if (const auto* t = n.as_table()) {
                TableReader lr(*t, path.string(), d, "landmark");
                if (auto name = lr.text("name")) {
                    city.landmarks.push_back(*name);
                    // One place is added for each landmark name, an empty one if no position is
                    // given, so that landmarks and landmark_places stay the same length and share
                    // their indexes.
                    city.landmark_places.push_back(lr.optional_place());
                }
            } else if (auto name = r.text_of(n, "landmarks entry")) {
                city.landmarks.push_back(*name);
                city.landmark_places.push_back(std::nullopt);
            }
        }
    }
    for (const auto& l : city.landmarks) check_landmark(l, r);
    city.tips = r.texts("tips", tips_per_city, tips_per_city);
    if (const auto* sites = r.array("sites", 1, max_sites)) {
        for (size_t i = 0; i < sites->size(); ++i) {
            const toml::node& n = *sites->get(i);
            const auto* t = n.as_table();
            if (!t) {
                d.error(r.at(n), "a site must be a table with a name and a kind");
                continue;
            }
            // Sites are numbered from 0 in the messages: the first one in the file is "site 0".
            TableReader sr(*t, path.string(), d, "site " + std::to_string(i));
            Site site;
            if (auto name = sr.text("name")) site.name = *name;
            if (auto kind = sr.text("kind")) {
                site.kind = kind->text;
                site.kind_where = kind->where;
            }
            site.place = sr.optional_place();
            // A site is added even if its name or kind is missing, so it still counts towards the
            // number of sites that check_references asks for.
            city.sites.push_back(site);
        }
    }
    return city;
}

// Kinds with faults are kept as well, so that their codes and ids still take part in the later
// checks for duplicates.
std::vector<SiteKind> read_kinds(const fs::path& path, Diagnostics& d) {
    std::vector<SiteKind> kinds;
    auto table = parse(path, d);
    if (!table) return kinds;
    TableReader r(*table, path.string(), d, "");
    const auto* list = r.array("kind", 1, max_site_code + 1);
    if (!list) return kinds;
    for (const auto& n : *list) {
        const auto* t = n.as_table();
        if (!t) {
            d.error(r.at(n), "a site kind must be a table");
            continue;
        }
        SiteKind kind;
        kind.where = r.at(n);
        std::string context = "site kind";
        // The id is looked up directly because the context must be ready before kr is constructed.
        // It makes the messages name the kind, and the "id" key is still read and checked through
        // kr below.
        if (const auto* id = t->get("id"); id && id->is_string()) context += " " + in_quotes(id->as_string()->get());
        TableReader kr(*t, path.string(), d, context);
        if (auto id = kr.text("id")) {
            kind.id = id->text;
            // Moves the kind's location from its table to the line of its id, which is the place a
            // message about a duplicate code refers to.
            kind.where = id->where;
            if (!valid_id(kind.id)) d.error(id->where, "a site kind's id is written in a-z, 0-9, '_' and '-'");
        }
        if (auto code = kr.integer("code", 0, max_site_code)) {
            kind.code = static_cast<unsigned>(*code);
            kind.code_where = kr.at(*kr.node("code"));
        }
        if (auto t2 = kr.text("find")) {
            kind.find = *t2;
            check_width(kind.find, find_width, "find", d);
        }
        if (auto t2 = kr.text("arrival")) kind.arrival = *t2;
        if (auto t2 = kr.text("action")) kind.action = *t2;
        if (auto t2 = kr.text("lead")) kind.lead = *t2;
        if (auto t2 = kr.text("nothing")) kind.nothing = *t2;
        kinds.push_back(kind);
    }
    return kinds;
}

// Takes decimal, or hexadecimal after 0x or 0X: "42" and "0x2A" (2 * 16 + 10) both give 42. Gives
// nothing for any other text; the range is left to the caller.
std::optional<unsigned> message_number(std::string_view key) {
    std::string s(key);
    int base = 10;
    // Asking for more than two characters leaves a bare "0x" to be read as decimal, where the 'x'
    // is refused.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s = s.substr(2);
        base = 16;
    }
    // Six digits give at most 0xFFFFFF, or 999999 in decimal, so the sum below cannot overflow a
    // 32-bit unsigned.
    if (s.empty() || s.size() > 6) return std::nullopt;
    unsigned value = 0;
    for (char c : s) {
        // Characters that are no digit in either base become 99, which fails the test against the
        // base. So does a hexadecimal letter without the prefix: in "2A" the A is 10, not below
        // 10.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        if (digit >= base) return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    return value;
}

// A name becomes a C++ constant: an identifier, and none of the language's
// lower-case keywords.
bool valid_name(std::string_view name) {
    static const std::set<std::string_view> keywords = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
        "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
        "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
        "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
        "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
        "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
    if (name.empty() || name.size() > 40 || !(name[0] >= 'a' && name[0] <= 'z')) return false;
    if (keywords.count(name)) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Needs the finished list of messages, since a name may only stand for a number that is written
// there. The [names] table is optional, and without it the result is empty.
std::vector<MessageName> read_names(TableReader& r, const std::vector<FixedMessage>& messages) {
    std::vector<MessageName> names;
    const toml::node* n = r.node("names", false);
    if (!n) return names;
    const auto* list = n->as_table();
    if (!list) {
        r.diagnostics().error(r.at(*n), "names must be a table of message numbers by name");
        return names;
    }
    std::map<unsigned, std::string> named;
    for (auto&& [key, value] : *list) {
        SourceLocation where = r.at(key.source());
        std::string name(key.str());
        if (!valid_name(name)) {
            r.diagnostics().error(where, "message name " + in_quotes(name) +
                                             " must be a lower-case letter, then letters, digits or '_' (at most 40), and no C++ keyword");
            continue;
        }
        auto number = r.integer_of(value, "the number of message name " + in_quotes(name), 0, max_message_number);
        if (!number) continue;
        unsigned at = static_cast<unsigned>(*number);
        if (std::none_of(messages.begin(), messages.end(), [at](const FixedMessage& m) { return m.number == at; })) {
            r.diagnostics().error(where, "message name " + in_quotes(name) + " names message " + hex(at) +
                                             ", which is not written");
            continue;
        }
        // emplace leaves an existing entry alone and returns it, so the name taken first is kept,
        // the later one is reported against it and is not added. A message thus has at most one
        // name in the result.
        auto [it, fresh] = named.emplace(at, name);
        if (!fresh) {
            r.diagnostics().error(where, "message " + hex(at) + " is named both " + in_quotes(it->second) + " and " +
                                             in_quotes(name));
            continue;
        }
        names.push_back({name, at, where});
    }
    return names;
}

// Keys and values are checked one by one, and a bad one is skipped without stopping the rest.
// Numbers are not compared with each other here: the keys 42 and 0x2A would give two entries with
// the same number.
MessageSources read_messages(const fs::path& path, Diagnostics& d) {
    MessageSources sources;
    auto& messages = sources.messages;
    auto table = parse(path, d);
    if (!table) return sources;
    TableReader r(*table, path.string(), d, "");
    const toml::node* n = r.node("messages");
    if (!n) return sources;
    const auto* list = n->as_table();
    if (!list) {
        d.error(r.at(*n), "messages must be a table of numbered texts");
        return sources;
    }
    for (auto&& [key, value] : *list) {
        SourceLocation where = r.at(key.source());
        auto number = message_number(key.str());
        if (!number) {
            d.error(where, "message key " + in_quotes(key.str()) + " is not a message number (write 0x2A or 42)");
            continue;
        }
        if (*number > max_message_number) {
            d.error(where, "message " + hex(*number) + " lies outside both message stores (0x00 to 0x37F)");
            continue;
        }
        if (auto t = r.text_of(value, "message " + hex(*number))) messages.push_back({*number, *t});
    }
    // Must come after the loop, as read_names looks up each number among the messages gathered
    // there.
    sources.names = read_names(r, messages);
    return sources;
}

// Checks what no single file can show: shared site codes, ids defined twice, routes, the kinds
// that sites refer to, and the total of sites. It also changes the world, by setting
// duplicate_code.
void check_references(World& w, Diagnostics& d) {
    // Holds pointers into w.kinds, as does the map of ids below, so no kind may be added or
    // removed while this function runs.
    std::map<unsigned, const SiteKind*> codes;
    for (auto& k : w.kinds) {
        if (auto it = codes.find(k.code); it != codes.end()) {
            d.error(k.code_where, "site code " + std::to_string(k.code) + " is also the code of site kind " +
                                      in_quotes(it->second->id) + " (" + it->second->where.file + ":" +
                                      std::to_string(it->second->where.line) + ")");
            // Only the later kind is marked; the first one with the code keeps it and stays the
            // one that further duplicates are reported against.
            k.duplicate_code = true;
        } else {
            codes[k.code] = &k;
        }
    }
    std::map<std::string, size_t> city_index;
    for (size_t i = 0; i < w.cities.size(); ++i) city_index[w.cities[i].id] = i;
    std::map<std::string, const SiteKind*> kinds;
    for (const auto& k : w.kinds) {
        if (k.id.empty()) continue;
        if (kinds.count(k.id))
            d.error(k.where, "site kind " + in_quotes(k.id) + " is defined twice");
        else
            kinds[k.id] = &k;
    }
    size_t sites = 0;
    for (const auto& c : w.cities) {
        std::set<std::string> seen;
        for (size_t i = 0; i < c.routes.size(); ++i) {
            const std::string& to = c.routes[i];
            // The order of the tests gives each route at most one message. Only a route to
            // another, existing city gets as far as the test for repeats.
            if (!city_index.count(to))
                d.error(c.route_where[i], "route to " + in_quotes(to) + ", which is not a city of world.toml");
            else if (to == c.id)
                d.error(c.route_where[i], "route from " + in_quotes(c.id) + " to itself");
            else if (!seen.insert(to).second)
                d.error(c.route_where[i], "route to " + in_quotes(to) + " is listed twice");
        }
        // A site whose kind key was missing has been reported already and still has an empty kind
        // here, so it is passed over.
        for (const auto& s : c.sites)
            if (!s.kind.empty() && !kinds.count(s.kind))
                d.error(s.kind_where, "site kind " + in_quotes(s.kind) + " is not defined in sites.toml");
        sites += c.sites.size();
    }
    // Without any city the cause has already been reported, and a second message about too few
    // sites would add nothing.
    if (!w.cities.empty() && sites < sites_for_six_players)
        d.error(w.where, "the cities offer " + std::to_string(sites) + " sites; six players need at least 30");
}

}  // namespace

// Returns a World whatever goes wrong; whether it can be used shows only in the diagnostics. Its
// cities stand in the order of world.toml, not in that of the folder.
World read_world(const fs::path& folder, Diagnostics& d) {
    World w;
    fs::path world_file = folder / "world.toml";
    w.where = {world_file.string(), 1};
    // Each id is kept with its line in world.toml, so that a missing city file is reported where
    // the city is listed.
    std::vector<std::pair<std::string, SourceLocation>> ids;
    if (auto table = parse(world_file, d)) {
        TableReader r(*table, world_file.string(), d, "");
        if (const auto* list = r.array("cities", 1, max_cities)) {
            std::set<std::string> seen;
            for (const auto& n : *list) {
                auto t = r.text_of(n, "cities entry");
                if (!t) continue;
                if (!valid_id(t->text))
                    d.error(t->where, "city id " + in_quotes(t->text) + " must be written in a-z, 0-9, '_' and '-'");
                else if (!seen.insert(t->text).second)
                    d.error(t->where, "city " + in_quotes(t->text) + " is listed twice");
                else
                    ids.emplace_back(t->text, t->where);
            }
        }
        if (auto v = r.integer("city_message_base", 0, max_message_number)) {
            w.city_message_base = static_cast<unsigned>(*v);
            w.city_base_where = r.at(*r.node("city_message_base"));
        }
        if (auto v = r.integer("site_message_base", 0, max_message_number)) {
            w.site_message_base = static_cast<unsigned>(*v);
            w.site_base_where = r.at(*r.node("site_message_base"));
        }
    }
    for (const auto& [id, where] : ids) {
        fs::path file = folder / "cities" / (id + ".toml");
        if (!fs::exists(file)) {
            d.error(where, "city " + in_quotes(id) + " has no file " + file.string());
            continue;
        }
        if (auto city = read_city(file, id, d)) w.cities.push_back(std::move(*city));
    }
    // A city file that world.toml does not list would silently be left out.
    std::error_code ec;
    // The order in which a directory is listed is unspecified, so the paths are gathered and
    // sorted first to keep the messages in the same order on each run. If the folder cannot be
    // opened, ec takes the error and the loop has nothing to visit.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder / "cities", ec))
        if (entry.path().extension() == ".toml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string id = file.stem().string();
        if (std::none_of(ids.begin(), ids.end(), [&id](const auto& p) { return p.first == id; }))
            d.error({file.string(), 1}, "city " + in_quotes(id) + " is not listed in world.toml");
    }
    w.kinds = read_kinds(folder / "sites.toml", d);
    MessageSources sources = read_messages(folder / "messages.toml", d);
    w.messages = std::move(sources.messages);
    w.message_names = std::move(sources.names);
    // Runs last because it needs both the cities and the site kinds, and nothing may move w.kinds
    // while it holds pointers into it.
    check_references(w, d);
    return w;
}

// Makes the file-local read_messages available to hideout-names, which needs the messages and
// their names without the rest of the world.
MessageSources read_message_sources(const fs::path& path, Diagnostics& d) { return read_messages(path, d); }

// Writes one constant per name in the order given, for example a name "hello" with number 42 as
// "constexpr uint16_t hello = 0x2A;". The names must have passed valid_name to compile, and
// read_names keeps the numbers to 0x37F, which fits uint16_t.
std::string message_names_header(const std::vector<MessageName>& names) {
    std::string out =
        "// Generated by hideout-names from the [names] table of messages.toml; edit that instead.\n"
        "// The fixed messages by the names the rules know them by.\n"
        "#pragma once\n\n"
        "#include <cstdint>\n\n"
        "namespace msg {\n\n";
    for (const auto& n : names) out += "constexpr uint16_t " + n.name + " = " + hex(n.number) + ";\n";
    out += "\n}  // namespace msg\n";
    return out;
}

}  // namespace data_tools
