/*
 * Stores the code and takes over the message by move.
 */
#include "xmlstore/CXmlError.h"

#include <utility>

namespace xmlstore {

CXmlError::CXmlError(std::uint32_t code, std::string message) : m_code(code), m_message(std::move(message)) {}

}  // namespace xmlstore
