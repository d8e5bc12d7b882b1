// "xa", the landmark names: three competitors' cases are drawn from it, and
// their landmarks shown on the summary and at the end of a case.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::put_file("xa", {data, size});
    fuzzing::run_game("x33Ann{enter}Bob{enter}Cy{enter}{enter}{enter}{enter}"
                      "{esc}{enter}k{esc}{space}{space}{space}{enter}k{esc}{space}{space}{space}{enter}k"
                      "{esc}{space}{space}{space}{enter}kk"
                      "{esc}{enter}k{enter}{enter}");
    return 0;
}
