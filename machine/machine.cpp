#include "machine/machine.h"

Machine::Machine(pc::MachineKind kind, pc::Host* host)
    : pc(kind, host), patterns(graphics::colour_patterns()) {
    pc.files().set_allowed_names(files::data_file_names());
}
