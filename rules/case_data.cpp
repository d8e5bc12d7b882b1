#include "rules/case_data.h"

#include "files/file_request.h"
#include "machine/machine.h"

namespace rules {

std::optional<std::string> case_data_fault(const CaseData& d, size_t loaded) {
    if (loaded == 0) return "is missing or empty";
    if (loaded < CaseData::marker_table_offset + CaseData::random_table_size)
        return "is too short to hold the case tables (" + std::to_string(loaded) + " bytes)";
    unsigned cities = d.city_count();
    if (cities < 1 || cities > 32) return "has a city count of " + std::to_string(cities) + ", not 1 to 32";
    unsigned sites = 0;
    for (unsigned c = 0; c < cities; ++c) {
        std::string city = "city " + std::to_string(c);
        if (d.site_last(c) > 2) return city + " has a site_last above 2";
        if (d.route_last(c) > 4) return city + " has a route_last above 4";
        for (unsigned r = 0; r <= d.route_last(c); ++r)
            if (d.route(c, r) >= cities) return city + " has a route to a city that does not exist";
        sites += d.site_last(c) + 1u;
        for (unsigned s = 0; s <= d.site_last(c); ++s)
            if (d.site_code(3 * c + s) > 50) return city + " has a site code above 50";
    }
    // Six players need 30 distinct sites; fewer players need 21 to 27. The
    // placement can only finish if the world has enough for ten agents.
    if (sites < 30) return "offers " + std::to_string(sites) + " sites, fewer than the 30 that six players need";
    size_t at = CaseData::marker_table_offset;
    for (unsigned c = 0; c < cities; ++c) {
        if (at >= loaded || d.bytes[at] >= 128) return "has a marker record of city " + std::to_string(c) + " that runs past the data";
        at += 1 + 3 * (static_cast<size_t>(d.bytes[at]) + 1);
        if (at > loaded) return "has a marker record of city " + std::to_string(c) + " that runs past the data";
    }
    size_t area = d.message_directory();
    if (area < at || area >= loaded) return "has its message area outside the file";
    return std::nullopt;
}

void load_case_data(Machine& m) {
    files::load_whole_file(m, "g0", m.case_data.bytes, static_cast<uint16_t>(CaseData::size));
    uint16_t stored = m.case_data.message_directory();
    m.case_data.set_message_directory(static_cast<uint16_t>(stored - CaseData::message_directory_bias));
}

void read_landmark(Machine& m, uint8_t record) {
    files::load_record(m, "xa", 16u * record, m.rules.landmark_record, 16);
}

}  // namespace rules
