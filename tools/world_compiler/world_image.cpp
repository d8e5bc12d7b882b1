/*
 * Turns a world into the three byte images of build_images: the case data g0, the resident message
 * store and the landmark names xa. Message texts are first claimed by number in a MessageTable,
 * which reports clashes, and then packed; the fixed tables and marker records are laid out next,
 * and the low-numbered messages go behind them. Problems go to the shared Diagnostics and the
 * build carries on, so one run can report several. The caller must therefore look at the
 * diagnostics before using the images.
 */
#include "tools/world_compiler/world_image.h"

#include <algorithm>
#include <map>
#include <string>

#include "machine/game_records.h"
#include "text/messages.h"
#include "tools/message_pack/message_pack.h"

namespace data_tools {

namespace {

using rules::CaseData;

// Also bounds the index into `resident` in build_images, so it must stay below
// first_resident_message + resident_message_count.
constexpr unsigned max_message_number = 0x37F;

std::string place(const SourceLocation& where) { return where.file + ":" + std::to_string(where.line); }

// Holds copies, not pointers: claim_messages passes a temporary Text for a site the city does not
// have.
struct Claim {
    std::string what;      // "city message 1 of \"paris\""
    std::string text;
    SourceLocation where;
};

// Every message the world defines, by number.
class MessageTable {
public:
    explicit MessageTable(Diagnostics& d) : d_(d) {}

    // `origin` says how a family member's number is formed, for the reports
    // of a number outside the stores or already taken.
    void claim(unsigned number, std::string what, const Text& t, const std::string& origin = "") {
        if (number > max_message_number) {
            d_.error(t.where, what + " would be message " + hex(number) + origin +
                                  ", outside both message stores (0x00 to 0x37F)");
            return;
        }
        // The first claim of a number stays and a later one is only reported, so the order in
        // claim_messages decides which text is blamed. `what` is copied here because the report
        // still needs it.
        auto [it, fresh] = claims_.try_emplace(number, Claim{what, t.text, t.where});
        if (!fresh)
            d_.error(t.where, what + " is message " + hex(number) + origin + ", which is already " + it->second.what + " (" +
                                  place(it->second.where) + ")");
    }

