// "g0", the case data: start-up loads and checks it, and a short game plays
// on what the checks let through.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::put_file("g0", {data, size});
    fuzzing::run_game("x1Fuzz{enter}{space}{enter}"
                      "{enter}k{enter}k{space}{enter}k{enter}k{space}{space}{enter}"
                      "{esc}{enter}k{esc}{space}{space}{space}{enter}k"
                      "{space}{enter}{esc}{space}{space}{space}{enter}k{esc}{space}{space}{space}{enter}kkk2");
    return 0;
}
