# Tests that play the real app through scripts, as a person would.
#
# qb_play_test(NAME SCENE SCRIPT): one headless quillbox process plays SCRIPT in scene SCENE.
# qb_match_test(NAME SCENE MASTER FRIEND): a quillbox-relay process on a free loopback port and two
#   headless quillbox processes (separate profiles) play MASTER and FRIEND against it; the party code
#   passes between them through a file in their shared working folder.
#
# Both run the layout check on every frame where the shown UI changes (`--layout-check`): a screen
# with overlapping texts, clipped or spilling texts, elements off the screen or covered buttons
# fails the test, naming the script line and the objects. NO_LAYOUT_CHECK after the scripts turns
# it off (say why in a comment).
function(qb_play_test name scene script)
  if(NOT QB_TESTS OR NOT QB_APP)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 3 arg "NO_LAYOUT_CHECK" "" "")
  set(flags --layout-check)
  if(arg_NO_LAYOUT_CHECK)
    set(flags)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/play-${name})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/testing/play.sh $<TARGET_FILE:quillbox> ${dir} ${scene}
                   ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${flags})
  set_tests_properties(${name} PROPERTIES LABELS play TIMEOUT 300)
endfunction()

function(qb_match_test name scene master friend)
  if(NOT QB_TESTS OR NOT QB_APP)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 4 arg "NO_LAYOUT_CHECK" "" "")
  set(flags --layout-check)
  if(arg_NO_LAYOUT_CHECK)
    set(flags)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/match-${name})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/testing/play_match.sh $<TARGET_FILE:quillbox-relay>
                   $<TARGET_FILE:quillbox> ${dir} ${scene}
                   ${CMAKE_CURRENT_SOURCE_DIR}/${master} ${CMAKE_CURRENT_SOURCE_DIR}/${friend} ${flags})
  set_tests_properties(${name} PROPERTIES LABELS play TIMEOUT 300)
endfunction()
