// Whether this build runs under AddressSanitizer, whose own allocator answers every heap call.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GAME_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAME_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef GAME_ADDRESS_SANITIZER
#define GAME_ADDRESS_SANITIZER 0
#endif

namespace engine {
inline constexpr bool kAddressSanitizer = GAME_ADDRESS_SANITIZER;
}  // namespace engine
