# cmake -DCXX=compiler -DROOT=source -DWORK=dir -P CheckBoundaries.cmake
# For every header under platform/ that opens with a private guard, compiles a one-line translation
# unit including it, as a game would (no QB_INTERNALS_ definitions), and requires the guard's error.
# A public header of each guarded library is compiled the same way and must pass, so the check
# cannot succeed merely because nothing compiles.
file(MAKE_DIRECTORY ${WORK})
file(GLOB_RECURSE headers RELATIVE ${ROOT} ${ROOT}/platform/*.h)
set(guarded 0)
set(failures "")
foreach(h IN LISTS headers)
  # The message may stand on the line after "#error \" when the formatter wraps it.
  file(STRINGS ${ROOT}/${h} guard REGEX "^(#error |[ ]+)\".* is private to platform/" LIMIT_COUNT 1)
  if(NOT guard)
    continue()
  endif()
  math(EXPR guarded "${guarded} + 1")
  string(MAKE_C_IDENTIFIER ${h} id)
  file(WRITE ${WORK}/${id}.cpp "#include \"${h}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${ROOT} ${WORK}/${id}.cpp
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 OR NOT out MATCHES "${h} is private to ")
    string(APPEND failures "  ${h}: a game including it still compiles, or fails for another reason\n${out}\n")
  endif()
endforeach()
# Public headers that a game includes: these must compile without any internals defined.
foreach(h platform/physics2d/Rigidbody2D.h platform/physics3d/Rigidbody.h platform/render/model/MeshRenderer.h
          platform/tween/Tweens.h)
  string(MAKE_C_IDENTIFIER ${h} id)
  file(WRITE ${WORK}/public_${id}.cpp "#include \"${h}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${ROOT} ${WORK}/public_${id}.cpp
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(APPEND failures "  ${h}: a public header no longer compiles on its own in a game\n${out}\n")
  endif()
endforeach()
if(guarded EQUAL 0)
  message(FATAL_ERROR "no private header found under ${ROOT}/platform")
endif()
if(failures)
  message(FATAL_ERROR "library boundaries not enforced:\n${failures}")
endif()
message(STATUS "${guarded} private headers refused to a game")
