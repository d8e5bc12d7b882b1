#include "host/recording_host.h"

#include <cerrno>
#include <cstring>

#include "host/key_script.h"

namespace host {

RecordingHost::RecordingHost(pc::Host& inner, std::FILE* out, std::filesystem::path path)
    : inner_(inner), out_(out), path_(std::move(path)) {}

RecordingHost::~RecordingHost() {
    while (empty_polls_ > 0) {
        uint64_t n = std::min<uint64_t>(empty_polls_, max_wait_polls);
        pending_ += "{wait " + std::to_string(n) + "}";
        empty_polls_ -= n;
    }
    if (!pending_.empty()) pending_ += "\n";
    flush();
}

bool RecordingHost::key_waiting(pc::Pc& pc) {
    bool waiting = inner_.key_waiting(pc);
    if (!waiting) ++empty_polls_;
    return waiting;
}

uint8_t RecordingHost::read_key(pc::Pc& pc) {
    uint8_t key = inner_.read_key(pc);
    while (empty_polls_ > 0) {
        uint64_t n = std::min<uint64_t>(empty_polls_, max_wait_polls);
        pending_ += "{wait " + std::to_string(n) + "}";
        empty_polls_ -= n;
    }
    pending_ += key_script_text(key);
    // A line a choice keeps the file easy to read and to edit.
    if (key == 0x0D) pending_ += "\n";
    if (!flush()) throw pc::ProgramExit{1};
    return key;
}

bool RecordingHost::flush() {
    if (failed_) return false;
    if (!pending_.empty()) {
        bool ok = std::fwrite(pending_.data(), 1, pending_.size(), out_) == pending_.size();
        pending_.clear();
        ok = std::fflush(out_) == 0 && ok;
        if (!ok) {
            failed_ = true;
            std::fprintf(stderr, "hideout: cannot write the recording %s: %s\n", path_.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

}  // namespace host
