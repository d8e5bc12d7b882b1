# Writes the header that gives the browser edition its shared game's terms,
# "program=VERSION data=HASH", computed as netplay::program_terms computes
# the desktop's (netplay/program_terms.cpp): the SHA-256 of, for each data
# file in turn, "NAME SIZE\n" and its bytes (a missing file counts as
# empty), of which the first 16 hex digits. The page then needs no hashing
# of its own, which a browser offers only to secure pages.
#   cmake -DVERSION=0.1.0 -DDATA_DIR=... -DNAMES=dj,t0,... -DOUT=.../web_program_terms.h -P program_terms.cmake
string(REPLACE "," ";" names "${NAMES}")
set(parts)
set(heads)
foreach(name IN LISTS names)
  set(size 0)
  if(EXISTS ${DATA_DIR}/${name})
    file(SIZE ${DATA_DIR}/${name} size)
  endif()
  file(WRITE ${OUT}.${name}.head "${name} ${size}\n")
  list(APPEND parts ${OUT}.${name}.head)
  list(APPEND heads ${OUT}.${name}.head)
  if(size GREATER 0)
    list(APPEND parts ${DATA_DIR}/${name})
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${parts} OUTPUT_FILE ${OUT}.bytes RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the data files in ${DATA_DIR}")
endif()
file(SHA256 ${OUT}.bytes digest)
string(SUBSTRING ${digest} 0 16 digest)
file(REMOVE ${OUT}.bytes ${heads})
string(REGEX REPLACE "[^!-<>-~]" "_" version "${VERSION}")
file(WRITE ${OUT}.new "// Made by web/program_terms.cmake from the game's data.\n"
                      "#define HIDEOUT_PROGRAM_TERMS \"program=${version} data=${digest}\"\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
