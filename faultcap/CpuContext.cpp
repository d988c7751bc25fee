/*
 * Copies a thread's registers into the dump's context record, from a signal's saved state or from
 * ptrace's register sets. Both ways start by clearing the record, then set the flags, the
 * selectors, the general registers and last the floating point area. A register the source does
 * not supply therefore reads as 0.
 */
#include "faultcap/CpuContext.h"

#include <cstring>

namespace faultcap {

// The copies below take sizeof fxsave bytes from these structs; a smaller struct would be read
// past its end.
static_assert(sizeof(user_fpregs_struct) == sizeof(ContextAmd64::fxsave));
static_assert(sizeof(_libc_fpstate) == sizeof(ContextAmd64::fxsave));

// The crash handler calls this inside the signal handler, so it must stay free of allocation and
// locks.
void contextFromSignal(const ucontext_t& signalContext, ContextAmd64& out) {
  std::memset(&out, 0, sizeof out);
  const greg_t* gregs = signalContext.uc_mcontext.gregs;
  out.contextFlags = kContextAmd64Full;
  // REG_CSGSFS packs cs, gs and fs selectors (and ss on newer kernels) in 16-bit fields.
  const auto selectors = static_cast<std::uint64_t>(gregs[REG_CSGSFS]);
  // Each cast keeps the low 16 bits after the shift: 0x002B000000000033 gives cs 0x33, gs 0, fs 0
  // and ss 0x2B. The signal state has no ds or es, so these stay 0.
  out.cs = static_cast<std::uint16_t>(selectors);
  out.gs = static_cast<std::uint16_t>(selectors >> 16);
  out.fs = static_cast<std::uint16_t>(selectors >> 32);
  out.ss = static_cast<std::uint16_t>(selectors >> 48);
  out.eflags = static_cast<std::uint32_t>(gregs[REG_EFL]);
  out.rax = gregs[REG_RAX];
  out.rcx = gregs[REG_RCX];
  out.rdx = gregs[REG_RDX];
  out.rbx = gregs[REG_RBX];
  out.rsp = gregs[REG_RSP];
  out.rbp = gregs[REG_RBP];
  out.rsi = gregs[REG_RSI];
  out.rdi = gregs[REG_RDI];
  out.r8 = gregs[REG_R8];
  out.r9 = gregs[REG_R9];
  out.r10 = gregs[REG_R10];
  out.r11 = gregs[REG_R11];
  out.r12 = gregs[REG_R12];
  out.r13 = gregs[REG_R13];
  out.r14 = gregs[REG_R14];
  out.r15 = gregs[REG_R15];
  out.rip = gregs[REG_RIP];
  // The kernel may supply no floating point state; the area and mxCsr then stay 0.
  if (signalContext.uc_mcontext.fpregs != nullptr) {
    std::memcpy(out.fxsave, signalContext.uc_mcontext.fpregs, sizeof out.fxsave);
    out.mxCsr = signalContext.uc_mcontext.fpregs->mxcsr;
  }
}

void contextFromPtrace(const user_regs_struct& registers, const user_fpregs_struct& floating, ContextAmd64& out) {
  std::memset(&out, 0, sizeof out);
  out.contextFlags = kContextAmd64Full;
  // ptrace gives each selector as a full 64-bit value, of which the low 16 bits count.
  out.cs = static_cast<std::uint16_t>(registers.cs);
  out.ds = static_cast<std::uint16_t>(registers.ds);
  out.es = static_cast<std::uint16_t>(registers.es);
  out.fs = static_cast<std::uint16_t>(registers.fs);
  out.gs = static_cast<std::uint16_t>(registers.gs);
  out.ss = static_cast<std::uint16_t>(registers.ss);
  out.eflags = static_cast<std::uint32_t>(registers.eflags);
  out.rax = registers.rax;
  out.rcx = registers.rcx;
  out.rdx = registers.rdx;
  out.rbx = registers.rbx;
  out.rsp = registers.rsp;
  out.rbp = registers.rbp;
  out.rsi = registers.rsi;
  out.rdi = registers.rdi;
  out.r8 = registers.r8;
  out.r9 = registers.r9;
  out.r10 = registers.r10;
  out.r11 = registers.r11;
  out.r12 = registers.r12;
  out.r13 = registers.r13;
  out.r14 = registers.r14;
  out.r15 = registers.r15;
  out.rip = registers.rip;
  std::memcpy(out.fxsave, &floating, sizeof out.fxsave);
  // The record holds this register twice, inside the copied area and in a field of its own.
  out.mxCsr = floating.mxcsr;
}

}  // namespace faultcap
