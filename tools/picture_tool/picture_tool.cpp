#include "picture_tool.h"

#include <fstream>
#include <sstream>

#include "graphics/display_geometry.h"
#include "graphics/picture.h"
#include "graphics/picture_files.h"
#include "host/screen_capture.h"
#include "startup/machine.h"

namespace picture_tool {

Bytes build_ra(const std::map<int, Bytes>& pictures) {
    int count = pictures.empty() ? 0 : pictures.rbegin()->first + 1;
    for (const auto& [n, program] : pictures) {
        std::string which = "picture " + std::to_string(n);
        if (n < 0 || n >= graphics::site_picture_count) throw AssemblyError(which + ": picture numbers are 0 to 63");
        if (program.size() > graphics::site_picture_limit)
            throw AssemblyError(which + ": " + std::to_string(program.size()) + " bytes, more than 4096");
        if (auto fault = missing_end(program)) throw AssemblyError(which + ": " + *fault);
    }
    Bytes file(4 * (static_cast<size_t>(count) + 1), 0);
    auto put = [&](int n, size_t offset) {
        for (int i = 0; i < 4; ++i) file[4 * n + i] = static_cast<uint8_t>(offset >> (8 * i));
    };
    for (int n = 0; n < count; ++n) {
        put(n, file.size());
        auto it = pictures.find(n);
        if (it != pictures.end())
            file.insert(file.end(), it->second.begin(), it->second.end());
        else
            file.push_back(0x00);
    }
    put(count, file.size());
    return file;
}

std::map<int, std::filesystem::path> read_ra_list(const std::filesystem::path& list) {
    std::ifstream in(list);
    if (!in) throw AssemblyError(list.string() + ": cannot read the file");
    std::map<int, std::filesystem::path> out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        auto where = list.string() + ":" + std::to_string(number) + ": ";
        if (auto c = line.find(';'); c != std::string::npos) line.erase(c);
        for (char& ch : line)
            if (ch == '=' || ch == '\t' || ch == '\r') ch = ' ';
        std::istringstream words(line);
        std::string n_text, file, extra;
        if (!(words >> n_text)) continue;
        if (!(words >> file) || (words >> extra)) throw AssemblyError(where + "expected a picture number and a file");
        int n;
        try {
            size_t used = 0;
            n = std::stoi(n_text, &used, 0);
            if (used != n_text.size()) throw std::invalid_argument(n_text);
        } catch (const std::exception&) {
            throw AssemblyError(where + "not a picture number: " + n_text);
        }
        if (n < 0 || n > 63) throw AssemblyError(where + "picture numbers are 0 to 63");
        if (out.count(n)) throw AssemblyError(where + "picture " + std::to_string(n) + " is named twice");
        out[n] = list.parent_path() / file;
    }
    return out;
}

bool render(const Bytes& program, const RenderOptions& options) {
    Machine m(options.machine);  // no host: delays do not wait
    graphics::select_adapter(m, false);
    graphics::enter_graphics_mode(m);
    if (options.white) {
        uint8_t* video = m.pc.video(m.geometry.video_segment);
        uint16_t first = static_cast<uint16_t>(m.geometry.picture_origin_x / 4);
        for (uint16_t y = 0; y < 160; ++y)
            for (uint16_t c = first; c < first + 70; ++c) video[static_cast<uint16_t>(m.geometry.row_address(y) + c)] = 0xFF;
    }
    if (options.base) graphics::draw_picture(m, *options.base);
    graphics::draw_picture(m, program);
    bool ok = true;
    if (options.png) ok = host::write_png(host::displayed_image(m), *options.png) && ok;
    if (options.vram) ok = host::write_vram(m, *options.vram) && ok;
    return ok;
}

}  // namespace picture_tool
