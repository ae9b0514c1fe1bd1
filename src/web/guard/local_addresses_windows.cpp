/*
 * Lists the machine's addresses on Windows by walking the adapters and their unicast addresses.
 * ForEachAddress owns the buffer and calls a visitor for each address; both public functions
 * differ only in family and filter, and turn addresses into strings with Text. The references a
 * visitor receives point into that buffer, so it must copy what it keeps before the walk returns.
 */
#include <winsock2.h>

#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <vector>

#include "web/guard/local_addresses.h"

namespace lumora::web {
namespace {

// Walks the adapters GetAdaptersAddresses reports, growing the buffer as it asks.
template <typename Visit>
void ForEachAddress(ULONG family, Visit visit) {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  // Starting with the "too small" code lets the first attempt into the loop.
  ULONG rc = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 3 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    // On overflow the call writes the size it needs into `size`, which the next round allocates.
    // More than one retry can be needed, since adapters may appear between two calls.
    rc = ::GetAdaptersAddresses(
        family, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER, nullptr,
        reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  // After another error, or a third overflow, nothing is visited and the caller's list stays
  // empty.
  if (rc != NO_ERROR) return;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
       adapter = adapter->Next) {
    for (auto* a = adapter->FirstUnicastAddress; a; a = a->Next)
      visit(*adapter, *a->Address.lpSockaddr);
  }
}

std::string Text(const sockaddr& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.sa_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    if (::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text)) return text;
  } else if (address.sa_family == AF_INET6) {
    const auto& in = reinterpret_cast<const sockaddr_in6&>(address);
    if (::inet_ntop(AF_INET6, &in.sin6_addr, text, sizeof text)) return text;
  }
  // An empty string means another address family or a failed conversion; both callers skip it.
  return {};
}

}  // namespace

std::vector<std::string> LocalAddresses() {
  std::vector<std::string> out;
  ForEachAddress(AF_INET, [&](const IP_ADAPTER_ADDRESSES& adapter, const sockaddr& address) {
    // The test is per adapter but runs for each of its addresses, so a skipped adapter adds none
    // of them.
    if (adapter.OperStatus != IfOperStatusUp || adapter.IfType == IF_TYPE_SOFTWARE_LOOPBACK) return;
    if (std::string text = Text(address); !text.empty()) out.push_back(std::move(text));
  });
  if (out.empty()) out.emplace_back("127.0.0.1");
  return out;
}

std::vector<std::string> InterfaceAddresses() {
  std::vector<std::string> out;
  ForEachAddress(AF_UNSPEC, [&](const IP_ADAPTER_ADDRESSES&, const sockaddr& address) {
    if (std::string text = Text(address); !text.empty()) out.push_back(std::move(text));
  });
  return out;
}

}  // namespace lumora::web
