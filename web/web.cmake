# The browser edition: the game's layers compiled to WebAssembly with the web
# front end, and a page written by hand (emscripten makes only the .js and the
# .wasm). HIDEOUT_NATIVE_BUILD names the native build folder whose data
# compiler made the game's data and the resident message store; the site is
# put together in HIDEOUT_SITE_DIR.
set(HIDEOUT_NATIVE_BUILD "" CACHE PATH "the native build folder that holds game/ and generated/")
set(HIDEOUT_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "where the site is put together")
set(native_generated ${HIDEOUT_NATIVE_BUILD}/generated)
if(NOT EXISTS ${native_generated}/resident_store.cpp OR
   NOT EXISTS ${native_generated}/message_names/message_names.h OR
   NOT EXISTS ${native_generated}/web_program_terms.h OR
   NOT EXISTS ${native_generated}/web_data_files.txt)
  message(FATAL_ERROR "HIDEOUT_NATIVE_BUILD must name a native build folder that has been built (scripts/web does both)")
endif()

# The program ends by an exception (pc::ProgramExit): compile them in everywhere.
foreach(target hideout_pc hideout_machine hideout_files hideout_text hideout_graphics hideout_rules hideout_startup)
  target_compile_options(${target} PRIVATE -fexceptions)
endforeach()

# A shared game's stream, read and written as the desktop does (the rest of
# netplay/ is the desktop's connection, on threads and OpenSSL).
add_library(hideout_stream STATIC ${CMAKE_SOURCE_DIR}/netplay/game_stream.cpp)
hideout_folder_view(hideout_stream netplay)
target_compile_options(hideout_stream PRIVATE -fexceptions)
target_link_libraries(hideout_stream PUBLIC hideout_pc)

# The front end knows only the PC, and the shared game's stream.
hideout_folder_library(hideout_web web PUBLIC hideout_pc hideout_narration hideout_stream)
target_compile_options(hideout_web PRIVATE -fexceptions)

# The messages' names, as the native build wrote them for the rules.
add_library(hideout_message_names INTERFACE)
target_include_directories(hideout_message_names INTERFACE ${HIDEOUT_NATIVE_BUILD}/generated/message_names)

add_library(hideout_resident STATIC ${HIDEOUT_NATIVE_BUILD}/generated/resident_store.cpp)
target_include_directories(hideout_resident PUBLIC ${HIDEOUT_NATIVE_BUILD}/generated)

# The data files the page puts in /game, and never the player's files: the
# game's own list, as the native build found them made (hideout-web-terms).
# Its shared game's terms come from there too, computed from these files as
# the desktop computes its own, so that the page and the desktop agree on
# what the data is; a browser offers hashing only to secure pages.
set(HIDEOUT_WEB_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${native_generated}/web_data_files.txt)
file(STRINGS ${native_generated}/web_data_files.txt data_names)
# A file no longer on the list leaves the page too.
file(GLOB data_there ${HIDEOUT_WEB_DATA_DIR}/*)
foreach(file IN LISTS data_there)
  get_filename_component(name ${file} NAME)
  if(NOT name IN_LIST data_names)
    file(REMOVE ${file})
  endif()
endforeach()
set(data_copies)
foreach(name IN LISTS data_names)
  add_custom_command(OUTPUT ${HIDEOUT_WEB_DATA_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${HIDEOUT_NATIVE_BUILD}/game/${name} ${HIDEOUT_WEB_DATA_DIR}/${name}
    DEPENDS ${HIDEOUT_NATIVE_BUILD}/game/${name} VERBATIM)
  list(APPEND data_copies ${HIDEOUT_WEB_DATA_DIR}/${name})
endforeach()
add_custom_target(hideout_web_data DEPENDS ${data_copies})

# The page's icons: the desktop's, drawn from the title picture.
set(icon_copies)
foreach(size 32 256)
  set(icon ${HIDEOUT_NATIVE_BUILD}/dist/icons/${size}x${size}/io.github.hideout_game.Hideout.png)
  add_custom_command(OUTPUT ${HIDEOUT_SITE_DIR}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${HIDEOUT_SITE_DIR}/icon-${size}.png
    DEPENDS ${icon} VERBATIM)
  list(APPEND icon_copies ${HIDEOUT_SITE_DIR}/icon-${size}.png)
endforeach()
add_custom_target(hideout_web_icons ALL DEPENDS ${icon_copies})

add_executable(hideout ${CMAKE_SOURCE_DIR}/web/app/main.cpp)
hideout_folder_view(hideout web/app)
# web_program_terms.h, beside the resident store.
target_include_directories(hideout PRIVATE ${native_generated})
target_compile_options(hideout PRIVATE -fexceptions)
target_link_libraries(hideout PRIVATE hideout_startup hideout_web hideout_resident)
add_dependencies(hideout hideout_web_data)
set_target_properties(hideout PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${HIDEOUT_SITE_DIR}
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/index.html;${CMAKE_SOURCE_DIR}/web/shared.js")
target_link_options(hideout PRIVATE
  -fexceptions
  # The game's blocking key reads and picture delays give the browser its turn.
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['hideout_page_wait_for_key','hideout_net_wait']"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -lidbfs.js
  --preload-file ${HIDEOUT_WEB_DATA_DIR}@/game)
add_custom_command(TARGET hideout POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${HIDEOUT_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/shared.js ${HIDEOUT_SITE_DIR}/shared.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${HIDEOUT_SITE_DIR}/LICENSE.txt
  VERBATIM)
