#pragma once
// The one error the XML layer raises: what the object model reports as a failure
// (a rejected expression or name, a node without attributes, a file that cannot be
// written), carrying the 32-bit error code callers may test.
//
// It deliberately does not derive from std::runtime_error: code that catches runtime
// errors of its own (regular-expression failures, say) must let XML errors pass.

#include <cstdint>
#include <exception>
#include <string>

namespace xmlstore {

// Error codes, with the values the stored programs have always used for them.
inline constexpr std::uint32_t kErrorPointer = 0x80004003;          // empty wrapper or no attributes
inline constexpr std::uint32_t kErrorFail = 0x80004005;             // rejected expression, failed save
inline constexpr std::uint32_t kErrorInvalidArgument = 0x80070057;  // refused name or node type

class CXmlError : public std::exception {
 public:
  CXmlError(std::uint32_t code, std::string message);

  std::uint32_t Code() const noexcept { return m_code; }
  const char* what() const noexcept override { return m_message.c_str(); }

 private:
  std::uint32_t m_code;
  std::string m_message;
};

}  // namespace xmlstore
