# game_library(folder): a static library of every .cpp below the folder.
# A folder with no sources yet is skipped. GAME_LIBRARIES collects them all;
# executables link them whole (components register themselves by type name).
set(GAME_LIBRARIES "" CACHE INTERNAL "")

function(game_library folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${folder} STATIC ${sources})
  target_include_directories(${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${folder} PUBLIC game_deps)
  game_precompile(${folder})
  set(GAME_LIBRARIES ${GAME_LIBRARIES} ${folder} CACHE INTERNAL "")
endfunction()

# link_game(target): links every game library, whole, into an executable.
function(link_game target)
  foreach(lib ${GAME_LIBRARIES})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE game_deps)
  target_compile_definitions(${target} PRIVATE GAME_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(GAME_SANITIZE)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
    set_property(SOURCE ${CMAKE_SOURCE_DIR}/cmake/SanitizerDefaults.cpp TARGET_DIRECTORY ${target} APPEND PROPERTY
                 COMPILE_DEFINITIONS GAME_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  endif()
endfunction()
