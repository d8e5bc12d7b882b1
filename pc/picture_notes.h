// What the picture shows that no text on the screen says: the game notes a
// part it drew over a picture (a city's marker on the map, an overlay) by
// its kind and a name, and the PC keeps the bits of the shown memory that
// the drawing changed. A note holds only while memory still holds those
// bits, so a part that a picture, a clear or a restored copy has drawn over
// is gone, and a copy put back that holds it brings it back. Front ends read
// the notes (a narrator); nothing here changes what the card shows. Until a
// reader turns the notes on, the game's calls do nothing and cost nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class Pc;

class PictureNotes {
public:
    struct Note {
        std::string kind;  // what was drawn, in the drawer's own words ("map-current")
        std::string name;  // what it is of (a city's name), or empty
        uint64_t id = 0;   // new for every drawing noted
    };

    void turn_on() { on_ = true; }
    bool on() const { return on_; }

    // Called before drawing the part: keeps a copy of the shown memory.
    void before(const Pc& pc);
    // Called after drawing it: notes the bits that changed since before(),
    // in place of an older note of the same kind and name, unless none did
    // (a part drawn over itself adds nothing).
    void after(const Pc& pc, std::string kind, std::string name);

    // The notes whose bits memory still holds, oldest first.
    std::vector<Note> shown(const Pc& pc) const;

    // The most notes kept; those drawn over go first, then the oldest.
    static constexpr size_t most = 16;

private:
    struct Bits {
        uint32_t offset;
        uint8_t mask, value;
    };
    struct Kept {
        Note note;
        std::vector<Bits> bits;
    };
    bool holds(const Kept& kept, const Pc& pc) const;

    bool on_ = false;
    std::vector<uint8_t> before_;
    std::vector<Kept> kept_;
    uint64_t last_id_ = 0;
};

}  // namespace pc
