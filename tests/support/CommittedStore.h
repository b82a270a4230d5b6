// What the settings store has committed: the value of a key read through a connection of its
// own, so an open transaction of the game is not seen. It is what a kill at that moment leaves.
//   EXPECT_EQ(testing_support::Committed("GA-GoldCount"), "50");
#pragma once
#include <optional>
#include <string>

namespace testing_support {

// The committed value as text (integers in decimal); none when the key is not committed.
std::optional<std::string> Committed(const std::string& key);

}  // namespace testing_support
