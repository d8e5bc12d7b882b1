// The command line's side of a shared game: what --host and --join name,
// and the guest's private folder for the host's player files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "netplay/game_stream.h"
#include "netplay/relay_link.h"

namespace app {

struct Invite {
    netplay::RelayAddress relay;
    std::string code;
};

// An invite: the relay's address with the room's code as the last part of
// its path (ws://relay.example:8790/relay/7KQ2-M9XD-4TPA-WZ3H), or a link
// of the browser edition (https://site/hideout/?join=CODE, whose relay is
// the page's relay=, else relay/ beside the page).
std::optional<Invite> parse_invite(std::string_view text, std::string* why);
std::string invite_text(const netplay::RelayAddress& relay, const std::string& code);

// A folder of the guest's own, readable by it alone, holding the host's
// player files while the game lasts; removed when this goes.
class GuestFolder {
public:
    // Nothing, with `why`, when no folder can be made.
    static std::optional<GuestFolder> make(const std::vector<netplay::PlayerFile>& files, std::string* why);
    GuestFolder(GuestFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    GuestFolder(const GuestFolder&) = delete;
    ~GuestFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    explicit GuestFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace app
