# Every outside library the game uses, as Debian packages them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SDL2 REQUIRED)
find_package(GIF REQUIRED)
if(GAME_TESTS)
  find_package(GTest REQUIRED)
endif()
if(GAME_BENCH)
  find_package(benchmark REQUIRED)
endif()
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
# Crypto++ from its static library when there is one: as a shared library its thousands of C++
# symbols were looked up and bound at every start (about 10 M instructions, before main).
find_library(CRYPTOPP_STATIC NAMES libcrypto++.a HINTS ${CRYPTOPP_LIBRARY_DIRS})
if(CRYPTOPP_STATIC)
  set(crypto_library ${CRYPTOPP_STATIC})
else()
  set(crypto_library PkgConfig::CRYPTOPP)
endif()
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

add_library(game_deps INTERFACE)
target_link_libraries(game_deps INTERFACE
  nlohmann_json::nlohmann_json GIF::GIF Threads::Threads
  PkgConfig::BULLET PkgConfig::EPOXY ${crypto_library} PkgConfig::SQLITE
  PkgConfig::FONTCONFIG ${CMAKE_DL_LIBS})
# libcurl is opened when the first download starts (platform/HttpFetch.cpp) and SDL at its first
# use (engine/core/SdlLibrary.cpp): only their headers here.
target_include_directories(game_deps INTERFACE /usr/include/stb ${CURL_INCLUDE_DIRS}
  $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
