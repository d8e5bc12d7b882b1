/*
 * Connects the command line to the picture checks and the contact sheet. add_review_commands only
 * registers the two subcommands; their callbacks run later, when CLI11 parses the arguments, and
 * read the values it stored in one shared ReviewArguments. A failure is printed first and then
 * thrown as CLI::RuntimeError, which carries the exit status to whoever runs the parser.
 */
#include "tools/picture_tool/review_commands.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "tools/picture_tool/picture_review.h"

namespace picture_tool {

namespace {

// The initial values serve as defaults for options left out; the help texts repeat some of them
// and must change along with them.
struct ReviewArguments {
    std::string check_folder;
    std::string sheet_out;
    std::string sheet_folder = "build/game";
    std::string machine = "cga";
    int columns = 4;
    int scale = 1;
    bool overlay = false;
};

}  // namespace

void add_review_commands(CLI::App& app) {
    // The options hold references to these fields, so the struct must outlive this function: each
    // callback's copy of the pointer keeps it alive.
    auto args = std::make_shared<ReviewArguments>();

    auto* check = app.add_subcommand("check", "check the pictures of a built game folder");
    check->add_option("FOLDER", args->check_folder, "the game folder (t0, t1, jj, mp, ra and g0)")->required();
    check->callback([args] {
        auto faults = check_game_pictures(args->check_folder);
        for (const auto& fault : faults) std::cerr << "hideout-pic: " << args->check_folder << ": " << fault << "\n";
        // Thrown after the loop, so one run lists every fault.
        if (!faults.empty()) throw CLI::RuntimeError(1);
    });

    auto* sheet = app.add_subcommand("sheet", "render every picture of a game folder into one image");
    sheet->add_option("OUT", args->sheet_out, "the PNG to write")->required();
    sheet->add_option("--dir", args->sheet_folder, "the game folder (default build/game)");
    // The callback dereferences the parsed machine kind without a test, so each name listed here
    // must be one that parse_machine_kind accepts.
    sheet->add_option("--machine", args->machine, "the PC to draw on")->check(CLI::IsMember({"cga", "pcjr", "hercules"}));
    sheet->add_option("--columns", args->columns, "pictures a row (default 4)")->check(CLI::Range(1, 16));
    sheet->add_option("--scale", args->scale, "each screen pixel as a square of this size (default 1)")
        ->check(CLI::Range(1, max_sheet_scale));
    sheet->add_flag("--overlay", args->overlay, "also show each site picture with the overlay");
    sheet->callback([args] {
        SheetOptions options;
        options.machine = *pc::parse_machine_kind(args->machine);
        options.columns = args->columns;
        options.scale = args->scale;
        options.overlay = args->overlay;
        std::string error;
        if (!write_contact_sheet(args->sheet_folder, args->sheet_out, options, error)) {
            std::cerr << "hideout-pic: " << error << "\n";
            throw CLI::RuntimeError(1);
        }
    });
}

}  // namespace picture_tool
