// What a program can check of the world's content, beyond its form: that
// the hunt is fair (no tip, landmark or site gives its city away by name),
// that currencies can be told apart, and that the flights make one network.
#pragma once

#include "tools/world_sources/diagnostics.h"
#include "tools/world_sources/world_sources.h"

namespace data_tools {

// Reports, at the line of each:
// - a tip, landmark or site name that shows its city's name, a distinctive
//   word of it, its country or one of its other names (in any case, also at
//   the start of a longer word or with its last letters changed), or a tip
//   or landmark that shows one of another city's names;
// - a city, landmark or site without lat and lon, a landmark or site more
//   than 20 km from its city's centre or nearer to another city;
// - two texts of site kinds that end with the same two words;
// - a tip or landmark that names another city's site;
// - a city without a country;
// - a tip text that another tip has already (in any city);
// - a landmark that another city has too, or a tip that names another
//   city's landmark;
// - a landmark word spelt differently from the same word in a site name of
//   its city (up to one letter in four apart);
// - two cities that give the same name to different currencies (rates);
// - a route from A to B where B has room for a route back and has none;
// - cities that cannot be reached from the first city, or from which the
//   first city cannot be reached.
void check_world_content(const World& world, Diagnostics& diagnostics);

}  // namespace data_tools
