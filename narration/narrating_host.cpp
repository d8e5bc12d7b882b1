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
    for (const auto& u : narrator_.look(pc)) voice_.say(u);
    if (voice_.keeps_screen()) voice_.screen(narrator_.whole_screen(pc));
}

void NarratingHost::file_saved(std::string_view name) {
    inner_.file_saved(name);
    if (saved_notice)
        if (std::string notice = saved_notice(name); !notice.empty()) voice_.say({notice, false});
}

void NarratingHost::file_not_saved(std::string_view name, std::string_view reason) {
    inner_.file_not_saved(name, reason);
    if (unsaved_notice)
        if (std::string notice = unsaved_notice(name, reason); !notice.empty()) voice_.say({notice, false});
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
