// Records a game: stands between the PC and another front end and writes
// every key the game reads to a key script, with the polls that found no key
// before it as {wait N}. Each key is flushed as it is read, so a run that
// ends any way at all leaves a script that plays the same game headless.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "pc/pc.h"

namespace host {

class RecordingHost : public pc::Host {
public:
    // Writes to `out` (which the caller owns), naming `path` in errors.
    RecordingHost(pc::Host& inner, std::FILE* out, std::filesystem::path path);
    // Writes the polls since the last key, so that the replay ends where
    // the run did.
    ~RecordingHost() override;
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    void present(const pc::Pc& pc) override { inner_.present(pc); }
    bool key_waiting(pc::Pc& pc) override;
    uint8_t read_key(pc::Pc& pc) override;
    void delay(pc::Pc& pc, unsigned units) override { inner_.delay(pc, units); }
    void file_saved(std::string_view name) override { inner_.file_saved(name); }
    void file_not_saved(std::string_view name, std::string_view reason) override {
        inner_.file_not_saved(name, reason);
    }

    // Writes what is pending and flushes; false (after a line on standard
    // error naming the file) when the file cannot take it.
    bool flush();

private:
    void write(std::string_view text);

    pc::Host& inner_;
    std::FILE* out_;
    std::filesystem::path path_;
    std::string pending_;
    uint64_t empty_polls_ = 0;
    bool failed_ = false;
};

}  // namespace host
