// The picture log: at every key the game reads, one line with the key's
// number (from 1), its key-script word and a hash of the picture displayed
// at that moment (a space is "{space}", so the words part at single spaces):
//   1 x 9d3c0f5e2a4b7c18
//   2 {enter} 0a1b2c3d4e5f6071
// The same program given the same keys on the same card writes the same log
// on every front end, so two runs (a window and a headless replay, a shared
// game's host and its guests) are compared key by key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pc/bios_keyboard.h"
#include "pc/display.h"

namespace pc {

// FNV-1a (64 bits) of the picture's width, height (each as four bytes, low
// byte first) and RGB bytes.
uint64_t picture_hash(const Image& image);

// One line of the log, without its line end.
std::string picture_log_line(uint64_t number, uint8_t key, const Image& image);

// A listener that hands `write` the log's line (with its line end) for each
// key the game reads on `pc`, which must outlive it.
KeyListener picture_log_listener(const Pc& pc, std::function<void(const std::string& line)> write);

}  // namespace pc
