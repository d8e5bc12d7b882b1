// hideout-msg: prints messages and tables from the built data files, for
// writing and reviewing the world's texts. It decodes with the game's own
// decoder; a substitution field shows as '@'.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <iterator>

#include "rules/case_data.h"
#include "machine/game_records.h"
#include "text/messages.h"
#include "tools/message_pack/message_pack.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Stores {
    rules::CaseData data;
    size_t loaded = 0;  // bytes of "g0"
    std::vector<uint8_t> resident;

    std::span<const uint8_t> message(unsigned number) const {
        number &= 0x7FFF;
        if (number < text::first_resident_message) return text::area_message(data, static_cast<uint16_t>(number));
        return text::resident_message(resident, static_cast<uint16_t>(number));
    }
};

std::string hex(unsigned n, int width = 3) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%0*X", width, n);
    return s;
}

unsigned parse_number(const std::string& s) {
    size_t used = 0;
    unsigned long v = std::stoul(s, &used, 0);
    if (used != s.size() || v > 0xFFFF) throw std::runtime_error("not a message number: " + s);
    return static_cast<unsigned>(v);
}

// A listing line: the number, then the text with its later lines indented.
void list_message(const Stores& s, unsigned number) {
    std::string text = data_tools::unpacked_text(s.message(number));
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\n       ") : std::string(1, c);
    std::cout << hex(number) << "  " << out << "\n";
}

// The messages of the area: one for each zero byte up to the end of the file.
unsigned area_count(const Stores& s) {
    unsigned n = 0;
    for (size_t at = s.data.message_directory(); at < s.loaded; ++at) n += s.data.bytes[at] == 0;
    return std::min(n, unsigned{text::first_resident_message});
}

void list_cities(const Stores& s) {
    const auto& d = s.data;
    auto name = [&s](unsigned number) { return data_tools::unpacked_text(s.message(number)); };
    for (unsigned c = 0; c < d.city_count() && c < 32; ++c) {
        auto city = static_cast<uint8_t>(c);
        std::cout << "city " << c << ": " << name(text::city_message_number(d, city, 0)) << ", rate "
                  << d.city_rate(c) << " " << name(text::city_message_number(d, city, 1)) << "\n";
        for (unsigned i = 0; i <= d.site_last(c) && i < 3; ++i)
            std::cout << "  site " << i << ": code " << int(d.site_code(3 * c + i)) << ", "
                      << name(text::city_message_number(d, city, static_cast<uint8_t>(3 + i))) << "\n";
        std::cout << "  routes:";
        for (unsigned r = 0; r <= d.route_last(c) && r < 5; ++r)
            std::cout << (r ? ", " : " ") << name(text::city_message_number(d, d.route(c, r), 0));
        std::cout << "\n  marker:";
        size_t at = d.marker_record(c);
        if (at < rules::CaseData::size) {
            unsigned parts = d.bytes[at] + 1u;
            for (unsigned p = 0; p < parts && at + 3 * p + 3 < rules::CaseData::size; ++p) {
                const uint8_t* part = &d.bytes[at + 1 + 3 * p];
                std::cout << " (" << (part[0] | (part[1] & 1) << 8) << ", " << int(part[2]) << ")";
            }
        }
        std::cout << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path here = fs::path(argv[0]).parent_path();
    CLI::App app{"Prints messages and tables of the built data files"};
    std::string game_dir = (here / "game").string();
    std::string resident_path = (here / "resident.bin").string();
    std::vector<std::string> numbers;
    std::vector<unsigned> city, site;
    bool all = false, cities = false;
    app.add_option("numbers", numbers, "message numbers, such as 0x2A or 42");
    app.add_option("--city", city, "city message K of city C")->expected(2);
    app.add_option("--site", site, "site message K of site code S")->expected(2);
    app.add_flag("--all", all, "every message of both stores");
    app.add_flag("--cities", cities, "the cities with their sites, routes, rates and markers");
    app.add_option("--game", game_dir, "the folder that holds \"g0\"");
    app.add_option("--resident", resident_path, "the resident message store");
    CLI11_PARSE(app, argc, argv);

    try {
        Stores s;
        auto g0 = read_file(fs::path(game_dir) / "g0");
        size_t loaded = s.loaded = std::min(g0.size(), rules::CaseData::size);
        std::copy(g0.begin(), g0.begin() + static_cast<std::ptrdiff_t>(loaded), s.data.bytes.begin());
        s.data.set_message_directory(
            static_cast<uint16_t>(s.data.message_directory() - rules::CaseData::message_directory_bias));
        if (auto fault = rules::case_data_fault(s.data, loaded)) std::cerr << "hideout-msg: g0 " << *fault << "\n";
        s.resident = read_file(resident_path);

        for (const auto& n : numbers) std::cout << data_tools::unpacked_text(s.message(parse_number(n))) << "\n";
        if (city.size() == 2)
            std::cout << data_tools::unpacked_text(s.message(text::city_message_number(
                             s.data, static_cast<uint8_t>(city[0]), static_cast<uint8_t>(city[1]))))
                      << "\n";
        if (site.size() == 2)
            std::cout << data_tools::unpacked_text(s.message(text::site_message_number(
                             s.data, static_cast<uint8_t>(site[0]), static_cast<uint8_t>(site[1]))))
                      << "\n";
        if (all) {
            for (unsigned n = 0, count = area_count(s); n < count; ++n) list_message(s, n);
            for (unsigned n = text::first_resident_message; n < 0x380; ++n)
                if (s.message(n).size() > 1) list_message(s, n);
        }
        if (cities) list_cities(s);
    } catch (const std::exception& e) {
        std::cerr << "hideout-msg: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
