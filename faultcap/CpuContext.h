#pragma once
// Fills a Minidump AMD64 register context from what Linux hands us: the signal's
// ucontext for the crashing thread, ptrace's register sets for the others.

#include "faultcap/MinidumpFormat.h"

#include <sys/ucontext.h>
#include <sys/user.h>

namespace faultcap {

void contextFromSignal(const ucontext_t& signalContext, ContextAmd64& out);
void contextFromPtrace(const user_regs_struct& registers, const user_fpregs_struct& floating, ContextAmd64& out);

}  // namespace faultcap
