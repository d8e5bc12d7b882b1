#include "pc/picture_log.h"

#include <cstdio>
#include <memory>

#include "pc/key_script.h"

namespace pc {

uint64_t picture_hash(const Image& image) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint8_t byte) {
        h ^= byte;
        h *= 0x100000001b3ull;
    };
    for (uint32_t v : {static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height)})
        for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(v >> shift));
    for (uint8_t byte : image.rgb) mix(byte);
    return h;
}

std::string picture_log_line(uint64_t number, uint8_t key, const Image& image) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(picture_hash(image)));
    // The space by name, so that a line's three words part at single spaces.
    std::string word = key == ' ' ? "{space}" : key_script_text(key);
    return std::to_string(number) + " " + word + " " + hash;
}

KeyListener picture_log_listener(const Pc& pc, std::function<void(const std::string& line)> write) {
    auto count = std::make_shared<uint64_t>(0);
    return [&pc, write = std::move(write), count](uint8_t key, uint64_t) {
        write(picture_log_line(++*count, key, displayed_image(pc)) + "\n");
    };
}

}  // namespace pc
