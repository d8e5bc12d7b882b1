// A small world for the rules' tests, written into a test machine: twelve
// cities with one to three sites each (31 sites), routes, rates, one-part
// map markers, a random table whose bytes sum to an odd number (so the
// generator runs through all 65536 states), and a landmark file.
#pragma once

#include <cstdint>
#include <string>

#include "rules/game_records.h"
#include "test_support.h"

namespace testing_support {

constexpr uint8_t fixture_cities = 12;

void write_fixture_world(TestMachine& t);

// Sets up the record as a new game of `players` in `mode` would before the
// placement: mode, players, names, agent count and starting cities.
void set_up_players(Machine& m, uint16_t mode, unsigned players);

// The landmark of city c, number k, as the fixture's "xa" holds it.
std::string fixture_landmark(unsigned city, unsigned k);

}  // namespace testing_support
