# Sources of our targets come from globs. When a glob finds a new file, CMake
# configures again, but the automoc step of the target does not notice the new
# file and its "X.moc" is never made. Forgetting the step's timestamp whenever
# the list changed makes the step run again.
function(kd_autogen_follows_sources target)
  set(sources ${ARGN})
  list(SORT sources)
  string(SHA1 digest "${sources}")
  if(NOT "${digest}" STREQUAL "${KD_AUTOGEN_DIGEST_${target}}")
    get_target_property(binary_dir ${target} BINARY_DIR)
    file(REMOVE "${binary_dir}/${target}_autogen/timestamp")
    set(KD_AUTOGEN_DIGEST_${target} "${digest}" CACHE INTERNAL "")
  endif()
endfunction()
