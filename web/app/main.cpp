// The browser edition's entry. The page (index.html) has put the game's data
// in /game and the player's files in /store (the browser's storage) before
// this runs. The DOS current directory reads the data from /game and reads
// and writes the player's files in /store; when the game has changed them,
// the page is told to keep them.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/key_script.h"
#include "machine/file_records.h"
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

std::string page_setting(const char* name) {
    char* p = hideout_page_setting(name);
    std::string value = p;
    std::free(p);
    return value;
}

// What the player's folder holds: each regular file's name and bytes.
using FolderImage = std::map<std::string, std::vector<uint8_t>>;

FolderImage image_of(const std::filesystem::path& folder) {
    FolderImage image;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (!std::filesystem::is_regular_file(it->symlink_status(kind))) continue;
        std::ifstream in(it->path(), std::ios::binary);
        image[it->path().filename().string()].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return image;
}

// Tells the page to keep the player's folder whenever the game has changed
// it. The files are small, and looked at only when the game goes to sleep
// for a key, right after any store it made.
class Keeper {
public:
    void start() { seen_ = image_of(store_folder); }
    void keep_changes() {
        FolderImage now = image_of(store_folder);
        if (now == seen_) return;
        seen_ = std::move(now);
        hideout_page_kept();
    }

private:
    FolderImage seen_;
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
    } else if (!running || running->case_data.city_count() == 0) {
        // The world is loaded when the title ends.
        message = "The game is still at its title: press a key there first, then upload again.";
    } else {
        rules::GameState g{};
        std::memcpy(g.bytes().data(), bytes, size);
        if (auto fault = rules::saved_game_fault(*running, g))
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
    keeper.start();
    web::WebHost host(std::move(*script));
    host.on_idle([] { keeper.keep_changes(); });
    int status = 1;
    std::string message;
    try {
        auto machine = std::make_unique<Machine>(kind, &host);
        machine->pc.files().set_folders(game_folder, store_folder, files::player_file_names());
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
