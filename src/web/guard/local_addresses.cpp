/*
 * Lists the machine's addresses through getifaddrs on systems other than Windows, and builds the
 * URL shown to the user on every platform. LocalAddresses gives a list fit for ServerAddressText,
 * while InterfaceAddresses is the wider list for recognising the machine. In both, the list from
 * getifaddrs is freed after the texts are copied out.
 */
#include "web/guard/local_addresses.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

namespace lumora::web {

// Windows: local_addresses_windows.cpp.
#ifndef _WIN32

std::vector<std::string> LocalAddresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      // An interface without an address has a null ifa_addr, so that is tested before the family
      // is read.
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
      if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) out.emplace_back(text);
    }
    ::freeifaddrs(list);
  }
  if (out.empty()) out.emplace_back("127.0.0.1");
  return out;
}

std::vector<std::string> InterfaceAddresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (a->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) out.emplace_back(text);
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      const auto* in = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
      // Only sin6_addr is converted, not the scope id, so link-local addresses come out without a
      // zone.
      if (::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text)) out.emplace_back(text);
    }
  }
  ::freeifaddrs(list);
  return out;
}
#endif

std::string ServerAddressText(const std::vector<std::string>& addresses, int port) {
  std::string host;
  for (const std::string& a : addresses)
    if (a.compare(0, 3, "169") != 0) host = a;
  return "http://" + host + ":" + std::to_string(port);
}

}  // namespace lumora::web
