// The travel map for players with the three common colour-vision
// deficiencies: each kind of place on the colour card's map (the player's
// city, the destination under the mark, the other cities, land, sea) keeps a
// colour difference from the others when seen through the simulations of
// protanopia, deuteranopia and tritanopia (the matrices of Machado, Oliveira
// and Fernandes, 2009, at full severity). A pattern's colour is the mean of
// its pixels in linear light, as the eye blends the dither at a distance;
// the difference is CIEDE2000.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/display_geometry.h"
#include "graphics/patterns.h"
#include "machine/machine.h"
#include "pc/display.h"

namespace {

using Rgb = std::array<double, 3>;  // linear light, 0 to 1

double linear(uint8_t c) {
    double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

struct Lab {
    double L, a, b;
};

Lab lab_of(const Rgb& c) {
    double x = (0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2]) / 0.95047;
    double y = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
    double z = (0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2]) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation).
double delta_e(const Lab& p, const Lab& q) {
    const double pi = 3.14159265358979323846;
    auto deg = [&](double r) { return r * 180 / pi; };
    auto rad = [&](double d) { return d * pi / 180; };
    double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    double cm = (c1 + c2) / 2;
    double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    double C1 = std::hypot(a1, p.b), C2 = std::hypot(a2, q.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dL = q.L - p.L, dC = C2 - C1;
    double dh = 0;
    if (C1 * C2 != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    double dH = 2 * std::sqrt(C1 * C2) * std::sin(rad(dh / 2));
    double Lm = (p.L + q.L) / 2, Cm = (C1 + C2) / 2;
    double hm = h1 + h2;
    if (C1 * C2 != 0) {
        if (std::fabs(h1 - h2) <= 180) hm = (h1 + h2) / 2;
        else hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) + 0.32 * std::cos(rad(3 * hm + 6)) -
               0.20 * std::cos(rad(4 * hm - 63));
    double dtheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    double rc = 2 * std::sqrt(std::pow(Cm, 7) / (std::pow(Cm, 7) + std::pow(25.0, 7)));
    double sl = 1 + 0.015 * std::pow(Lm - 50, 2) / std::sqrt(20 + std::pow(Lm - 50, 2));
    double sc = 1 + 0.045 * Cm, sh = 1 + 0.015 * Cm * t;
    double rt = -std::sin(rad(2 * dtheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

using Matrix = std::array<Rgb, 3>;
struct Vision {
    const char* name;
    Matrix m;
};
const Vision visions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

Rgb seen(const Vision& v, const Rgb& c) {
    Rgb out{};
    for (int i = 0; i < 3; ++i) {
        double s = v.m[i][0] * c[0] + v.m[i][1] * c[1] + v.m[i][2] * c[2];
        out[i] = std::fmin(1.0, std::fmax(0.0, s));
    }
    return out;
}

// The four colours the colour card shows the game's pixel values in, read
// back through the PC's own display.
std::array<Rgb, 4> card_colours() {
    Machine m(pc::MachineKind::cga);
    graphics::enter_graphics_mode(m);
    uint8_t* video = m.pc.video(pc::Pc::colour_segment);
    video[0] = 0x1B;  // the four pixels 0, 1, 2, 3
    pc::Image image = pc::displayed_image(m.pc);
    std::array<Rgb, 4> out{};
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k) out[v][k] = linear(image.rgb[3 * v + k]);
    return out;
}

// How many of the 8 pixels of a pattern (its even and odd row bitmaps) hold
// each value.
std::array<int, 4> pattern_pixels(uint8_t pattern) {
    const graphics::PatternTables& t = graphics::colour_patterns();
    std::array<int, 4> count{};
    for (uint8_t bitmap : t.table[pattern]) {
        uint8_t byte = graphics::bitmap_byte(t, bitmap);
        for (int p = 0; p < 4; ++p) ++count[(byte >> (6 - 2 * p)) & 3];
    }
    return count;
}

Rgb mean_colour(const std::array<int, 4>& count, const std::array<Rgb, 4>& colours) {
    Rgb out{};
    int total = count[0] + count[1] + count[2] + count[3];
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k) out[k] += colours[v][k] * count[v] / total;
    return out;
}

// The pattern the map picture's source fills its oceans with: the last
// pattern chosen before the fill marked "the oceans".
uint8_t sea_pattern() {
    std::ifstream in(std::string(HIDEOUT_SOURCE_DIR) + "/data/pictures/jj.pic");
    unsigned pattern = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pattern ", 0) == 0) pattern = static_cast<unsigned>(std::stoul(line.substr(8), nullptr, 0));
        if (line.rfind("fill ", 0) == 0 && line.find("the oceans") != std::string::npos) return static_cast<uint8_t>(pattern);
    }
    ADD_FAILURE() << "no ocean fill in jj.pic";
    return 0;
}

struct Place {
    const char* name;
    std::array<int, 4> pixels;
};

// The places of the map, as the map picture and the travel screen paint
// them: the map's ground is pattern 0, its seas the pattern its source fills
// them with, each city a white dot in a black ring, which the two markers fill.
std::vector<Place> map_places() {
    return {
        {"current city", pattern_pixels(0x32)},
        {"destination", pattern_pixels(0x3E)},
        {"other city (white dot)", pattern_pixels(0)},
        {"city ring", {8, 0, 0, 0}},
        {"land", pattern_pixels(0)},
        {"sea", pattern_pixels(sea_pattern())},
    };
}

// The pairs a player must tell apart by colour; a city's dot is the land's
// white, told from it by its black ring, so that pair is measured by the ring.
const std::pair<int, int> pairs[] = {{0, 1}, {0, 2}, {1, 2}, {0, 4}, {1, 4}, {0, 5}, {1, 5}, {4, 5}, {3, 4}, {3, 5}};

// The smallest difference a pair may have under any of the visions: well
// above the few units at which two flat colours side by side start to look
// alike, as dithered marks a few pixels wide need.
constexpr double threshold = 10.0;

TEST(ColourVision, EveryPlaceOnTheMapStaysApartUnderTheThreeCommonDeficiencies) {
    auto colours = card_colours();
    auto places = map_places();
    double worst = 1e9;
    std::string table;
    for (const auto& v : visions) {
        for (const auto& [i, j] : pairs) {
            double d = delta_e(lab_of(seen(v, mean_colour(places[i].pixels, colours))),
                               lab_of(seen(v, mean_colour(places[j].pixels, colours))));
            char line[160];
            std::snprintf(line, sizeof line, "%-13s %-23s %-23s %6.1f\n", v.name, places[i].name, places[j].name, d);
            table += line;
            worst = std::fmin(worst, d);
            EXPECT_GE(d, threshold) << v.name << ": " << places[i].name << " and " << places[j].name;
        }
    }
    for (const auto& p : places)
        std::printf("%-23s pixels 0/1/2/3: %d %d %d %d\n", p.name, p.pixels[0], p.pixels[1], p.pixels[2], p.pixels[3]);
    std::printf("%s", table.c_str());
    std::printf("smallest difference: %.1f\n", worst);
}

}  // namespace
