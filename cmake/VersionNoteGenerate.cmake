# Writes the C source of a version note: an ELF note whose content is a VS_VERSIONINFO
# block (fixed file information, a "FileVersion" string in the table 040904B0, and the
# translation table 0x0409/0x04B0), so that our binaries answer version queries as
# Windows executables do.
#
# cmake -DVERSION=1.2.3.4 -DFILE_TYPE=1|2 -DOUTPUT=<file.c> -P VersionNoteGenerate.cmake
# FILE_TYPE is the fixed file information's file type: 1 a program, 2 a library.

cmake_minimum_required(VERSION 3.25)

foreach(required VERSION FILE_TYPE OUTPUT)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "VersionNoteGenerate.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "Version \"${VERSION}\" is not dotted numbers")
endif()

# Little-endian hexadecimal of an unsigned value in `bytes` bytes.
function(_qv_le_hex out value bytes)
  set(digits "0123456789abcdef")
  set(hex "")
  foreach(i RANGE 1 ${bytes})
    math(EXPR high "(${value} >> 4) & 15")
    math(EXPR low "${value} & 15")
    string(SUBSTRING "${digits}" ${high} 1 h)
    string(SUBSTRING "${digits}" ${low} 1 l)
    string(APPEND hex "${h}${l}")
    math(EXPR value "${value} >> 8")
  endforeach()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# Pads hexadecimal bytes with zeros to a multiple of 4 bytes.
function(_qv_pad4 var)
  set(hex "${${var}}")
  string(LENGTH "${hex}" length)
  math(EXPR remainder "(${length} / 2) % 4")
  while(NOT remainder EQUAL 0)
    string(APPEND hex "00")
    string(LENGTH "${hex}" length)
    math(EXPR remainder "(${length} / 2) % 4")
  endwhile()
  set(${var} "${hex}" PARENT_SCOPE)
endfunction()

# NUL-terminated UTF-16LE of ASCII text.
function(_qv_utf16z out text)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} "${hex}0000" PARENT_SCOPE)
endfunction()

# One node: header (length, value length, type), key, padding, value, padding, children.
function(_qv_node out key type valueHex valueLength childrenHex)
  _qv_utf16z(keyHex "${key}")
  set(node "${keyHex}")
  # The header's 6 bytes come first; pad as if they were there.
  set(node "000000000000${node}")
  _qv_pad4(node)
  string(APPEND node "${valueHex}")
  if(NOT childrenHex STREQUAL "")
    _qv_pad4(node)
    string(APPEND node "${childrenHex}")
  endif()
  string(LENGTH "${node}" length)
  math(EXPR length "${length} / 2")
  _qv_le_hex(lengthHex ${length} 2)
  _qv_le_hex(valueLengthHex ${valueLength} 2)
  _qv_le_hex(typeHex ${type} 2)
  string(SUBSTRING "${node}" 12 -1 rest)
  set(${out} "${lengthHex}${valueLengthHex}${typeHex}${rest}" PARENT_SCOPE)
endfunction()

# Sibling nodes, each starting on a 4-byte boundary.
function(_qv_siblings out)
  set(all "")
  foreach(node IN LISTS ARGN)
    _qv_pad4(all)
    string(APPEND all "${node}")
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

# The version's four parts, missing ones 0.
string(REPLACE "." ";" parts "${VERSION}")
list(APPEND parts 0 0 0 0)
list(SUBLIST parts 0 4 parts)
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
list(GET parts 3 tweak)
foreach(part major minor patch tweak)
  if(${part} GREATER 65535)
    message(FATAL_ERROR "Version part ${${part}} does not fit 16 bits")
  endif()
endforeach()
set(versionText "${major}.${minor}.${patch}.${tweak}")
math(EXPR versionMS "(${major} << 16) | ${minor}")
math(EXPR versionLS "(${patch} << 16) | ${tweak}")

set(fixed "")
foreach(field 0xFEEF04BD 0x00010000 ${versionMS} ${versionLS} ${versionMS} ${versionLS} 0x3F 0 0 ${FILE_TYPE} 0 0 0)
  _qv_le_hex(fieldHex ${field} 4)
  string(APPEND fixed "${fieldHex}")
endforeach()

_qv_utf16z(versionValue "${versionText}")
string(LENGTH "${versionText}" versionChars)
math(EXPR versionChars "${versionChars} + 1")
_qv_node(fileVersion "FileVersion" 1 "${versionValue}" ${versionChars} "")
_qv_node(stringTable "040904B0" 1 "" 0 "${fileVersion}")
_qv_node(stringFileInfo "StringFileInfo" 1 "" 0 "${stringTable}")
_qv_le_hex(language 0x0409 2)
_qv_le_hex(codePage 0x04B0 2)
_qv_node(translation "Translation" 0 "${language}${codePage}" 4 "")
_qv_node(varFileInfo "VarFileInfo" 1 "" 0 "${translation}")
_qv_siblings(children "${stringFileInfo}" "${varFileInfo}")
_qv_node(root "VS_VERSION_INFO" 0 "${fixed}" 52 "${children}")
_qv_pad4(root)

string(LENGTH "${root}" blockSize)
math(EXPR blockSize "${blockSize} / 2")
string(REGEX REPLACE "(..)" "0x\\1," initializer "${root}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " initializer "${initializer}")

file(CONFIGURE OUTPUT "${OUTPUT}.tmp" @ONLY CONTENT [=[
// Generated at build time: the version note of this binary (version @versionText@).
// The note's content is a VS_VERSIONINFO block; the version reader finds it through the
// section headers. "used" keeps it in the object; the linker keeps note sections, and
// "retain" says so explicitly for a link with --gc-sections.
#include <stdint.h>

#if defined(__has_attribute)
#if __has_attribute(retain)
#define QV_VERSION_NOTE_RETAIN __attribute__((retain))
#endif
#endif
#ifndef QV_VERSION_NOTE_RETAIN
#define QV_VERSION_NOTE_RETAIN
#endif

struct VersionNote {
  uint32_t nameSize;
  uint32_t descriptionSize;
  uint32_t type;
  char name[12];
  unsigned char description[@blockSize@];
};

__attribute__((used, section(".note.quirevault.version"), aligned(4))) QV_VERSION_NOTE_RETAIN
static const struct VersionNote kVersionNote = {11, @blockSize@, 0x5156, "Quirevault", {
    @initializer@
}};
]=])
# Touch the output only when it changes, so a rerun rebuilds nothing.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
