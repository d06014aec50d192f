# Warning and sanitizer flags shared by every Quillbox target (not applied to third-party code).
add_library(qb_options INTERFACE)
target_compile_options(qb_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(QB_WERROR)
  target_compile_options(qb_options INTERFACE -Werror)
endif()
if(QB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# qb_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
function(qb_test name)
  if(NOT QB_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE qb_options ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The SDL drivers for headless tests come from the test preset's environment.
  set(props "")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()
