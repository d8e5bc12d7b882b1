// hideout-pic: assembles, disassembles and renders picture programs, and
// builds the indexed site picture file "ra".
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>

#include "tools/picture_tool/picture_tool.h"
#include "tools/picture_tool/review_commands.h"

namespace {

using namespace picture_tool;

// A stream that did not open stays failed through the write, so the one test at the end reports a
// path that cannot be opened as well as a write that was refused.
bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Returns 1 so that main can print a message and leave with that exit status in a single return
// statement. The message goes to standard error, which keeps it out of a disassembly sent to
// standard output.
int fail(const std::string& message) {
    std::cerr << "hideout-pic: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"hideout-pic: picture programs of Hideout (see docs/picture-assembly.md)"};
    // Exactly one subcommand must be given, which is why the branches after parsing can form a
    // single if-else chain.
    app.require_subcommand(1);

    std::string asm_in, asm_out;
    // Zero means that no limit was asked for.
    size_t max_size = 0;
    bool require_end = false;
    auto* asm_cmd = app.add_subcommand("asm", "assemble a picture source");
    asm_cmd->add_option("IN", asm_in, "picture assembly source")->required();
    asm_cmd->add_option("OUT", asm_out, "the assembled picture")->required();
    asm_cmd->add_option("--max-size", max_size, "refuse pictures longer than this many bytes");
    asm_cmd->add_flag("--require-end", require_end, "refuse pictures without an end instruction");

    std::string dis_in, dis_out;
    auto* dis_cmd = app.add_subcommand("dis", "disassemble a picture");
    dis_cmd->add_option("IN", dis_in, "an assembled picture")->required();
    dis_cmd->add_option("-o,--output", dis_out, "write here instead of to standard output");

    std::string render_in, png, vram, over, machine = "cga";
    bool white = false;
    auto* render_cmd = app.add_subcommand("render", "draw a picture as the game does");
    render_cmd->add_option("IN", render_in, "an assembled picture or a .pic source")->required();
    render_cmd->add_option("--png", png, "write the screen as PNG here")->required();
    render_cmd->add_option("--vram", vram, "write the card's video memory here");
    render_cmd->add_option("--machine", machine, "the PC to draw on")->check(CLI::IsMember({"cga", "pcjr", "hercules"}));
    render_cmd->add_flag("--white", white, "paint the picture area white first");
    render_cmd->add_option("--over", over, "draw this picture first");

    std::string ra_out, ra_list;
    std::vector<std::string> ra_items;
    auto* ra_cmd = app.add_subcommand("ra", "build the indexed site picture file");
    ra_cmd->add_option("OUT", ra_out, "the file to write")->required();
    ra_cmd->add_option("PICTURES", ra_items, "N=FILE for each picture");
    ra_cmd->add_option("--list", ra_list, "a list file of N FILE lines");

    std::string icon_in, icon_out, icon_machine = "cga";
    int icon_size = 0, icon_span = 0;
    std::pair<int, int> icon_centre{160, 100};
    auto* icon_cmd = app.add_subcommand("icon", "cut a square icon out of a picture, with sharp pixels");
    icon_cmd->add_option("IN", icon_in, "an assembled picture or a .pic source")->required();
    icon_cmd->add_option("OUT", icon_out, "the PNG to write")->required();
    icon_cmd->add_option("--size", icon_size, "the icon's width and height in pixels")->required()->check(CLI::Range(1, 1024));
    icon_cmd->add_option("--span", icon_span, "how many screen pixels across the icon shows at least")
        ->required()->check(CLI::Range(1, 1024));
    icon_cmd->add_option("--centre", icon_centre, "the screen pixel X Y at the icon's centre (default 160 100)");
    icon_cmd->add_option("--machine", icon_machine, "the PC to draw on")->check(CLI::IsMember({"cga", "pcjr", "hercules"}));

    add_review_commands(app);

    // The macro returns from main on a parse error or a help request, so the code below can rely
    // on required options being present and on the ranges and machine names having passed their
    // checks.
    CLI11_PARSE(app, argc, argv);

    try {
        if (*asm_cmd) {
            Bytes program = assemble_file(asm_in);
            // A program of exactly the limit passes: with --max-size 500, 500 bytes are accepted
            // and 501 refused. This check and the one for an end both come before the write, so a
            // refused picture leaves OUT untouched.
            if (max_size && program.size() > max_size)
                return fail(asm_in + ": " + std::to_string(program.size()) + " bytes, more than the " +
                            std::to_string(max_size) + " this picture may have");
            if (require_end)
                if (auto fault = missing_end(program)) return fail(asm_in + ": " + *fault);
            if (!write_file(asm_out, program)) return fail("cannot write " + asm_out);
        } else if (*dis_cmd) {
            std::ifstream in(dis_in, std::ios::binary);
            if (!in) return fail("cannot read " + dis_in);
            Bytes program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::string text = disassemble(program);
            if (dis_out.empty()) {
                std::cout << text;
            } else {
                // Binary mode keeps the line ends as single line feeds on platforms whose text
                // mode would change them.
                std::ofstream out(dis_out, std::ios::binary);
                if (!(out << text)) return fail("cannot write " + dis_out);
            }
        } else if (*render_cmd) {
            RenderOptions options;
            // Dereferenced without a test because the option check admits three names. A name
            // added to that check must also be one that parse_machine_kind knows.
            options.machine = *pc::parse_machine_kind(machine);
            options.white = white;
            if (!over.empty()) options.base = read_picture(over);
            options.png = png;
            if (!vram.empty()) options.vram = vram;
            if (!render(read_picture(render_in), options)) return fail("cannot write the output files");
        } else if (*icon_cmd) {
            auto screen = rendered_image(read_picture(icon_in), *pc::parse_machine_kind(icon_machine));
            auto icon = icon_from(screen, icon_centre.first, icon_centre.second, icon_span, icon_size);
            if (!support::write_png(icon, icon_out)) return fail("cannot write " + icon_out);
        } else if (*ra_cmd) {
            std::map<int, std::filesystem::path> sources;
            // The list comes first and the N=FILE arguments are added to the same map, so a number
            // that stands in both is refused as named twice.
            if (!ra_list.empty()) sources = read_ra_list(ra_list);
            for (const auto& item : ra_items) {
                // The first equals sign splits the item, so the file name may hold more of them:
                // 7=a=b.pic is picture 7 from a=b.pic.
                auto eq = item.find('=');
                if (eq == std::string::npos) return fail("expected N=FILE, not " + item);
                int n;
                try {
                    size_t used = 0;
                    // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so 010
                    // is picture 8. stoi stops quietly at the first odd character: for 12x=F it
                    // uses 2 characters while eq is 3, and the comparison below turns that into an
                    // error. An empty number makes stoi throw.
                    n = std::stoi(item.substr(0, eq), &used, 0);
                    if (used != eq) throw std::invalid_argument(item);
                } catch (const std::exception&) {
                    return fail("not a picture number: " + item.substr(0, eq));
                }
                if (sources.count(n)) return fail("picture " + std::to_string(n) + " is named twice");
                sources[n] = item.substr(eq + 1);
            }
            if (sources.empty()) return fail("no pictures given");
            std::map<int, Bytes> pictures;
            for (const auto& [n, path] : sources) {
                // Tested here rather than while parsing, so that numbers from the list file are
                // held to the same range.
                if (n < 0 || n > 63) return fail("picture numbers are 0 to 63, not " + std::to_string(n));
                pictures[n] = read_picture(path);
            }
            // The file is opened after the pictures have been read, so a source that fails to
            // assemble leaves an existing OUT as it was.
            if (!write_file(ra_out, build_ra(pictures))) return fail("cannot write " + ra_out);
        }
    } catch (const AssemblyError& e) {
        return fail(e.what());
    }
    return 0;
}
