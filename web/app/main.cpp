// The browser edition's entry. The page (index.html) has put the game's data
// in /game and the player's stored files in /store (the browser's storage)
// before this runs; the DOS current directory is /game, and whatever the game
// writes there of its own files is copied to /store for the page to keep.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/key_script.h"
#include "machine/game_records.h"
#include "machine/machine.h"
#include "resident_store.h"
#include "rules/save_restore.h"
#include "startup/startup.h"
#include "web/web_host.h"

EM_JS(char*, hideout_page_setting, (const char* name), {
    var value = Hideout.setting(UTF8ToString(name));
    var size = lengthBytesUTF8(value) + 1;
    var p = _malloc(size);
    stringToUTF8(value, p, size);
    return p;
});
EM_JS(void, hideout_page_kept, (), { Hideout.kept(); });
EM_JS(void, hideout_page_ended, (int status, const char* message), {
    Hideout.ended(status, UTF8ToString(message));
});

namespace {

const std::filesystem::path game_folder = "/game";
const std::filesystem::path store_folder = "/store";
// The files the game writes: the high scores and the three save slots, and
// the copies it keeps of such a file when it could not use it.
constexpr const char* kept_names[] = {"hs", "g1", "g2", "g3", "hs.bad", "g1.bad", "g2.bad", "g3.bad"};

std::string page_setting(const char* name) {
    char* p = hideout_page_setting(name);
    std::string value = p;
    std::free(p);
    return value;
}

// The bytes of a regular file (never through a link), or nothing.
std::optional<std::vector<uint8_t>> contents_of(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return std::nullopt;
    return bytes;
}

// Writes a file by way of a temporary, so that the kept copy is always whole.
bool write_whole(const std::filesystem::path& to, const std::vector<uint8_t>& bytes) {
    auto temporary = to;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, to, ec);
    return !ec;
}

// Keeps the player's files: what the game wrote in /game since the last look
// is copied to /store, and the page is told to store it. The files are small
// and looked at only when the game goes to sleep for a key.
class Keeper {
public:
    // Brings the kept files into the game's folder.
    void bring_in() {
        for (size_t i = 0; i < std::size(kept_names); ++i) {
            if (auto stored = contents_of(store_folder / kept_names[i]))
                write_whole(game_folder / kept_names[i], *stored);
            kept_[i] = contents_of(game_folder / kept_names[i]);
        }
    }
    void keep_changes() {
        bool changed = false;
        for (size_t i = 0; i < std::size(kept_names); ++i) {
            auto now = contents_of(game_folder / kept_names[i]);
            if (!now || now == kept_[i]) continue;
            if (write_whole(store_folder / kept_names[i], *now)) {
                kept_[i] = std::move(now);
                changed = true;
            }
        }
        if (changed) hideout_page_kept();
    }

private:
    std::optional<std::vector<uint8_t>> kept_[std::size(kept_names)];
};

Keeper keeper;
constexpr unsigned max_script_wait = 10'000'000;
Machine* running = nullptr;

std::optional<std::vector<web::ScriptStep>> script_steps(const std::string& script, std::string& error) {
    std::vector<web::ScriptStep> steps;
    try {
        for (const auto& e : host::parse_key_script(script)) {
            if (e.kind == host::ScriptEvent::Kind::key) steps.push_back({true, e.key, 0});
            else if (e.kind == host::ScriptEvent::Kind::wait) {
                // The polls of a wait run without giving the page a turn.
                if (e.polls > max_script_wait) {
                    error = "key script: {wait " + std::to_string(e.polls) + "} is more than " +
                            std::to_string(max_script_wait) + " polls";
                    return std::nullopt;
                }
                steps.push_back({false, 0, e.polls});
            }
            else {
                error = "key script: {dump} writes files and has no use in the browser";
                return std::nullopt;
            }
        }
    } catch (const host::ScriptError& e) {
        error = "key script: " + e.message;
        return std::nullopt;
    }
    return steps;
}

}  // namespace

extern "C" {

// Checks a save the player uploads as the game's restore would: the message
// that refuses it, or an empty string. The game is asleep at a key wait
// while the page calls this; only the loaded case data is read.
EMSCRIPTEN_KEEPALIVE const char* hideout_check_save(const uint8_t* bytes, size_t size) {
    static std::string message;
    message.clear();
    if (size != sizeof(rules::GameState)) {
        message = "This file is not a saved game (a saved game is " + std::to_string(sizeof(rules::GameState)) +
                  " bytes, this one is " + std::to_string(size) + ").";
    } else if (!running) {
        message = "The game has not started yet.";
    } else {
        rules::GameState g{};
        std::memcpy(g.bytes().data(), bytes, size);
        if (auto fault = rules::game_state_fault(g, running->case_data))
            message = "This saved game cannot be played with this world: " + *fault + ".";
    }
    return message.c_str();
}

}  // extern "C"

int main() {
    auto kind = pc::parse_machine_kind(page_setting("machine")).value_or(pc::MachineKind::cga);
    std::string error;
    auto script = script_steps(page_setting("keys"), error);
    if (!script) {
        hideout_page_ended(2, error.c_str());
        return 2;
    }
    keeper.bring_in();
    web::WebHost host(std::move(*script));
    host.on_idle([] { keeper.keep_changes(); });
    int status = 1;
    std::string message;
    try {
        auto machine = std::make_unique<Machine>(kind, &host);
        machine->pc.files().set_folder(game_folder);
        machine->resident_store = {hideout_resident_store, hideout_resident_store_size};
        running = machine.get();
        status = startup::run_program(*machine);
        message = machine->pc.printed();
        running = nullptr;
    } catch (const std::exception& e) {
        running = nullptr;
        message = std::string("The game stopped: ") + e.what();
    }
    keeper.keep_changes();
    hideout_page_ended(status, message.c_str());
    return status;
}
