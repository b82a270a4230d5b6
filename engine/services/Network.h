// The device's network reachability, as an engine reports it: whether the internet can be
// reached and over which kind of network. The desktop reads its network interfaces: one up
// and running that is not a loopback counts as a local area network. Tests can override it.
//   Analytics "network": Network::Name(Network::InternetReachability())
#pragma once
#include <optional>

namespace engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

namespace Network {
NetworkReachability InternetReachability();
// "NotReachable", "ReachableViaCarrierDataNetwork" or "ReachableViaLocalAreaNetwork".
const char* Name(NetworkReachability reachability);
// Cleared by an engine reset.
void SetOverride(std::optional<NetworkReachability> reachability);
}  // namespace Network

}  // namespace engine
