// Room for tweens, made ahead: until the engine resets, up to `count` tweens at once are made
// without a heap call.
//   engine::ReserveTweens(64);
#pragma once
#include <cstddef>

namespace engine {

void ReserveTweens(size_t count);

}  // namespace engine
