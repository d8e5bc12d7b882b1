#include "graphics/picture_files.h"

#include "graphics/picture.h"
#include "startup/machine.h"

namespace graphics {

// Placeholders until the picture engine lands.
void draw_site_picture(Machine& m, uint8_t n) { (void)m; (void)n; }
void load_site_picture(Machine& m, uint8_t n) { (void)m; (void)n; }
void draw_map_picture(Machine& m) { draw_picture(m, m.pictures.map_picture); }
void draw_overlay_picture(Machine& m) { draw_picture(m, m.pictures.overlay_picture); }
void draw_map_marker(Machine& m, uint8_t pattern, uint8_t city) { (void)m; (void)pattern; (void)city; }
void save_picture_area(Machine& m) { (void)m; }
void restore_picture_area(Machine& m) { (void)m; }

}  // namespace graphics
