// Picture assembly: the readable text form of picture programs, its
// assembler and disassembler, and the checks the build applies to pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace picture_tool {

using Bytes = std::vector<uint8_t>;

// An error in a source, reported as "file:line: message".
struct AssemblyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Assembles source text; `name` is used in messages and `folder` to find
// included files.
Bytes assemble(const std::string& text, const std::string& name, const std::filesystem::path& folder);
Bytes assemble_file(const std::filesystem::path& path);

// The program as assembly, one instruction a line; assembling it gives back
// the same bytes.
std::string disassemble(const Bytes& program);

// Why the program would not do as a stored picture (an instruction running
// past its end, or no end instruction), or nothing.
std::optional<std::string> missing_end(const Bytes& program);

// Reads a picture: .pic sources are assembled, other files taken as they are.
Bytes read_picture(const std::filesystem::path& path);

}  // namespace picture_tool
