#include "app/game_texts.h"

namespace app {

const std::vector<std::string>& help_page() {
    static const std::vector<std::string> lines = {
        "              HOW TO PLAY",
        " Space, Down, Right  move the > mark",
        " Enter               take that line",
        " 1 to 6              pick by number",
        " Y, N                answer yes or no",
        " Escape              the field report",
        " S, R                save or restore",
        " Backspace           mend a name",
        " Mouse: click Enter, wheel/right Space",
        " Pad: D-pad Space, A Enter, B Escape,",
        "  X 1, Y yes, LB no, RB S, LS R, up A,",
        "  left Backspace, Back F2, RS F3",
        " Map: the cities of the world; yours is",
        "  marked, and so is the next stop under",
        "  the > mark. Each hop is a turn.",
        " Sites: tips, agents to nab, and finds",
        "  where a capture buys landmark letters.",
        " Field report: money, case notes, and",
        "  the arrest: three tries a case.",
        " Score: rewards, arrest and letter",
        "  bonuses, money and captures left,",
        "  less a charge for every round.",
        " F1 help  F2 read aloud  F3 stop it",
        " F12 screenshot  Alt+Enter full screen",
        "       Any key closes this page",
    };
    return lines;
}

std::string notice_for_saved_file(std::string_view name) {
    if (name.size() == 2 && name[0] == 'g' && name[1] >= '1' && name[1] <= '3')
        return std::string("Saved to slot ") + name[1];
    if (name == "hs") return "High scores saved";
    return {};
}

std::string notice_for_unsaved_file(std::string_view name, std::string_view reason) {
    std::string what;
    if (name.size() == 2 && name[0] == 'g' && name[1] >= '1' && name[1] <= '3') what = std::string("slot ") + name[1];
    else if (name == "hs") what = "the high scores";
    else what = std::string(name);
    return "Could not save " + what + ": " + std::string(reason);
}

std::string saves_lost_line(const std::string& why) {
    return "hideout: saves and high scores will not be kept: " + why;
}

}  // namespace app
