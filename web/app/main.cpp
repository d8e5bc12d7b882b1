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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/file_records.h"
#include "machine/game_records.h"
#include "machine/machine.h"
#include "narration/narrating_host.h"
#include "pc/key_script.h"
#include "pc/picture_log.h"
#include "resident_store.h"
#include "rules/save_restore.h"
#include "startup/startup.h"
#include "web/web_host.h"
#include "web/web_shared.h"
#include "web/web_voice.h"
#include "web_program_terms.h"

EM_JS(char*, hideout_page_setting, (const char* name), {
    var value = Hideout.setting(UTF8ToString(name));
    var size = lengthBytesUTF8(value) + 1;
    var p = _malloc(size);
    stringToUTF8(value, p, size);
    return p;
});
EM_JS(void, hideout_page_kept, (), { Hideout.kept(); });
EM_JS(void, hideout_page_picture_logged, (const char* line), { Hideout.pictureLogged(UTF8ToString(line)); });
EM_JS(void, hideout_page_saved, (const char* name), { Hideout.saved(UTF8ToString(name)); });
EM_JS(void, hideout_page_ended, (int status, const char* message), {
    Hideout.ended(status, UTF8ToString(message));
});

namespace {

const std::filesystem::path game_folder = "/game";
const std::filesystem::path store_folder = "/store";
// A guest's copy of the host's player files, in memory only.
const std::filesystem::path shared_folder = "/shared";

std::string page_setting(const char* name) {
    char* p = hideout_page_setting(name);
    std::string value = p;
    std::free(p);
    return value;
}

// Tells the page to keep the player's folder once the game has written one of
// its files, when the game next goes to sleep for a key (right after the
// store) and when the program ends.
class Keeper {
public:
    void saved() { changed_ = true; }
    void keep_changes() {
        if (!changed_) return;
        changed_ = false;
        hideout_page_kept();
    }

private:
    bool changed_ = false;
};

Keeper keeper;
Machine* running = nullptr;

// Writes the host's player files into the guest's folder of its own.
bool write_shared_files(const std::vector<netplay::PlayerFile>& files, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(shared_folder, ec);
    for (const auto& f : files) {
        if (!f.bytes) continue;
        std::ofstream out(shared_folder / f.name, std::ios::binary);
        out.write(f.bytes->data(), static_cast<std::streamsize>(f.bytes->size()));
        if (!out) {
            error = "cannot keep the host's " + f.name + " in memory";
            return false;
        }
    }
    return true;
}

// The key script of the address, checked whole before the game starts.
std::optional<std::vector<pc::ScriptEvent>> script_events(const std::string& script, std::string& error) {
    try {
        std::vector<pc::ScriptEvent> events = pc::parse_key_script(script);
        for (const auto& e : events)
            if (e.kind == pc::ScriptEvent::Kind::dump) {
                error = "key script: {dump} writes files and has no use in the browser";
                return std::nullopt;
            }
        return events;
    } catch (const pc::ScriptError& e) {
        error = "key script: " + e.message;
        return std::nullopt;
    }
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
    auto script = script_events(page_setting("keys"), error);
    if (!script) {
        hideout_page_ended(2, error.c_str());
        return 2;
    }
    // A shared game: a guest plays on the host's card and on a copy of its
    // player files, never on the browser's own; a host on its own.
    bool guest = !page_setting("join").empty();
    bool hosting = !guest && page_setting("host") == "1";
    std::optional<netplay::JoinedGame> joined;
    std::filesystem::path player_folder = store_folder;
    if (guest) {
        joined = web::join_room(HIDEOUT_PROGRAM_TERMS, files::player_file_names(), &error);
        if (!joined || !write_shared_files(joined->files, error)) {
            hideout_page_ended(1, ("Could not join the game: " + error).c_str());
            return 1;
        }
        kind = pc::parse_machine_kind(joined->machine).value_or(kind);
        player_folder = shared_folder;
    } else if (hosting) {
        std::string terms = std::string(HIDEOUT_PROGRAM_TERMS) + " machine=" + std::string(pc::machine_kind_name(kind));
        if (!web::open_room(terms, &error)) {
            hideout_page_ended(1, ("Could not open a room: " + error).c_str());
            return 1;
        }
    }
    web::WebHost host;
    host.on_idle([] { keeper.keep_changes(); });
    host.on_saved([](std::string_view name) {
        keeper.saved();
        hideout_page_saved(std::string(name).c_str());
    });
    // The narrator stands in front of the page's host: its lines go to the
    // page's live regions, and aloud when the player asks.
    web::WebVoice voice;
    narration::NarratingHost narrating(host, voice);
    pc::Host* front = &narrating;
    std::optional<web::FollowingPage> following;
    std::optional<web::HostingPage> host_page;
    if (joined) front = &following.emplace(narrating, std::move(*joined));
    if (hosting) front = &host_page.emplace(narrating);
    // The script plays first; when it runs out, the page's keys count.
    pc::KeyScriptPlayer player(std::move(*script));
    int status = 1;
    std::string message;
    try {
        auto machine = std::make_unique<Machine>(kind, front);
        narrating.attach(machine->pc);
        // ?picture-log: the page keeps a line for every key the game reads,
        // the same lines as the program's --picture-log.
        if (!page_setting("picture-log").empty())
            machine->pc.keyboard().add_listener(pc::picture_log_listener(
                machine->pc, [](const std::string& line) { hideout_page_picture_logged(line.c_str()); }));
        machine->pc.files().set_folders(game_folder, player_folder, files::player_file_names());
        machine->resident_store = {hideout_resident_store, hideout_resident_store_size};
        // A guest's keys are the host's stream (FollowingPage's own source).
        if (!guest) machine->pc.keyboard().play(&player);
        if (host_page)
            host_page->start(machine->pc, netplay::read_player_files(store_folder, files::player_file_names()));
        running = machine.get();
        status = startup::run_program(*machine);
        message = machine->pc.printed();
        if (host_page) host_page->finish(machine->pc);
        running = nullptr;
    } catch (const std::exception& e) {
        running = nullptr;
        message = std::string("The game stopped: ") + e.what();
    }
    keeper.keep_changes();
    hideout_page_ended(status, message.c_str());
    return status;
}
