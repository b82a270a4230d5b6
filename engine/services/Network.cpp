/*
 * Answers each reachability query from the override when one is set, else from a fresh scan of the
 * system's interfaces; no scan result is cached.
 */
#include "engine/services/Network.h"

#include <ifaddrs.h>
#include <net/if.h>

#include "engine/services/ServiceReset.h"

namespace engine {

namespace {
std::optional<NetworkReachability>& Override() {
    static std::optional<NetworkReachability> value;
    // The comma expression registers the reset once, on the first call, and leaves `hooked` true;
    // the lambda needs no capture because `value` is static.
    static bool hooked = (ResetWithEngine("Network", [] { value.reset(); }), true);
    (void)hooked;
    return value;
}

NetworkReachability ReadInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    NetworkReachability found = NetworkReachability::NotReachable;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        // UP without RUNNING, as with an unplugged cable, does not count. The kind of link is not
        // examined, so the carrier value can only come from an override.
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
            found = NetworkReachability::ReachableViaLocalAreaNetwork;
            break;
        }
    }
    freeifaddrs(list);
    return found;
}
}  // namespace

NetworkReachability Network::InternetReachability() {
    return Override() ? *Override() : ReadInterfaces();
}

const char* Network::Name(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    // Reached only by a value outside the enumerators, such as a cast 3.
    return "NotReachable";
}

void Network::SetOverride(std::optional<NetworkReachability> reachability) {
    Override() = reachability;
}

}  // namespace engine
