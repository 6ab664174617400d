#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "net/dnssd.h"
#include "net/resolver.h"

namespace {

TEST(DnsSd, ServiceNamesAreChecked) {
  const std::string tooLong(64, 'a');
  struct Case {
    const char* domain;
    const char* type;
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"local.", "_printer._tcp", "My Printer", true},
      {"local.", "_printer._tcp", "Floor.2 Printer", true},
      {"local.", "_printer._tcp", "", false},
      {"local.", "printer", "My Printer", false},
      {"", "_printer._tcp", "My Printer", false},
      {"local.", "_printer._tcp", tooLong.c_str(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(net::DnsSdService::create(c.domain, c.type, c.name) != nullptr, c.valid);
  }
}

TEST(DnsSd, ResolutionFailsCleanlyWithoutAnAnswer) {
  auto service = net::DnsSdService::create("local.", "_printer._tcp", "No Such Printer");
  ASSERT_TRUE(service);
  // Without a daemon the client fails at once; with one, the name is unknown until time runs out.
  EXPECT_FALSE(service->resolve(0.2));
  EXPECT_TRUE(service->addresses().empty());
  EXPECT_FALSE(service->error().empty());
}

TEST(Resolver, DottedAddressesAndNames) {
  EXPECT_EQ(net::lookupIPv4("127.0.0.1").value_or(""), "127.0.0.1");
  EXPECT_EQ(net::lookupIPv4("localhost").value_or(""), "127.0.0.1");
  // A name the resolver refuses without asking a name server: tests send nothing off the machine.
  EXPECT_FALSE(net::lookupIPv4("no-such-host..invalid"));
  EXPECT_FALSE(net::lookupIPv4(""));
  sockaddr_storage s{};
  auto* in = reinterpret_cast<sockaddr_in*>(&s);
  in->sin_family = AF_INET;
  ::inet_pton(AF_INET, "192.0.2.255", &in->sin_addr);
  EXPECT_EQ(net::formatIPv4(s).value_or(""), "192.0.2.255");
  s.ss_family = AF_INET6;
  EXPECT_FALSE(net::formatIPv4(s));
}

}  // namespace
