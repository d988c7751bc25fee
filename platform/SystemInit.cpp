#include "platform/SystemInit.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> socketInitFails{false};
std::atomic<bool> componentInitFails{false};
}  // namespace

bool initializeSockets() { return !socketInitFails.load(); }
bool initializeComponents() { return !componentInitFails.load(); }
void forceSocketInitFailure(bool fail) { socketInitFails = fail; }
void forceComponentInitFailure(bool fail) { componentInitFails = fail; }

}  // namespace platform
