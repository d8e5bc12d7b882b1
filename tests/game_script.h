// End-to-end games: a folder holding the test world and the pictures, key
// scripts planned from the placement that a game number gives, and runs of
// the headless program on them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/game_records.h"
#include "test_support.h"

namespace testing_support {

// The test world's case data as start-up leaves it in memory.
const rules::CaseData& world_case_data();

// A scratch folder holding the test world's "g0" and "xa" and the game's
// pictures.
struct GameFolder {
    GameFolder();
    ScratchFolder folder;
    const std::filesystem::path& path() const { return folder.path(); }
};

// The record that the placement for `number` makes of `before` (whose mode,
// players, names, agent count and cities it keeps).
rules::GameState placement_for(const rules::GameState& before, uint16_t number, const GameFolder& folder);

// A record set up as a new game would leave it before the placement.
rules::GameState players_before_placement(uint16_t mode, const std::vector<std::string>& names,
                                          const std::vector<uint8_t>& cities);

// The travel items (1 up) of a shortest way from one city to another.
std::vector<uint8_t> route_items(const rules::CaseData& data, uint8_t from, uint8_t to);
// Keys that move the travel mark to item i and choose it.
std::string choose_item(unsigned item);
// Keys that travel from `from` to `to` as one player (every hop is a turn).
std::string travel_keys(const rules::CaseData& data, uint8_t from, uint8_t to);

// Keys of the setup: the title key, the mode, the names and each player's
// starting city (by its number in the list).
std::string setup_keys(char mode, const std::vector<std::string>& names, const std::vector<uint8_t>& cities);
// '5', '&', the four digits of the number and Enter, on the travel screen.
std::string enter_number_keys(uint16_t number);

struct GameRun {
    int status = -1;
    std::string screen;  // the text grid when the script ran out
    std::string output;  // what the program printed
};
// Runs build/hideout --headless on the folder with the key script.
GameRun run_game(const GameFolder& folder, const std::string& keys, const std::string& extra_options = "");

// The bytes of a saved game as a record.
rules::GameState record_of(const std::vector<uint8_t>& bytes);

}  // namespace testing_support

namespace testing_support {

// Plans a game's keys turn by turn, keeping track of whose turn it is, where
// each player stands and how many rounds have passed, as the rules do.
struct GamePlan {
    GamePlan(uint16_t mode, std::vector<std::string> names, std::vector<uint8_t> cities, uint16_t number,
             const GameFolder& folder);

    const rules::CaseData& data;
    rules::GameState placement;  // the record right after the number is entered
    std::string keys;
    std::vector<uint8_t> city;
    std::vector<bool> active;
    uint16_t current = 0;
    unsigned rounds = 0;

    uint8_t case_of_current() const;
    uint8_t hideout() const { return placement.hideout_city[case_of_current()]; }
    // The current player leaves along travel item `item`; the turn passes.
    void travel(unsigned item);
    // The current player travels to `to`, with the other players (if any)
    // making one hop along item 1 whenever their turn comes in between.
    void travel_to(uint8_t to);
    // From the travel screen: the status screen, the mark to item 3, Enter.
    void arrest();
    // The arrest succeeds, and the key after the total.
    void win();
    // Three wrong arrests with their keys, and the key after the total.
    void lose();
    // The current player's case ends (after the keys that end it): they
    // retire unless it is a team game, and the turn passes if anyone is left.
    void retire();
    void pass_turn();

    // From the travel screen: the site visit at site 0, past its prompt.
    void visit();
    // From the site menu: to another site of the city, past its prompt
    // (nothing when the player stands there).
    void go_to_site(uint8_t site);
    uint8_t site = 0;  // where the current player stands in the city
    // Cells of the current player's city whose site_state in the placement
    // satisfies `test`.
    template <class Test>
    std::vector<uint8_t> cells_where(Test test) const {
        std::vector<uint8_t> out;
        uint8_t c = city[current];
        for (uint8_t s = 0; s <= data.site_last(c); ++s)
            if (test(placement.site_state[3 * c + s])) out.push_back(static_cast<uint8_t>(3 * c + s));
        return out;
    }
};

}  // namespace testing_support
