# qb_game(NAME SOURCES file... [LIBS lib...]): the game library qb_NAME from the sources of
# games/NAME. It links the party framework (and through it the shell and the platform) plus LIBS,
# and joins the app: qb_frontend links every game library declared this way. A new game needs
# this call in its folder's CMakeLists.txt and one QB_GAME line in app/Scenes.cpp.
function(qb_game name)
  cmake_parse_arguments(GAME "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT GAME_SOURCES)
    message(FATAL_ERROR "qb_game(${name}): list the game's sources after SOURCES")
  endif()
  add_library(qb_${name} ${GAME_SOURCES})
  target_link_libraries(qb_${name} PUBLIC qb_party ${GAME_LIBS} PRIVATE qb_options)
  set_property(GLOBAL APPEND PROPERTY QB_GAME_LIBRARIES qb_${name})
endfunction()
