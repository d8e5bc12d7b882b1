#include "narration/narrating_host.h"

namespace narration {

void NarratingHost::present(const pc::Pc& pc) {
    pc_ = &pc;
    inner_.present(pc);
    for (const auto& u : narrator_.look(pc)) {
        if (u.interrupt) voice_.stop();
        voice_.say(u);
    }
    if (voice_.keeps_screen()) voice_.screen(narrator_.whole_screen(pc));
}

void NarratingHost::read_screen() {
    if (!pc_) return;
    voice_.stop();
    for (const auto& u : narrator_.whole_screen(*pc_)) voice_.say(u);
}

}  // namespace narration
