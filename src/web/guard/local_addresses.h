// The machine's own addresses, for the server address a user types into a browser.
#pragma once

#include <string>
#include <vector>

namespace lumora::web {

// IPv4 addresses of the interfaces that are up, in the system's order, loopback left out;
// "127.0.0.1" alone when there is no other.
std::vector<std::string> LocalAddresses();

// Every address of every interface, IPv4 and IPv6, loopback included.
std::vector<std::string> InterfaceAddresses();

// "http://" + the last address that does not begin with "169" (link-local) + ":" + port; the
// host part is empty when there is none.
std::string ServerAddressText(const std::vector<std::string>& addresses, int port);

}  // namespace lumora::web
