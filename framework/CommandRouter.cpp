/*
 * Each call fetches the chain afresh from the provider and keeps no targets between calls, so a
 * change in the chain takes effect with the next command or update.
 */
#include "framework/CommandRouter.h"

#include <algorithm>

namespace framework {

std::vector<CommandTarget*> CommandRouter::chain() const {
  std::vector<CommandTarget*> targets = m_chain();
  targets.erase(std::remove(targets.begin(), targets.end(), nullptr), targets.end());
  return targets;
}

bool CommandRouter::route(int commandId) const {
  for (CommandTarget* target : chain()) {
    if (target->handleCommand(commandId)) return true;
  }
  return false;
}

CommandUpdate CommandRouter::update(int commandId) const {
  CommandUpdate state(commandId);
  const std::vector<CommandTarget*> targets = chain();
  for (CommandTarget* target : targets) {
    if (target->handleUpdate(state)) return state;
  }
  // Reached only when no update handler answered. For an empty chain any_of gives false, so the
  // command is disabled.
  const bool handled = std::any_of(targets.begin(), targets.end(),
                                   [commandId](CommandTarget* t) { return t->hasCommandHandler(commandId); });
  state.setEnabled(handled);
  return state;
}

}  // namespace framework
