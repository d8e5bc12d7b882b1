# The pictures: t0, t1, jj, mp and ra, assembled by hideout-pic from the
# sources under data/pictures/ (docs/picture-assembly.md). Any change to a
# source reassembles the pictures.
set(HIDEOUT_PICTURE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/pictures)
file(GLOB_RECURSE HIDEOUT_PICTURE_SOURCES CONFIGURE_DEPENDS
  ${HIDEOUT_PICTURE_SOURCE_DIR}/*.pic ${HIDEOUT_PICTURE_SOURCE_DIR}/*.list)

set(HIDEOUT_PICTURE_FILES)
# Each picture with the most bytes the game reads of it.
foreach(picture t0:4096 t1:500 jj:6000 mp:1536)
  string(REPLACE ":" ";" picture ${picture})
  list(GET picture 0 name)
  list(GET picture 1 limit)
  add_custom_command(
    OUTPUT ${HIDEOUT_GAME_DIR}/${name}
    COMMAND hideout_pic asm ${HIDEOUT_PICTURE_SOURCE_DIR}/${name}.pic ${HIDEOUT_GAME_DIR}/${name}
            --max-size ${limit} --require-end
    DEPENDS hideout_pic ${HIDEOUT_PICTURE_SOURCES}
    COMMENT "Assembling the picture ${name}"
    VERBATIM)
  list(APPEND HIDEOUT_PICTURE_FILES ${HIDEOUT_GAME_DIR}/${name})
endforeach()

# The site pictures by site code; the tool checks their numbers and sizes.
add_custom_command(
  OUTPUT ${HIDEOUT_GAME_DIR}/ra
  COMMAND hideout_pic ra ${HIDEOUT_GAME_DIR}/ra --list ${HIDEOUT_PICTURE_SOURCE_DIR}/ra.list
  DEPENDS hideout_pic ${HIDEOUT_PICTURE_SOURCES}
  COMMENT "Building the site pictures ra"
  VERBATIM)
list(APPEND HIDEOUT_PICTURE_FILES ${HIDEOUT_GAME_DIR}/ra)

add_custom_target(hideout_pictures DEPENDS ${HIDEOUT_PICTURE_FILES})
add_dependencies(hideout_data hideout_pictures)

# The built pictures checked against the case data: sizes and end
# instructions, a site picture for every site code in use, and every city's
# map marker painting a small region of its own (hideout-pic check).
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/pictures.checked
  COMMAND hideout_pic check ${HIDEOUT_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/pictures.checked
  DEPENDS hideout_pic ${HIDEOUT_PICTURE_FILES} ${HIDEOUT_GAME_DIR}/g0
  COMMENT "Checking the pictures against the case data"
  VERBATIM)
add_custom_target(hideout_picture_check DEPENDS ${CMAKE_BINARY_DIR}/pictures.checked)
add_dependencies(hideout_picture_check hideout_pictures hideout_world)
add_dependencies(hideout_data hideout_picture_check)
