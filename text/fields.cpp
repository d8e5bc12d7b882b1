#include "text/fields.h"

#include "startup/machine.h"

namespace text {

const char* const villain_names[6] = {"Dr.X", "Dr.N", "Dr.Q", "Dr.Z", "Dr.J", "Dr.K"};

// Placeholder until the message store lands.
void print_field(Machine& m) { (void)m; }

}  // namespace text
