#include "pc/picture_notes.h"

#include <algorithm>

#include "pc/display.h"
#include "pc/pc.h"

namespace pc {

void PictureNotes::before(const Pc& pc) {
    if (!on_) return;
    std::span<const uint8_t> shown = displayed_memory(pc);
    before_.assign(shown.begin(), shown.end());
}

void PictureNotes::after(const Pc& pc, std::string kind, std::string name) {
    if (!on_) return;
    std::span<const uint8_t> shown = displayed_memory(pc);
    std::vector<Bits> bits;
    if (before_.size() == shown.size())
        for (size_t i = 0; i < shown.size(); ++i)
            if (uint8_t changed = before_[i] ^ shown[i])
                bits.push_back({static_cast<uint32_t>(i), changed, static_cast<uint8_t>(shown[i] & changed)});
    before_.clear();
    if (bits.empty()) return;
    // A part drawn afresh takes the place of its older note. A note drawn
    // over is kept, since a copy of the picture put back may bring it back,
    // but goes first when there are many.
    std::erase_if(kept_, [&](const Kept& k) { return k.note.kind == kind && k.note.name == name; });
    if (kept_.size() >= most) {
        auto hidden = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return !holds(k, pc); });
        kept_.erase(hidden != kept_.end() ? hidden : kept_.begin());
    }
    kept_.push_back({{std::move(kind), std::move(name), ++last_id_}, std::move(bits)});
}

bool PictureNotes::holds(const Kept& kept, const Pc& pc) const {
    std::span<const uint8_t> shown = displayed_memory(pc);
    return std::all_of(kept.bits.begin(), kept.bits.end(), [&](const Bits& b) {
        return b.offset < shown.size() && (shown[b.offset] & b.mask) == b.value;
    });
}

std::vector<PictureNotes::Note> PictureNotes::shown(const Pc& pc) const {
    std::vector<Note> out;
    for (const auto& k : kept_)
        if (holds(k, pc)) out.push_back(k.note);
    return out;
}

}  // namespace pc
