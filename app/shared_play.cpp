#include "app/shared_play.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

std::optional<Invite> parse_invite(std::string_view text, std::string* why) {
    std::string url(text);
    bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    std::string code;
    if (web) {
        // The page's link: its join= and relay= (percent-decoding is not
        // needed for a code and a plain address).
        size_t query = url.find('?');
        std::string page = url.substr(0, query), relay;
        std::string rest = query == std::string::npos ? "" : url.substr(query + 1);
        for (size_t at = 0; at <= rest.size();) {
            size_t amp = rest.find('&', at);
            std::string pair = rest.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
            if (pair.rfind("join=", 0) == 0) code = pair.substr(5);
            if (pair.rfind("relay=", 0) == 0) relay = pair.substr(6);
            if (amp == std::string::npos) break;
            at = amp + 1;
        }
        if (code.empty()) {
            if (why) *why = "the link has no join=CODE";
            return std::nullopt;
        }
        page = page.substr(0, page.rfind('/') + 1);
        std::string origin = page.substr(0, page.find('/', page.find("//") + 2));
        if (relay.empty()) relay = page + "relay/";
        else if (relay.front() == '/') relay = origin + relay;
        if (relay.rfind("https://", 0) == 0) relay = "wss://" + relay.substr(8);
        if (relay.rfind("http://", 0) == 0) relay = "ws://" + relay.substr(7);
        url = relay;
    } else {
        size_t query = url.find_first_of("?#");
        url = url.substr(0, query);
        size_t slash = url.rfind('/');
        if (slash == std::string::npos || slash + 1 == url.size() || url.find("://") + 2 >= slash) {
            if (why) *why = "an invite is the relay's address followed by the game's code";
            return std::nullopt;
        }
        code = url.substr(slash + 1);
        url = url.substr(0, slash + 1);
    }
    auto relay = netplay::parse_relay_address(url, why);
    if (!relay) return std::nullopt;
    return Invite{*relay, code};
}

std::string invite_text(const netplay::RelayAddress& relay, const std::string& code) {
    return netplay::relay_address_text(relay) + code;
}

std::optional<GuestFolder> GuestFolder::make(const std::vector<netplay::PlayerFile>& files, std::string* why) {
    // On the runtime folder where there is one: memory, the user's alone.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    fs::path base = runtime && *runtime && fs::is_directory(runtime, ec) ? fs::path(runtime) : fs::temp_directory_path(ec);
    std::string pattern = (base / "hideout-guest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        if (why) *why = "cannot make a folder in " + base.string();
        return std::nullopt;
    }
    GuestFolder folder{fs::path(pattern)};
    for (const auto& f : files) {
        if (!f.bytes) continue;
        std::ofstream out(folder.path() / f.name, std::ios::binary);
        out.write(f.bytes->data(), static_cast<std::streamsize>(f.bytes->size()));
        if (!out) {
            if (why) *why = "cannot write the host's " + f.name + " in " + folder.path().string();
            return std::nullopt;
        }
    }
    return folder;
}

GuestFolder::~GuestFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace app