    // The packed form of every claimed message; unclaimed numbers are empty.
    std::map<unsigned, std::vector<uint8_t>> pack() {
        std::map<unsigned, std::vector<uint8_t>> packed;
        for (const auto& [number, c] : claims_) {
            PackedMessage p = pack_message(c.text);
            // bad_at counts from 0 and the report from 1. The message is left out of the result,
            // so its number is then treated like an unclaimed one.
            if (p.bad_at) {
                d_.error(c.where, c.what + ": the character " + in_quotes(p.bad_character) + " (character " +
                                      std::to_string(*p.bad_at + 1) +
                                      " of the text) cannot be packed; messages are written in a-z, A-Z, 0-9, "
                                      "space and . ] ! \" # $ % & ' ( ) , - / : ; ? < >, with @ for the field");
                continue;
            }
            // Only resident messages have a limit of their own; the lower ones are held by the
            // total size of g0, checked in build_images. A message that is too long is reported
            // but still stored.
            if (number >= text::first_resident_message && p.bytes.size() > text::message_buffer_size)
                d_.error(c.where, c.what + " packs to " + std::to_string(p.bytes.size()) +
                                      " bytes, more than the 513 that a resident message may take");
            packed[number] = std::move(p.bytes);
        }
        return packed;
    }

private:
    Diagnostics& d_;
    std::map<unsigned, Claim> claims_;
};

// Writes the low byte first and drops everything above 16 bits: 0x1234 becomes 34 12. Both `at`
// and `at + 1` must already exist in `bytes`.
void put_word(std::vector<uint8_t>& bytes, size_t at, unsigned value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void claim_messages(const World& w, MessageTable& table) {
    for (const auto& m : w.messages) table.claim(m.number, "message " + hex(m.number), m.text);
    for (size_t c = 0; c < w.cities.size(); ++c) {
        const City& city = w.cities[c];
        unsigned first = 6 * static_cast<unsigned>(c);
        // The offset wraps at 256 before the base is added. City 42 starts at 252, so its message
        // 4 has offset 256, which wraps to 0: the name of city 0, and claim() reports the clash.
        // The origin text shows the sum before wrapping, which explains such a number.
        auto number = [&](unsigned k) { return w.city_message_base + (first + k) % 256; };
        auto origin = [&](unsigned k) {
            return " (city_message_base " + hex(w.city_message_base) + " at " + place(w.city_base_where) + ", + " +
                   std::to_string(first + k) + ")";
        };
        std::string of = " of " + in_quotes(city.id);
        table.claim(number(0), "city message 0 (the name)" + of, city.name, origin(0));
        table.claim(number(1), "city message 1 (the currency)" + of, city.currency, origin(1));
        table.claim(number(2), "city message 2 (the status line)" + of, city.status, origin(2));
        for (unsigned s = 0; s < 3; ++s) {
            // A city with fewer sites still owns the whole family of six.
            Text name = s < city.sites.size() ? city.sites[s].name : Text{"", city.where};
            table.claim(number(3 + s),
                        "city message " + std::to_string(3 + s) + " (the name of site " + std::to_string(s) + ")" + of,
                        name, origin(3 + s));
        }
        for (size_t i = 0; i < city.tips.size(); ++i) {
            // Three cells to a city: tip 1 of city 2 is cell 7. A fourth tip would take the first
            // cell of the next city.
            unsigned cell = 3 * static_cast<unsigned>(c) + static_cast<unsigned>(i);
            table.claim(text::first_resident_message + cell, "the tip of cell " + std::to_string(cell) + of,
                        city.tips[i]);
        }
    }
    for (const auto& k : w.kinds) {
        if (k.duplicate_code) continue;  // reported; its family is the other kind's
        // Families of five go by the kind's code, not by its position in the list: the lead of
        // code 3 has offset 18. The sum wraps at 256 as for cities.
        auto number = [&](unsigned j) { return w.site_message_base + (5 * k.code + j) % 256; };
        auto origin = [&](unsigned j) {
            return " (site_message_base " + hex(w.site_message_base) + " at " + place(w.site_base_where) + ", + " +
                   std::to_string(5 * k.code + j) + ")";
        };
        std::string of = " of site kind " + in_quotes(k.id);
        table.claim(number(0), "site message 0 (the find)" + of, k.find, origin(0));
        table.claim(number(1), "site message 1 (the arrival)" + of, k.arrival, origin(1));
        table.claim(number(2), "site message 2 (the action)" + of, k.action, origin(2));
        table.claim(number(3), "site message 3 (the lead)" + of, k.lead, origin(3));
        table.claim(number(4), "site message 4 (nothing there)" + of, k.nothing, origin(4));
    }
}

// Builds the fixed tables, zero-filled up to marker_table_offset, and appends the marker records,
// whose length varies with the world. `marker_end` receives the offset just past the last record.
std::vector<uint8_t> case_tables(const World& w, size_t& marker_end) {
    std::map<std::string, unsigned> city_index;
    for (size_t i = 0; i < w.cities.size(); ++i) city_index[w.cities[i].id] = static_cast<unsigned>(i);
    std::map<std::string, unsigned> codes;
    for (const auto& k : w.kinds) codes[k.id] = k.code;

    std::vector<uint8_t> g0(CaseData::marker_table_offset, 0);
    g0[CaseData::city_count_offset] = static_cast<uint8_t>(w.cities.size());
    put_word(g0, CaseData::city_message_base_offset, w.city_message_base);
    put_word(g0, CaseData::site_message_base_offset, w.site_message_base);
    for (size_t c = 0; c < w.cities.size(); ++c) {
        const City& city = w.cities[c];
        for (size_t s = 0; s < city.sites.size(); ++s) {
            // A kind that no site kind defines is written as code 0; an unknown route target below
            // likewise becomes city 0.
            auto it = codes.find(city.sites[s].kind);
            g0[CaseData::site_code_offset + 3 * c + s] = static_cast<uint8_t>(it == codes.end() ? 0 : it->second);
        }
        // Holds the last index, not the count: five routes give 4. The byte stays 0 for one route
        // and for none; site_last_offset works the same way.
        if (!city.routes.empty()) g0[CaseData::route_last_offset + c] = static_cast<uint8_t>(city.routes.size() - 1);
        // Rows are five bytes wide, so a sixth route would overwrite the next city's row. Route 1
        // of city 2 lies 11 bytes into the table.
        for (size_t r = 0; r < city.routes.size() && r < 5; ++r) {
            auto it = city_index.find(city.routes[r]);
            g0[CaseData::route_table_offset + 5 * c + r] = static_cast<uint8_t>(it == city_index.end() ? 0 : it->second);
        }
        if (!city.sites.empty()) g0[CaseData::site_last_offset + c] = static_cast<uint8_t>(city.sites.size() - 1);
        // Three bytes, lowest first: a rate of 0x012345 is stored as 45 23 01.
        for (size_t b = 0; b < 3; ++b)
            g0[CaseData::city_rate_offset + 3 * c + b] = static_cast<uint8_t>(city.rate >> (8 * b));
    }
    // The marker records: a count byte (parts minus one), then three bytes
    // for each part: x low bits, bit 8 of x, y.
    for (const auto& city : w.cities) {
        std::vector<MarkerPart> parts = city.markers;
        if (parts.empty()) parts.push_back({});  // reported already; keeps the records in step
        g0.push_back(static_cast<uint8_t>(parts.size() - 1));
        for (const auto& p : parts) {
            // An x of 300 (0x12C) is stored as 2C 01, followed by y.
            g0.push_back(static_cast<uint8_t>(p.x & 0xFF));
            g0.push_back(static_cast<uint8_t>((p.x >> 8) & 1));
            g0.push_back(static_cast<uint8_t>(p.y));
        }
    }
    marker_end = g0.size();
    return g0;
}

// Each city takes 64 bytes, four names of 16, so landmark k of city c starts at 64 * c + 16 * k.
// Missing landmarks are written as blanks to keep that step.
std::vector<uint8_t> landmark_file(const World& w) {
    std::vector<uint8_t> xa;
    for (const auto& city : w.cities) {
        for (size_t k = 0; k < 4; ++k) {
            std::string name = k < city.landmarks.size() ? city.landmarks[k].text : "";
            // Cuts a longer name to 15 characters as well as padding a shorter one.
            name.resize(15, ' ');
            xa.insert(xa.end(), name.begin(), name.end());
            xa.push_back(0);  // ends the name where it is copied as a string
        }
    }
    return xa;
}

}  // namespace

WorldImages build_images(const World& w, Diagnostics& d) {
    WorldImages images;
    MessageTable table(d);
    claim_messages(w, table);
    // Packing comes after all claims, since it covers only the numbers claimed so far.
    auto packed = table.pack();

    size_t marker_end = 0;
    images.g0 = case_tables(w, marker_end);
    size_t table_end = CaseData::random_table_offset + CaseData::random_table_size;
    // The gap between the last marker record and the end of the random table. If the markers run
    // past that end, min() makes the range empty and max() below starts the message area after the
    // markers instead.
    images.free_begin = std::min(marker_end, table_end);
    images.free_end = table_end;
    size_t area_offset = std::max(marker_end, table_end);
    images.g0.resize(area_offset, 0);
    // Can be written only now, because the start of the message area depends on the length of the
    // marker records.
    put_word(images.g0, CaseData::message_directory_offset,
             static_cast<unsigned>(area_offset + CaseData::message_directory_bias) & 0xFFFF);

    std::vector<std::vector<uint8_t>> area;
    std::vector<std::vector<uint8_t>> resident(resident_message_count);
    for (auto& [number, bytes] : packed) {
        if (number < text::first_resident_message) {
            // Numbers come in ascending order, so the area only grows. Skipped numbers get one
            // zero byte, not an empty entry: with only 0 and 3 claimed, 1 and 2 each hold {0}.
            // Unclaimed resident messages stay empty vectors.
            if (area.size() <= number) area.resize(number + 1, {0});
            area[number] = std::move(bytes);
        } else {
            resident[number - text::first_resident_message] = std::move(bytes);
        }
    }
    auto area_bytes = build_message_area(area);
    images.g0.insert(images.g0.end(), area_bytes.begin(), area_bytes.end());
    // Checked once the messages are appended, as their size counts too; the oversized image is
    // still returned.
    if (images.g0.size() > CaseData::size)
        d.error(w.where, "the case data \"g0\" would be " + std::to_string(images.g0.size()) +
                             " bytes, more than 10240 (the messages below 0x200 take " +
                             std::to_string(area_bytes.size()) + ")");

    // An empty result means the store could not be built; images.resident then keeps its initial
    // value.
    if (auto store = build_resident_store(resident))
        images.resident = std::move(*store);
    else
        d.error(w.where, "the resident message store would be larger than its 16-bit offsets reach");

    images.xa = landmark_file(w);
    return images;
}

}  // namespace data_tools
