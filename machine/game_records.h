// The two records the game rules work on: GameState, the 484-byte game in
// progress (its bytes are also the body of a saved game), and CaseData, the
// image of the case data file "g0", loaded once and never changed.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

static_assert(std::endian::native == std::endian::little,
              "the records are laid out as their files are: little-endian");

namespace rules {

constexpr int max_players = 6;
constexpr int max_agents = 10;
constexpr int max_cities = 32;
constexpr int cell_count = 96;
constexpr uint16_t no_tracker = 0xFFFF;
constexpr uint8_t empty_find_list = 0xFF;

// Game modes as stored in game_mode.
constexpr uint16_t mode_solo = 0x00FF;
constexpr uint16_t mode_team = 0x0000;
constexpr uint16_t mode_competitive = 0x0001;

// Values of site_state.
constexpr uint8_t site_empty = 0;
constexpr uint8_t site_agent = 1;
constexpr uint8_t site_find_unseen = 2;
constexpr uint8_t site_find_known = 3;

using Number24 = std::array<uint8_t, 3>;  // least significant byte first

uint32_t read24(const Number24& n);
void write24(Number24& n, uint32_t value);  // keeps the low 24 bits
void add24(Number24& n, uint32_t value);    // wraps modulo 2^24

// The game state record. Every field sits at the offset of the saved-game
// file; the 16-bit fields all fall on even offsets, so the natural layout has
// no padding (checked below).
struct GameState {
    uint8_t player_active[6];
    uint8_t player_site[6];
    uint8_t player_city[6];
    uint8_t hideout_city[6];
    uint8_t arrest_tries[6];
    uint8_t landmark_length[6];
    uint8_t landmark_hidden[6];
    uint8_t landmark_name[6][16];
    uint16_t current_player;
    uint8_t site_state[96];
    uint8_t agent_post[10];
    uint8_t find_list[10];
    uint16_t agent_tracker[10];
    uint16_t game_mode;
    uint16_t last_player;
    uint16_t agent_count;
    uint8_t find_last;
    uint8_t letters_pool;
    uint8_t round_count;
    uint8_t captures[6];
    uint8_t budget[6];
    Number24 number_register;
    Number24 score[6];
    uint8_t player_name[6][8];
    uint8_t landmark_shown[6][16];
    uint16_t agent_age[10];
    uint16_t game_number;

    std::span<uint8_t> bytes() { return {reinterpret_cast<uint8_t*>(this), sizeof(*this)}; }
    std::span<const uint8_t> bytes() const {
        return {reinterpret_cast<const uint8_t*>(this), sizeof(*this)};
    }
};

static_assert(sizeof(GameState) == 0x1E4);
static_assert(offsetof(GameState, landmark_name) == 0x02A);
static_assert(offsetof(GameState, current_player) == 0x08A);
static_assert(offsetof(GameState, site_state) == 0x08C);
static_assert(offsetof(GameState, agent_post) == 0x0EC);
static_assert(offsetof(GameState, find_list) == 0x0F6);
static_assert(offsetof(GameState, agent_tracker) == 0x100);
static_assert(offsetof(GameState, game_mode) == 0x114);
static_assert(offsetof(GameState, last_player) == 0x116);
static_assert(offsetof(GameState, agent_count) == 0x118);
static_assert(offsetof(GameState, find_last) == 0x11A);
static_assert(offsetof(GameState, letters_pool) == 0x11B);
static_assert(offsetof(GameState, round_count) == 0x11C);
static_assert(offsetof(GameState, captures) == 0x11D);
static_assert(offsetof(GameState, budget) == 0x123);
static_assert(offsetof(GameState, number_register) == 0x129);
static_assert(offsetof(GameState, score) == 0x12C);
static_assert(offsetof(GameState, player_name) == 0x13E);
static_assert(offsetof(GameState, landmark_shown) == 0x16E);
static_assert(offsetof(GameState, agent_age) == 0x1CE);
static_assert(offsetof(GameState, game_number) == 0x1E2);

// The case data: the image of "g0", at most 10240 bytes, read by offset.
struct CaseData {
    static constexpr size_t size = 10240;

    static constexpr size_t city_count_offset = 0x000;
    static constexpr size_t city_message_base_offset = 0x001;
    static constexpr size_t site_message_base_offset = 0x003;
    static constexpr size_t site_code_offset = 0x005;
    static constexpr size_t route_last_offset = 0x065;
    static constexpr size_t route_table_offset = 0x085;
    static constexpr size_t site_last_offset = 0x125;
    static constexpr size_t city_rate_offset = 0x145;
    static constexpr size_t message_directory_offset = 0x1A5;
    static constexpr size_t marker_table_offset = 0x1A7;
    static constexpr size_t random_table_offset = 0x1A7;
    static constexpr size_t random_table_size = 256;
    static constexpr uint16_t message_directory_bias = 0x9300;

    std::array<uint8_t, size> bytes{};

    uint8_t city_count() const { return bytes[city_count_offset]; }
    uint16_t word(size_t offset) const {
        return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
    }
    uint16_t city_message_base() const { return word(city_message_base_offset); }
    uint16_t site_message_base() const { return word(site_message_base_offset); }
    uint16_t message_directory() const { return word(message_directory_offset); }
    void set_message_directory(uint16_t value) {
        bytes[message_directory_offset] = static_cast<uint8_t>(value);
        bytes[message_directory_offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    // Cells are city * 3 + site index; callers pass cells below 96 and
    // cities below 32.
    uint8_t site_code(unsigned cell) const { return bytes[site_code_offset + cell % 96]; }
    uint8_t route_last(unsigned city) const { return bytes[route_last_offset + city % 32]; }
    uint8_t route(unsigned city, unsigned slot) const {
        return bytes[route_table_offset + (city % 32) * 5 + slot % 5];
    }
    uint8_t site_last(unsigned city) const { return bytes[site_last_offset + city % 32]; }
    uint32_t city_rate(unsigned city) const {
        size_t o = city_rate_offset + (city % 32) * 3;
        return bytes[o] | bytes[o + 1] << 8 | static_cast<uint32_t>(bytes[o + 2]) << 16;
    }
    std::span<const uint8_t, random_table_size> random_table() const {
        return std::span<const uint8_t, random_table_size>(bytes.data() + random_table_offset,
                                                           random_table_size);
    }
    // Offset of city c's marker record, found by stepping over the records
    // before it by their count bytes. Past the end of the data it returns
    // CaseData::size; the loader refuses data where that can happen.
    size_t marker_record(unsigned city) const;
};

}  // namespace rules
