/*
 * Loads the network module on first need and puts the digest and the relay connection behind plain
 * calls. Both sha256 and RelayLink go through network_module, which does the loading once and
 * keeps the outcome, good or bad, for the life of the process. When the module cannot be had,
 * sha256 returns nothing, while RelayLink takes a NoConnection that reports the reason as an
 * ordinary closed event. Callers of a link thus handle a missing module as they handle a lost
 * relay.
 */
#include "netplay/relay_link.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace netplay {

namespace {

namespace fs = std::filesystem;

// Either both functions are set and error is empty, or both are null and error says why, so
// testing one pointer is enough.
struct NetworkModule {
    RelayConnectFunction* connect = nullptr;
    Sha256Function* sha256 = nullptr;
    std::string error;  // why it could not be had
};

// The folder of the running program.
fs::path program_folder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

const NetworkModule& network_module() {
    // A function's static is initialized once even when several threads arrive together. A failure
    // is kept too: a module installed later is not seen until the program restarts.
    static const NetworkModule module = [] {
        NetworkModule m;
        fs::path folder = program_folder();
        std::string tried;
        void* handle = nullptr;
        // Beside the program (the build tree), then where the installation
        // puts it from the program's folder, so that a moved one works.
        for (const fs::path& candidate : {folder / "hideout-network.so", folder / HIDEOUT_INSTALLED_NETWORK}) {
            std::error_code ec;
            // With no program folder the first candidate would be a bare file name, which depends
            // on the current folder or the loader's search path.
            if (folder.empty() || !fs::is_regular_file(candidate, ec)) continue;
            // RTLD_NOW makes unresolved symbols fail here, where the error can be told, and not in
            // a later call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded
            // afterwards.
            handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle) break;
            const char* why = ::dlerror();
            tried = why ? why : candidate.string();
        }
        if (!handle) {
            m.error = tried.empty() ? "the program's network module is missing (" +
                                          (folder / HIDEOUT_INSTALLED_NETWORK).lexically_normal().string() + ")"
                                    : "the program's network module cannot be loaded: " + tried;
            return m;
        }
        auto* version = reinterpret_cast<NetworkVersionFunction*>(::dlsym(handle, "hideout_network_version"));
        m.connect = reinterpret_cast<RelayConnectFunction*>(::dlsym(handle, "hideout_relay_connect"));
        m.sha256 = reinterpret_cast<Sha256Function*>(::dlsym(handle, "hideout_sha256"));
        // The versions must be equal because C++ objects (RelayAddress, std::string,
        // RelayConnection) cross this boundary, and both sides must agree on their layout.
        if (!version || !m.connect || !m.sha256 || std::string(version()) != HIDEOUT_VERSION) {
            m = NetworkModule{};
            m.error = "the program's network module (hideout-network.so) is not of this program's version";
        }
        return m;
    }();
    return module;
}

// A link that never was, for want of the module: closed from the start.
class NoConnection : public RelayConnection {
public:
    explicit NoConnection(std::string why) : why_(std::move(why)) {}
    void send_text(std::string) override {}
    void send_binary(std::string) override {}
    std::vector<LinkEvent> take() override {
        std::vector<LinkEvent> out;
        // The reason is given once; later calls return an empty list, though closed() is true from
        // the start.
        if (!told_) out.push_back({LinkEvent::Kind::closed, why_});
        told_ = true;
        return out;
    }
    void wait(std::chrono::milliseconds) override {}
    bool closed() const override { return true; }
    void finish(std::chrono::milliseconds) override {}

private:
    std::string why_;
    bool told_ = false;
};

}  // namespace

std::optional<std::array<unsigned char, 32>> sha256(std::string_view bytes, std::string* why) {
    const auto& module = network_module();
    if (!module.sha256) {
        if (why) *why = module.error;
        return std::nullopt;
    }
    std::array<unsigned char, 32> digest{};
    module.sha256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    return digest;
}

RelayLink::RelayLink(RelayAddress address, std::string code, std::string hello) {
    const auto& module = network_module();
    // The link owns what connect returns and deletes it through RelayConnection's virtual
    // destructor.
    if (module.connect) connection_.reset(module.connect(address, code, hello));
    // Leaves connection_ set in either case, since the forwarding methods below use it without a
    // check.
    if (!connection_) connection_ = std::make_unique<NoConnection>(module.error);
}

RelayLink::~RelayLink() = default;

void RelayLink::send_text(std::string text) { connection_->send_text(std::move(text)); }
void RelayLink::send_binary(std::string bytes) { connection_->send_binary(std::move(bytes)); }
std::vector<LinkEvent> RelayLink::take() { return connection_->take(); }
void RelayLink::wait(std::chrono::milliseconds limit) { connection_->wait(limit); }
bool RelayLink::closed() const { return connection_->closed(); }
void RelayLink::finish(std::chrono::milliseconds limit) { connection_->finish(limit); }

}  // namespace netplay
