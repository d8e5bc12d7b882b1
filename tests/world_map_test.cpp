// The world's map markers against the places of their cities: each city's
// marker (the centre of its ring on the map "jj") must lie where the city's
// lat and lon fall on the map's projection, give or take the nudge a ring
// may need to keep clear of a neighbour or of the map's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <toml++/toml.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The map's projection (see data/pictures/jj.pic): longitude 180 west to 180
// east over x 0 to 279, latitude 80 north to 60 south over y 0 to 159.
double map_x(double lon) { return (lon + 180) * 279 / 360; }
double map_y(double lat) { return (80 - lat) * 159 / 140; }

// How far a marker may sit from its city: one and a half pixels, about 150
// km at the equator.
constexpr double most_pixels_off = 1.5;

TEST(WorldMap, EveryMarkerSitsOnItsCity) {
    fs::path cities = fs::path(testing_support::source_dir()) / "data" / "world" / "cities";
    size_t checked = 0;
    for (const auto& entry : fs::directory_iterator(cities)) {
        if (entry.path().extension() != ".toml") continue;
        toml::table city = toml::parse_file(entry.path().string());
        auto lat = city["lat"].value<double>();
        auto lon = city["lon"].value<double>();
        auto x = city["markers"][0][0].value<double>();
        auto y = city["markers"][0][1].value<double>();
        ASSERT_TRUE(lat && lon && x && y) << entry.path() << ": lat, lon and a marker";
        double dx = *x - map_x(*lon), dy = *y - map_y(*lat);
        double off = std::hypot(dx, dy);
        // A pixel is 360 / 279 degrees of longitude and 140 / 159 of latitude.
        double km = std::hypot(dx * 360 / 279 * 111.2 * std::cos(*lat * M_PI / 180), dy * 140 / 159 * 111.2);
        EXPECT_LE(off, most_pixels_off) << entry.path().filename() << ": the marker lies " << std::lround(km)
                                        << " km from the city, at " << *x << "," << *y << " instead of about "
                                        << std::lround(map_x(*lon)) << "," << std::lround(map_y(*lat));
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace
