#include "graphics/display_geometry.h"

#include "graphics/patterns.h"
#include "machine/machine.h"

namespace graphics {

const std::array<uint8_t, 12> hercules_graphics_crtc = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                        0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
const std::array<uint8_t, 12> hercules_text_crtc = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                                    0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

const char missing_card_message[] =
    "\r\n"
    "To use this software, you must have a\r\n"
    "Color Graphics Adapter (or 100% com-\r\n"
    "patible) card or a Hercules (or 100%\r\n"
    "compatible) graphics card.  If you\r\n"
    "have one of these cards and got this\r\n"
    "message, read your manual on how to\r\n"
    "set the card for graphics mode.\r\n"
    "\r\n"
    "Thank you.\r\n"
    "\r\n"
    "$";

DisplayGeometry colour_geometry() { return DisplayGeometry{}; }

DisplayGeometry hercules_geometry() {
    DisplayGeometry g;
    g.window_column_bias = 5;
    g.text_column_origin = 5;
    g.row_limit = 348;
    g.row_table = row_tables().hercules.data();
    g.row_table_size = 352;
    g.video_segment = 0xB000;
    g.adapter_kind = adapter_hercules;
    g.picture_origin_x = 40;
    g.row_origin = 78;
    g.clear_bytes = 32768;
    g.row_last_word = 88;
    return g;
}

void select_adapter(Machine& m, bool display_option) {
    if (!display_option && m.pc.bios_video_mode() != 7) {
        // Any card not in monochrome text mode is taken for a colour adapter.
        m.geometry = colour_geometry();
        if (m.pc.model_byte() == 0xFD) install_pcjr_patterns(m);
        return;
    }
    // A Hercules card shows itself by its vertical retrace bit changing.
    uint8_t first = m.pc.in(0x3BA) & 0x80;
    for (unsigned i = 0; i < 32768; ++i) {
        if ((m.pc.in(0x3BA) & 0x80) != first) {
            m.geometry = hercules_geometry();
            return;
        }
    }
    restore_text_mode(m);
    m.pc.dos_print(missing_card_message);
    // The message is the program's last word; a failed start is no success.
    m.pc.dos_terminate(1);
}

void program_hercules(Machine& m, uint8_t mode, const std::array<uint8_t, 12>& crtc,
                      uint16_t words, uint16_t fill) {
    m.pc.out(0x3B8, mode);
    for (uint8_t i = 0; i < 12; ++i) {
        m.pc.out(0x3B4, i);
        m.pc.out(0x3B5, crtc[i]);
    }
    uint8_t* video = m.pc.video(0xB000);
    for (uint32_t w = 0; w < words; ++w) {
        video[(2 * w) & 0xFFFF] = static_cast<uint8_t>(fill);
        video[(2 * w + 1) & 0xFFFF] = static_cast<uint8_t>(fill >> 8);
    }
    m.pc.touch_video();
    m.pc.out(0x3B8, static_cast<uint8_t>(mode + 8));
}

void enter_graphics_mode(Machine& m) {
    switch (m.geometry.adapter_kind) {
    case adapter_colour:
        m.pc.bios_set_video_mode(4);
        m.pc.bios_set_palette(1, 1);  // palette 1: cyan, magenta, white
        m.pc.bios_set_palette(0, 0);  // black background
        break;
    case adapter_hercules:
        m.pc.out(0x3BF, 3);
        program_hercules(m, 0x02, hercules_graphics_crtc, 16384, 0);
        break;
    default: break;
    }
}

void restore_text_mode(Machine& m) {
    switch (m.geometry.adapter_kind) {
    case adapter_colour: m.pc.bios_set_video_mode(3); break;
    case adapter_hercules: program_hercules(m, 0x20, hercules_text_crtc, 2000, 0x0720); break;
    default: break;
    }
}

}  // namespace graphics
