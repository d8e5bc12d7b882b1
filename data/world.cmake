# The world: g0, xa and the resident message store (set HIDEOUT_RESIDENT_SOURCE).
#
# hideout-data compiles a folder of TOML sources (docs/world-sources.md). It
# runs again only when one of the sources or the compiler itself changes.

# hideout_compile_world(<target> <sources> <g0> <xa> <resident.bin> [<resident.cpp>] [NO_LAYOUT_CHECK])
function(hideout_compile_world target sources g0 xa resident)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${sources}/*.toml)
  set(outputs ${g0} ${xa} ${resident})
  set(extra ${ARGN})
  set(check_option)
  if("NO_LAYOUT_CHECK" IN_LIST extra)
    list(REMOVE_ITEM extra NO_LAYOUT_CHECK)
    set(check_option --no-layout-check)
  endif()
  set(source_option)
  if(extra)
    list(GET extra 0 resident_source)
    list(APPEND outputs ${resident_source})
    set(source_option --resident-source ${resident_source})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND hideout-data ${sources} --g0 ${g0} --xa ${xa} --resident ${resident} ${source_option} ${check_option}
    DEPENDS hideout-data ${inputs}
    COMMENT "Compiling the world in ${sources}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()

set(HIDEOUT_WORLD_SOURCES ${CMAKE_SOURCE_DIR}/data/world)
# Watch the folder, so that the build notices when the world is written.
file(GLOB_RECURSE HIDEOUT_WORLD_FILES CONFIGURE_DEPENDS ${HIDEOUT_WORLD_SOURCES}/*.toml)
# Until the real world exists, the game is built on the test world.
if(NOT EXISTS ${HIDEOUT_WORLD_SOURCES}/world.toml)
  set(HIDEOUT_WORLD_SOURCES ${CMAKE_SOURCE_DIR}/tests/world)
endif()

# The names of the fixed messages, for the rules: build/generated/message_names/.
set(HIDEOUT_MESSAGE_NAMES_DIR ${CMAKE_BINARY_DIR}/generated/message_names)
add_custom_command(
  OUTPUT ${HIDEOUT_MESSAGE_NAMES_DIR}/stamp
  BYPRODUCTS ${HIDEOUT_MESSAGE_NAMES_DIR}/message_names.h
  COMMAND hideout-names ${HIDEOUT_WORLD_SOURCES}/messages.toml --header ${HIDEOUT_MESSAGE_NAMES_DIR}/message_names.h
  COMMAND ${CMAKE_COMMAND} -E touch ${HIDEOUT_MESSAGE_NAMES_DIR}/stamp
  DEPENDS hideout-names ${HIDEOUT_WORLD_SOURCES}/messages.toml
  COMMENT "Naming the messages of ${HIDEOUT_WORLD_SOURCES}"
  VERBATIM)
add_custom_target(hideout_message_names_header DEPENDS ${HIDEOUT_MESSAGE_NAMES_DIR}/stamp)
add_library(hideout_message_names INTERFACE)
target_include_directories(hideout_message_names INTERFACE ${HIDEOUT_MESSAGE_NAMES_DIR})
add_dependencies(hideout_message_names hideout_message_names_header)
add_dependencies(hideout_rules hideout_message_names_header)
add_dependencies(hideout_startup hideout_message_names_header)
add_dependencies(hideout_world_compiler hideout_message_names_header)

set(HIDEOUT_GENERATED_RESIDENT ${CMAKE_BINARY_DIR}/generated/resident_store.cpp)
hideout_compile_world(hideout_world ${HIDEOUT_WORLD_SOURCES}
  ${HIDEOUT_GAME_DIR}/g0 ${HIDEOUT_GAME_DIR}/xa ${CMAKE_BINARY_DIR}/resident.bin ${HIDEOUT_GENERATED_RESIDENT})
set(HIDEOUT_RESIDENT_SOURCE ${HIDEOUT_GENERATED_RESIDENT})
add_dependencies(hideout_data hideout_world)

# The test world, for the tests: build/testworld/g0, xa and resident.bin.
set(HIDEOUT_TEST_WORLD_DIR ${CMAKE_BINARY_DIR}/testworld)
hideout_compile_world(hideout_test_world ${CMAKE_SOURCE_DIR}/tests/world
  ${HIDEOUT_TEST_WORLD_DIR}/g0 ${HIDEOUT_TEST_WORLD_DIR}/xa ${HIDEOUT_TEST_WORLD_DIR}/resident.bin NO_LAYOUT_CHECK)
add_dependencies(hideout_data hideout_test_world)
