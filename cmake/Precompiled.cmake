# game_precompile(target [TESTS]): the standard and JSON headers that nearly every file includes,
# parsed once per target instead of once per file (with GoogleTest's for test programs).
set(GAME_PCH_HEADERS
  <algorithm> <any> <array> <chrono> <cmath> <cstdint> <cstring> <deque> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <optional> <set> <string> <string_view> <thread>
  <unordered_map> <utility> <vector> <nlohmann/json.hpp>)

function(game_precompile target)
  set(headers ${GAME_PCH_HEADERS})
  if("TESTS" IN_LIST ARGN)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
