// A small world for the rules' tests, written into a test machine: twelve
// cities with one to three sites each (31 sites), routes, rates, one-part
// map markers, a random table whose bytes sum to an odd number (so the
// generator runs through all 65536 states), and a landmark file.
#pragma once

#include <cstdint>
#include <string>

#include "machine/game_records.h"
#include "rules/screens.h"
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

namespace testing_support {

// The fixture world, a new game of `players` in `mode` from game number
// `number`, and the turn start of player 0 (which draws no keys).
void start_fixture_game(TestMachine& t, uint16_t mode, unsigned players, uint16_t number);

// Runs screens from `first` with the machine's key script; returns the screen
// that was about to run when the script ran out (or quit).
rules::Screen run_until_keys_end(Machine& m, rules::Screen first);

// Runs one screen with the machine's key script; returns the screen it
// hands on to, or quit when the script ran out first.
rules::Screen step(Machine& m, rules::Screen screen);

// Clears every site, agent and find, for tests that place their own.
void clear_placement(Machine& m);

}  // namespace testing_support
