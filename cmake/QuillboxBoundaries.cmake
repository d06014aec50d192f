# Library boundaries that the build enforces.
#
# A private header opens with a guard:
#   #ifndef QB_INTERNALS_<LIB>
#   #error "<path> is private to platform/<lib>: <what to use instead>"
#   #endif
# Only the library's own targets (its sources, tests, benchmarks and tools) define QB_INTERNALS_<LIB>,
# by calling qb_internals() below; any other target that includes such a header, a game first of
# all, fails to compile with that message. The test qb_private_headers_refused checks every guarded
# header in the tree against a translation unit built like a game's.
function(qb_internals target lib)
  string(TOUPPER "${lib}" upper)
  target_compile_definitions(${target} PRIVATE QB_INTERNALS_${upper})
endfunction()

function(qb_boundary_test)
  if(NOT QB_TESTS)
    return()
  endif()
  add_test(NAME qb_private_headers_refused
           COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DROOT=${PROJECT_SOURCE_DIR}
                   -DWORK=${CMAKE_BINARY_DIR}/boundary -P ${PROJECT_SOURCE_DIR}/cmake/CheckBoundaries.cmake)
  set_tests_properties(qb_private_headers_refused PROPERTIES LABELS unit TIMEOUT 120)
endfunction()
