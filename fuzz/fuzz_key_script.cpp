// Key scripts of the headless front end.
#include <string_view>

#include "pc/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto events = pc::parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size));
        if (events.size() > size) __builtin_trap();  // every event takes at least one character
    } catch (const pc::ScriptError&) {
    }
    return 0;
}
