/*
 * Turns the command line into an Options value or an exit status, then lays those options over the
 * settings file. parse_command_line runs first and keeps each setting as an optional, so that a
 * setting not given stays apart from one given as false or 0. settings_in_force takes that result,
 * reads the file over the defaults and lets each optional that is set win. Both print their own
 * messages, so a caller has just a status or an empty optional to act on.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <system_error>

#include "host/error_box.h"
#include <system_error>

#ifndef HIDEOUT_VERSION
// Must be a string literal, because the version text joins it to its neighbours at compile time.
#define HIDEOUT_VERSION "unknown"
#endif

namespace app {

namespace {

namespace fs = std::filesystem;

std::string shown(const fs::path& path) { return path.empty() ? "(none)" : path.string(); }

// Shows the folders as they are for this run: the data folder is the first candidate that holds
// the game's files, or (none). It runs at each start, even without --help, because the parser
// needs the footer before it sees argv.
std::string help_footer(const Environment& env, const std::vector<fs::path>& candidates) {
    std::string data = shown(first_with_game_data(candidates).value_or(fs::path()));
    std::string out =
        "Machine kinds:\n"
        "  cga       an IBM PC with the colour graphics card, 320 by 200 in four colours (the default)\n"
        "  pcjr      a PCjr: the colour card's screen, with the PCjr's own patterns\n"
        "  hercules  a PC with the monochrome graphics card, 720 by 348\n"
        "  mda       a PC with the plain monochrome display card, which has no graphics:\n"
        "            the game refuses it with its message about the missing card\n"
        "\n"
        "Folders:\n"
        "  data      the game's files g0, xa, t0, t1, jj, mp, ra (read only): " + data + "\n"
        "            found in HIDEOUT_DATA, else ../share/hideout beside the program, else game/ beside it\n"
        "  saves     the saved games g1 to g3 and the high scores hs: " + shown(player_data_folder(env)) + "\n"
        "            ($XDG_DATA_HOME/hideout, by default ~/.local/share/hideout)\n"
        "  settings  " + shown(settings_file(env)) + "\n"
        "            ($XDG_CONFIG_HOME/hideout/hideout.toml, by default ~/.config/hideout/), one key a line:\n";
    for (const auto& [key, values] : settings_keys()) out += "              " + key + " = " + values + "\n";
    out += "\nSee hideout(6) for the keys of the game and the key scripts.";
    return out;
}

// The value of an option the command line gave, or nothing.
template <class T>
std::optional<T> given(const CLI::Option* option, const T& value) {
    // An option tests true once it was seen on the command line. So --no-full-screen gives a set
    // optional holding false, while no flag at all gives an empty one that leaves the file's value
    // alone.
    return *option ? std::optional<T>(value) : std::nullopt;
}

}  // namespace

std::variant<Options, int> parse_command_line(int argc, char** argv, const Environment& env,
                                              const std::vector<fs::path>& data_candidates) {
    CLI::App cli{"Hideout: a turn-based chase for one to six players"};
    cli.set_version_flag("--version",
                         "hideout " HIDEOUT_VERSION "\n"
                         "Copyright (C) 2026 The Hideout developers\n"
                         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.",
                         "print the version and the licence, and exit");
    cli.footer(help_footer(env, data_candidates));

    Options o;
    // These take the values that given() wraps after the parse. Options bound straight to a string
    // in o, such as data_dir, are simply empty when absent.
    std::string machine_name, renderer, narrate, dir, keys;
    bool integer_scale = false, full_screen = false;
    int window_scale = 0;

    auto* machine_opt = cli.add_option("--machine", machine_name, "the PC to stand in for: cga, pcjr, hercules or mda")
                            ->type_name("KIND")
                            ->check(CLI::IsMember({"cga", "pcjr", "hercules", "mda"}));
    // The name after the exclamation mark is the negated form: it stores false in the same
    // variable, and both spellings count as one option.
    auto* integer_opt = cli.add_flag("--integer-scale,!--no-integer-scale", integer_scale,
                                     "scale the window's picture by whole numbers only (or not)");
    auto* full_opt = cli.add_flag("--full-screen,!--no-full-screen", full_screen, "start in full screen (or not)");
    // The settings file accepts the same range, 0 to 16, for window-scale; change the two
    // together.
    auto* scale_opt = cli.add_option("--window-scale", window_scale,
                                     "open the window at N times the 4:3 picture; 0 fits the desktop")
                          ->type_name("N")
                          ->check(CLI::Range(0, 16));
    auto* renderer_opt = cli.add_option("--renderer", renderer,
                                        "how the window draws: software (light, the default) or accelerated")
                             ->type_name("NAME")
                             ->check(CLI::IsMember({"software", "accelerated"}));
    auto* narrate_opt = cli.add_option("--narrate", narrate,
                                       "say the screen's text as it appears: speech (through speech-dispatcher), "
                                       "print (a line on standard output each) or off")
                            ->type_name("HOW")
                            ->check(CLI::IsMember({"speech", "print", "off"}));
    auto* dir_opt = cli.add_option("--dir", dir, "one folder for everything, read and written, as on a single disk")
                        ->type_name("DIR");
    // --dir already covers data and saves, so the parser refuses it together with --data or
    // --saves.
    cli.add_option("--data", o.data_dir, "read the game's data from this folder")->type_name("DIR")->excludes(dir_opt);
    cli.add_option("--saves", o.saves_dir, "keep saved games and high scores in this folder")->type_name("DIR")->excludes(dir_opt);
    cli.add_option("--config", o.config_path, "read the settings from this file instead")->type_name("FILE");
    cli.add_flag("--print-config", o.print_config, "print the settings in force and the folders in use, then exit");
    cli.add_flag("--headless", o.headless, "no window: keys come from a key script");
    auto* keys_opt = cli.add_option("--keys", keys, "the key script (headless)")->type_name("SCRIPT");
    cli.add_option("--keys-file", o.keys_file, "a file holding the key script (headless)")->type_name("FILE")->excludes(keys_opt);
    cli.add_option("--screen-text", o.screen_text, "write the text grid here when the script ends")->type_name("FILE");
    cli.add_option("--screenshot", o.screenshot, "write a PNG of the screen here when the script ends")->type_name("FILE");
    cli.add_option("--vram", o.vram, "write the video memory here when the script ends")->type_name("FILE");
    cli.add_option("--record", o.record, "write every key the game reads to this key script, to play it again")
        ->type_name("FILE");
    cli.add_option("--picture-log", o.picture_log,
                   "write a line for every key the game reads: its number, its key-script word and a hash of "
                   "the picture shown then")
        ->type_name("FILE");
    cli.add_flag("--no-picture-memo", o.no_picture_memo,
                 "draw every picture afresh, never putting back the same drawing done before on the same screen "
                 "(what is shown stays the same; for measuring the picture engine)");
    // The address may be left out, which leaves host_url empty. Whether to host is therefore taken
    // from the option's count after the parse, not from the string.
    auto* host_opt = cli.add_option("--host", o.host_url,
                                    "open a shared game on the relay at this ws:// or wss:// address (without one, "
                                    "the settings' relay) and show its invite")
                         ->type_name("[RELAY_URL]")
                         ->expected(0, 1);
    cli.add_option("--join", o.join_invite,
                   "follow the shared game of this invite (the relay's address and the code, the browser edition's "
                   "link, or the code alone on the settings' relay)")
        ->type_name("INVITE")
        ->excludes(host_opt);
    cli.add_option("--name", o.player_name, "your name in a shared game's list of players")->type_name("NAME");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version arrive as exceptions too, with code 0. exit() prints the text or the
        // fault; the library's various error codes all become 2, one status for a bad command
        // line.
        int status = cli.exit(e);
        return status == 0 ? 0 : 2;
    }
    // A name added to the IsMember list must also be known to parse_machine_kind, or the machine
    // may stay unset although the option was given.
    if (*machine_opt) o.machine = pc::parse_machine_kind(machine_name);
    o.integer_scale = given(integer_opt, integer_scale);
    o.full_screen = given(full_opt, full_screen);
    o.window_scale = given(scale_opt, window_scale);
    o.renderer = given(renderer_opt, renderer);
    o.narrate = given(narrate_opt, narrate);
    o.dir = given(dir_opt, dir);
    o.keys = given(keys_opt, keys);
    o.host = host_opt->count() > 0;
    return o;
}

// Works in layers: defaults, then file, then command line. With full-screen = true in the file and
// --no-full-screen given, the optional holds false and the result is false. An empty path means no
// file is read.
std::optional<SettingsInForce> settings_in_force(const Options& o, const Environment& env) {
    SettingsInForce in_force;
    Settings& settings = in_force.settings;
    bool named = !o.config_path.empty();
    in_force.path = named ? fs::path(o.config_path) : settings_file(env);
    try {
        if (!in_force.path.empty()) {
            std::error_code ec;
            // The error_code form keeps a failed lookup from throwing; the file then counts as
            // absent, unless it was named.
            in_force.read = fs::exists(in_force.path, ec) || named;
            read_settings_file(in_force.path, settings, named);
        }
    } catch (const SettingsUnreadable& e) {
        // Settings are optional: one the player did not name may go unread.
        if (named) {
            std::cerr << "hideout: " << e.what() << "\n";
            return std::nullopt;
        }
        // SettingsUnreadable derives from SettingsError, so its handler has to come first; in the
        // other order an unreadable file of the player's own would end the run instead of giving
        // this warning.
        std::cerr << "hideout: warning: " << e.what() << "; going on with the default settings\n";
        settings = Settings{};
    } catch (const SettingsError& e) {
        std::cerr << "hideout: " << e.what() << "\n";
        // A fault in the contents ends the run even for a file the player did not name.
        if (!o.headless && host::errors_unseen()) host::show_error_box(e.what());
        return std::nullopt;
    }
    // The parser has checked these values already, against the same names and range as the key
    // table. The relay has no line here: --host carries its address separately.
    if (o.machine) settings.machine = *o.machine;
    if (o.integer_scale) settings.integer_scale = *o.integer_scale;
    if (o.full_screen) settings.full_screen = *o.full_screen;
    if (o.window_scale) settings.window_scale = *o.window_scale;
    if (o.renderer) settings.renderer = *o.renderer;
    if (o.narrate) settings.narrate = *o.narrate;
    return in_force;
}

}  // namespace app
