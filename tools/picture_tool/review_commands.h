// The review commands of hideout-pic: "check" and "sheet".
#pragma once

namespace CLI {
class App;
}

namespace picture_tool {

// Adds the commands to the tool; each fails with exit status 1 and its
// reasons on standard error.
void add_review_commands(CLI::App& app);

}  // namespace picture_tool
