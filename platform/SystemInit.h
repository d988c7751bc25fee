#pragma once
// Start-up hooks for the networking and component services the programs initialise
// first. Nothing needs initialising here, so both succeed; tests can make them fail
// to reach the programs' failure paths.

namespace platform {

bool initializeSockets();
bool initializeComponents();

// For tests: the next calls fail while set.
void forceSocketInitFailure(bool fail);
void forceComponentInitFailure(bool fail);

}  // namespace platform
