# Run by CPack on the staged files before it packs them: strips the programs
# as Debian's own packages are stripped, without the .comment and .note
# sections that plain strip keeps.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*" "${CPACK_TEMPORARY_DIRECTORY}/*/sbin/*"
     "${CPACK_TEMPORARY_DIRECTORY}/*/games/*" "${CPACK_TEMPORARY_DIRECTORY}/*/lib/*.so")
foreach(program ${programs})
  execute_process(COMMAND strip --strip-unneeded --remove-section=.comment --remove-section=.note "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
