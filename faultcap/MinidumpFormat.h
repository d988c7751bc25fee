#pragma once
// The on-disk structures of a Minidump file for an x86-64 Linux process, as standard
// readers (lldb) expect them. Every structure is packed to four bytes; the sizes are
// checked below because a reader locates everything by them.

#include <cstdint>

namespace faultcap {

constexpr std::uint32_t kMinidumpSignature = 0x504d444d;  // "MDMP"
constexpr std::uint32_t kMinidumpVersion = 0xa793;

enum StreamType : std::uint32_t {
  kThreadListStream = 3,
  kModuleListStream = 4,
  kMemoryListStream = 5,
  kExceptionStream = 6,
  kSystemInfoStream = 7,
  // The text of /proc/<pid>/status: readers take the process id from it.
  kLinuxProcStatusStream = 0x47670004,
};

constexpr std::uint16_t kCpuArchitectureAmd64 = 9;
constexpr std::uint32_t kPlatformLinux = 0x8201;
// AMD64 context holding the control, integer and floating-point registers.
constexpr std::uint32_t kContextAmd64Full = 0x0010000B;
// CodeView record of an ELF module: this signature, then the GNU build id.
constexpr std::uint32_t kCodeViewElfSignature = 0x4270454C;

#pragma pack(push, 4)

struct LocationDescriptor {
  std::uint32_t dataSize;
  std::uint32_t rva;
};

struct MemoryDescriptor {
  std::uint64_t startOfMemoryRange;
  LocationDescriptor memory;
};

struct Header {
  std::uint32_t signature;
  std::uint32_t version;
  std::uint32_t numberOfStreams;
  std::uint32_t streamDirectoryRva;
  std::uint32_t checkSum;
  std::uint32_t timeDateStamp;
  std::uint64_t flags;
};

struct DirectoryEntry {
  std::uint32_t streamType;
  LocationDescriptor location;
};

struct Uint128 {
  std::uint64_t low;
  std::uint64_t high;
};

struct ContextAmd64 {
  std::uint64_t home[6];
  std::uint32_t contextFlags;
  std::uint32_t mxCsr;
  std::uint16_t cs, ds, es, fs, gs, ss;
  std::uint32_t eflags;
  std::uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
  std::uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
  std::uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  std::uint64_t rip;
  std::uint8_t fxsave[512];
  Uint128 vectorRegister[26];
  std::uint64_t vectorControl;
  std::uint64_t debugControl;
  std::uint64_t lastBranchToRip;
  std::uint64_t lastBranchFromRip;
  std::uint64_t lastExceptionToRip;
  std::uint64_t lastExceptionFromRip;
};

struct Thread {
  std::uint32_t threadId;
  std::uint32_t suspendCount;
  std::uint32_t priorityClass;
  std::uint32_t priority;
  std::uint64_t teb;
  MemoryDescriptor stack;
  LocationDescriptor threadContext;
};

struct FixedFileInfo {
  std::uint32_t fields[13];
};

struct Module {
  std::uint64_t baseOfImage;
  std::uint32_t sizeOfImage;
  std::uint32_t checkSum;
  std::uint32_t timeDateStamp;
  std::uint32_t moduleNameRva;
  FixedFileInfo versionInfo;
  LocationDescriptor cvRecord;
  LocationDescriptor miscRecord;
  std::uint64_t reserved0;
  std::uint64_t reserved1;
};

struct SystemInfo {
  std::uint16_t processorArchitecture;
  std::uint16_t processorLevel;
  std::uint16_t processorRevision;
  std::uint8_t numberOfProcessors;
  std::uint8_t productType;
  std::uint32_t majorVersion;
  std::uint32_t minorVersion;
  std::uint32_t buildNumber;
  std::uint32_t platformId;
  std::uint32_t csdVersionRva;
  std::uint16_t suiteMask;
  std::uint16_t reserved2;
  std::uint32_t vendorId[3];
  std::uint32_t versionInformation;
  std::uint32_t featureInformation;
  std::uint32_t amdExtendedCpuFeatures;
};

struct ExceptionRecord {
  std::uint32_t exceptionCode;
  std::uint32_t exceptionFlags;
  std::uint64_t exceptionRecord;
  std::uint64_t exceptionAddress;
  std::uint32_t numberParameters;
  std::uint32_t unusedAlignment;
  std::uint64_t exceptionInformation[15];
};

struct ExceptionStream {
  std::uint32_t threadId;
  std::uint32_t alignment;
  ExceptionRecord exceptionRecord;
  LocationDescriptor threadContext;
};

#pragma pack(pop)

static_assert(sizeof(Header) == 32);
static_assert(sizeof(DirectoryEntry) == 12);
static_assert(sizeof(ContextAmd64) == 1232);
static_assert(sizeof(Thread) == 48);
static_assert(sizeof(Module) == 108);
static_assert(sizeof(SystemInfo) == 56);
static_assert(sizeof(ExceptionStream) == 168);
static_assert(sizeof(MemoryDescriptor) == 16);

}  // namespace faultcap
