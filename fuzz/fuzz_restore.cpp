// A saved game: restored at the mode question, then a short stretch of play:
// a site visit, the summary and an arrest, and keys that the bytes after the
// record choose.
#include <algorithm>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t record = std::min<size_t>(size, 484);
    fuzzing::put_file("g1", {data, size});
    fuzzing::run_game("x41"
                      "{enter}k{enter}k{space}{enter}k{esc}{enter}k{esc}{space}{space}{space}{enter}k{space}{enter}" +
                      fuzzing::keys_from({data + record, std::min<size_t>(size - record, 200)}));
    return 0;
}
