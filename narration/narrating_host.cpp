#include "narration/narrating_host.h"

namespace narration {

void NarratingHost::present(const pc::Pc& pc) {
    pc_ = &pc;
    inner_.present(pc);
    owed_ = true;
    catch_up(pc);
}

void NarratingHost::catch_up(const pc::Pc& pc) {
    if (!owed_ || !pc.keyboard().buffer().empty()) return;
    owed_ = false;
    for (const auto& u : narrator_.look(pc)) {
        if (u.interrupt) voice_.stop();
        voice_.say(u);
    }
    if (voice_.keeps_screen()) voice_.screen(narrator_.whole_screen(pc));
}

void NarratingHost::point_at(unsigned row, unsigned column) {
    if (!pc_) return;
    std::string text = pointed_text(screen_rows(*pc_), row, column);
    if (text == pointed_) return;
    pointed_ = text;
    if (text.empty()) return;
    voice_.stop();
    voice_.say({text, true});
}

void NarratingHost::read_screen() {
    if (!pc_) return;
    voice_.stop();
    for (const auto& u : narrator_.whole_screen(*pc_)) voice_.say(u);
}

}  // namespace narration
