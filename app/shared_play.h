// The program's side of a shared game (--host, --join): the relay's
// connection made before the game starts, the guest's private folder for
// the host's player files, and what the players are told as the game goes:
// the window's title and its pages (F1, F4), passing notices, the
// narrator's voice, and standard error.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "app/game_folders.h"
#include "app/options.h"
#include "netplay/game_stream.h"
#include "netplay/invite.h"
#include "netplay/shared_game.h"

namespace app {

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

// The pages of a shared game, 40 columns wide: the invite and the players
// (F1), and the players with how the host mutes one (F4).
std::vector<std::string> shared_page(const netplay::Invite& invite, const std::vector<netplay::Peer>& players,
                                     std::optional<unsigned> mine, bool hosting);
std::vector<std::string> players_page(const std::vector<netplay::Peer>& players, std::optional<unsigned> mine,
                                      bool hosting);

class SharedPlay {
public:
    // Nothing when the options share no game, or when they share one that
    // cannot start: then `status` is not 0, after a line on standard error.
    // A guest joins here, before its front end opens, since it plays on the
    // host's card (`in_force` changes) and on a copy of the host's player
    // files (`folders` changes).
    static std::unique_ptr<SharedPlay> begin(Options& options, SettingsInForce& in_force, GameFolders& folders,
                                             int& status);
    ~SharedPlay();

    // What the window does with a guest's number on the players' page.
    std::function<void(unsigned seat)> mute_seat();
    // The host to build the Machine with, in front of the front end's own;
    // nothing, with `status`, when the host's room could not be opened.
    pc::Host* wrap(FrontEnd& front, pc::Host* host, bool headless, int& status);
    // Once the Machine is built: the host's stream begins.
    void start(pc::Pc& pc, const GameFolders& folders);
    // The game is over: a host tells the guests.
    void finish(pc::Pc& pc);

private:
    SharedPlay() = default;
    netplay::SharedGameEvents events();
    void show();
    void tell(const std::string& what, bool notice);

    FrontEnd* front_ = nullptr;
    netplay::Invite invite_;
    std::string hello_;
    std::optional<netplay::Joined> joined_;
    std::optional<GuestFolder> guest_folder_;
    std::unique_ptr<netplay::HostingHost> hosting_;
    std::unique_ptr<netplay::FollowingHost> following_;
    std::vector<netplay::Peer> players_;
    bool away_ = false, over_ = false;
    std::string over_why_;
};

}  // namespace app
