#include "game_script.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "rules/setup.h"
#include "machine/machine.h"

namespace testing_support {

namespace {

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path world_dir() { return std::filesystem::path(binary_dir()) / "testworld"; }
std::filesystem::path game_dir() { return std::filesystem::path(binary_dir()) / "game"; }

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

}  // namespace

const rules::CaseData& world_case_data() {
    static const rules::CaseData data = [] {
        rules::CaseData d;
        auto g0 = read_file(world_dir() / "g0");
        std::copy_n(g0.begin(), std::min(g0.size(), d.bytes.size()), d.bytes.begin());
        d.set_message_directory(static_cast<uint16_t>(d.message_directory() - rules::CaseData::message_directory_bias));
        return d;
    }();
    return data;
}

GameFolder::GameFolder() {
    for (const char* name : {"g0", "xa"})
        folder.write(name, read_file(world_dir() / name));
    for (const char* name : {"t0", "t1", "jj", "mp", "ra"})
        if (std::filesystem::exists(game_dir() / name)) folder.write(name, read_file(game_dir() / name));
}

rules::GameState placement_for(const rules::GameState& before, uint16_t number, const GameFolder& folder) {
    auto m = std::make_unique<Machine>();
    m->pc.files().set_folder(folder.path());
    m->case_data = world_case_data();
    m->game = before;
    m->random_state = number;
    rules::init_game(*m);
    return m->game;
}

rules::GameState players_before_placement(uint16_t mode, const std::vector<std::string>& names,
                                          const std::vector<uint8_t>& cities) {
    rules::GameState g{};
    g.game_mode = mode;
    g.last_player = static_cast<uint16_t>(names.size() - 1);
    g.agent_count = static_cast<uint16_t>(std::min<size_t>(names.size() + 6, 10));
    std::memset(g.player_name, ' ', sizeof g.player_name);
    for (size_t p = 0; p < names.size(); ++p) {
        std::memcpy(g.player_name[p], names[p].data(), names[p].size());
        g.player_name[p][names[p].size()] = 0;
        g.player_city[p] = cities[p];
    }
    return g;
}

std::vector<uint8_t> route_items(const rules::CaseData& data, uint8_t from, uint8_t to) {
    // Breadth first over the routes, remembering the item that reached each city.
    std::vector<int> came_from(32, -1), item_to(32, 0);
    std::deque<uint8_t> queue{from};
    came_from[from] = from;
    while (!queue.empty()) {
        uint8_t c = queue.front();
        queue.pop_front();
        for (unsigned slot = 0; slot <= data.route_last(c); ++slot) {
            uint8_t next = data.route(c, slot);
            if (came_from[next] >= 0) continue;
            came_from[next] = c;
            item_to[next] = static_cast<int>(slot + 1);
            queue.push_back(next);
        }
    }
    std::vector<uint8_t> items;
    for (uint8_t c = to; c != from; c = static_cast<uint8_t>(came_from[c])) {
        if (came_from[c] < 0) return {};
        items.push_back(static_cast<uint8_t>(item_to[c]));
    }
    std::reverse(items.begin(), items.end());
    return items;
}

std::string choose_item(unsigned item) {
    std::string keys;
    for (unsigned i = 0; i < item; ++i) keys += "{space}";
    return keys + "{enter}";
}

std::string travel_keys(const rules::CaseData& data, uint8_t from, uint8_t to) {
    std::string keys;
    for (uint8_t item : route_items(data, from, to)) keys += choose_item(item);
    return keys;
}

std::string setup_keys(char mode, const std::vector<std::string>& names, const std::vector<uint8_t>& cities) {
    std::string keys = "x";  // ends the title
    keys += mode;
    if (mode != '1') keys += std::to_string(names.size());
    for (const auto& name : names) keys += name + "{enter}";
    for (uint8_t city : cities) keys += choose_item(city);
    return keys;
}

std::string enter_number_keys(uint16_t number) {
    static const char digits[] = "0123456789ABCDEF";
    std::string keys = "5&";
    for (int shift = 12; shift >= 0; shift -= 4) keys += digits[(number >> shift) & 0xF];
    return keys + "{enter}";
}

GameRun run_game(const GameFolder& folder, const std::string& keys, const std::string& extra_options) {
    auto script = folder.path() / "keys.txt";
    auto screen = folder.path() / "screen.txt";
    std::filesystem::remove(screen);
    {
        std::ofstream out(script, std::ios::binary);
        out << keys;
    }
    std::string command = quoted(std::filesystem::path(binary_dir()) / "hideout") + " --headless --dir " +
                          quoted(folder.path()) + " --keys-file " + quoted(script) + " --screen-text " +
                          quoted(screen) + " " + extra_options + " 2>&1";
    ProcessResult result = run_process(command);
    GameRun run;
    run.status = result.status;
    run.output = result.output;
    auto text = read_file(screen);
    run.screen.assign(text.begin(), text.end());
    return run;
}

rules::GameState record_of(const std::vector<uint8_t>& bytes) {
    rules::GameState g{};
    std::memcpy(&g, bytes.data(), std::min(bytes.size(), sizeof g));
    return g;
}

}  // namespace testing_support

namespace testing_support {

GamePlan::GamePlan(uint16_t mode, std::vector<std::string> names, std::vector<uint8_t> cities, uint16_t number,
                   const GameFolder& folder)
    : data(world_case_data()), city(cities), active(names.size(), true) {
    char key = mode == rules::mode_solo ? '1' : mode == rules::mode_team ? '2' : '3';
    placement = placement_for(players_before_placement(mode, names, cities), number, folder);
    keys = setup_keys(key, names, cities) + enter_number_keys(number);
}

uint8_t GamePlan::case_of_current() const {
    return placement.game_mode == rules::mode_team ? 0 : static_cast<uint8_t>(current);
}

void GamePlan::pass_turn() {
    do {
        if (++current >= active.size()) {
            current = 0;
            ++rounds;
        }
    } while (!active[current]);
}

void GamePlan::travel(unsigned item) {
    keys += choose_item(item);
    city[current] = data.route(city[current], item - 1);
    site = 0;
    pass_turn();
}

void GamePlan::travel_to(uint8_t to) {
    uint16_t mover = current;
    for (uint8_t item : route_items(data, city[mover], to)) {
        while (current != mover) travel(1);
        travel(item);
    }
    while (current != mover) travel(1);
}

void GamePlan::arrest() { keys += "{esc}{space}{space}{space}{enter}"; }

void GamePlan::visit() {
    keys += "{enter}k";
    site = 0;
}

void GamePlan::go_to_site(uint8_t to) {
    if (to == site) return;
    unsigned row = 0;
    for (uint8_t s = 0; s <= data.site_last(city[current]); ++s) {
        if (s == site) continue;
        ++row;
        if (s == to) break;
    }
    keys += choose_item(row) + "k";
    site = to;
}

void GamePlan::win() {
    arrest();
    keys += "k";
}

void GamePlan::lose() {
    arrest();
    keys += "k{space}{space}{space}{enter}k{space}{space}{space}{enter}k" "k" "k";
}

void GamePlan::retire() {
    if (placement.game_mode == rules::mode_team) return;
    active[current] = false;
    for (bool a : active)
        if (a) {
            pass_turn();
            return;
        }
}

}  // namespace testing_support
