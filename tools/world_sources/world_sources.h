// The world as written in its TOML sources: world.toml, cities/<id>.toml,
// sites.toml and messages.toml (see docs/world-sources.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/world_sources/diagnostics.h"

namespace data_tools {

struct Text {
    std::string text;
    SourceLocation where;
};

// Where a place lies on the Earth, in degrees.
struct Place {
    double lat = 0;
    double lon = 0;
};

struct Site {
    Text name;
    std::string kind;
    SourceLocation kind_where;
    std::optional<Place> place;  // optional: where the site stands
};

struct MarkerPart {
    unsigned x = 0;
    unsigned y = 0;
};

struct City {
    std::string id;
    SourceLocation where;  // the city's own file
    Text name;
    Text currency;
    Text status;
    Text country;                  // optional: the country (or territory) the city lies in
    std::vector<Text> other_names; // optional: old names and nicknames that would give the city away
    uint32_t rate = 0;
    SourceLocation rate_where;
    std::vector<std::string> routes;
    std::vector<SourceLocation> route_where;
    std::vector<MarkerPart> markers;
    std::optional<Place> place;       // optional: lat and lon of the city's centre
    std::vector<Text> landmarks;
    std::vector<std::optional<Place>> landmark_places;  // one per landmark: where it stands, if written
    std::vector<Text> tips;
    std::vector<Site> sites;
};

struct SiteKind {
    std::string id;
    SourceLocation where;
    unsigned code = 0;
    SourceLocation code_where;
    bool duplicate_code = false;  // another kind has the code already
    Text find;
    Text arrival;
    Text action;
    Text lead;
    Text nothing;
};

struct FixedMessage {
    unsigned number = 0;
    Text text;
};

// A name the rules know a fixed message by ([names] of messages.toml).
struct MessageName {
    std::string name;
    unsigned number = 0;
    SourceLocation where;
};

struct MessageSources {
    std::vector<FixedMessage> messages;
    std::vector<MessageName> names;  // by name
};

struct World {
    SourceLocation where;  // world.toml
    unsigned city_message_base = 0;
    SourceLocation city_base_where;
    unsigned site_message_base = 0;
    SourceLocation site_base_where;
    std::vector<City> cities;
    std::vector<SiteKind> kinds;
    std::vector<FixedMessage> messages;
    std::vector<MessageName> message_names;
};

// Reads and checks the sources under `folder`: their syntax, their keys,
// the types and ranges of every value and the references between them.
// What can only be checked on the packed data (message numbers and sizes)
// is left to the image builder.
World read_world(const std::filesystem::path& folder, Diagnostics& diagnostics);

// Reads and checks messages.toml alone: the texts and the names. A name is
// a lower-case identifier, names one written message, and no message has
// two names.
MessageSources read_message_sources(const std::filesystem::path& path, Diagnostics& diagnostics);

// The C++ header of the names: one constant of namespace msg each.
std::string message_names_header(const std::vector<MessageName>& names);

}  // namespace data_tools
