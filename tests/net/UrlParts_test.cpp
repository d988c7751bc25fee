/*
 * Runs net::splitUrl over tables of addresses: one test checks the four parts of addresses that
 * must split, the other wants a result that tests false.
 */
#include "net/UrlParts.h"

#include <gtest/gtest.h>

TEST(UrlParts, SplitsHttpAndHttpsAddresses) {
  struct Case {
    std::string address, scheme, host, port, object;
  };
  // Without a port the scheme decides, 80 or 443. "0080" becomes "80", [::1] loses its brackets, a
  // missing path becomes "/" even before a query, and the scheme is lower-cased while the host
  // keeps its case.
  const Case cases[] = {
      {"http://www.example.org/rfc/rfc791.txt", "http", "www.example.org", "80", "/rfc/rfc791.txt"},
      {"HTTPS://Mirror.example/rfc/rfc1.txt", "https", "Mirror.example", "443", "/rfc/rfc1.txt"},
      {"http://127.0.0.1:8080/a b/rfc1.txt?x=1", "http", "127.0.0.1", "8080", "/a b/rfc1.txt?x=1"},
      {"http://[::1]:81/r", "http", "::1", "81", "/r"},
      {"http://host", "http", "host", "80", "/"},
      {"http://host?q", "http", "host", "80", "/?q"},
      {"http://host:0080/", "http", "host", "80", "/"},
  };
  for (const Case& c : cases) {
    const auto parts = net::splitUrl(c.address);
    // Stops the test here, because the checks below dereference the result.
    ASSERT_TRUE(parts) << c.address;
    EXPECT_EQ(parts->scheme, c.scheme) << c.address;
    EXPECT_EQ(parts->host, c.host) << c.address;
    EXPECT_EQ(parts->port, c.port) << c.address;
    EXPECT_EQ(parts->object, c.object) << c.address;
  }
}

// The ports 0 and 65536 lie just outside the usable range of 1 to 65535.
TEST(UrlParts, RefusesAddressesNoDownloadCouldUse) {
  for (const char* address : {"", "rfc/rfc1.txt", "ftp://host/rfc1.txt", "http://", "http:///path", "http://:80/",
                              "http://bad host/", "http://host\r\nX/", "http://host:/", "http://host:0/",
                              "http://host:65536/", "http://host:12ab/", "http://[::1/", "http://[::1]x/"})
    EXPECT_FALSE(net::splitUrl(address)) << address;
}
