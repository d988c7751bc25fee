/*
 * Looks ids up in two separate tables, one for running and one for state, so an id may have either
 * handler without the other.
 */
#include "framework/CommandTarget.h"

namespace framework {

void CommandTarget::onCommand(int commandId, CommandHandler handler) { m_commands[commandId] = std::move(handler); }

void CommandTarget::onUpdate(int commandId, UpdateHandler handler) { m_updates[commandId] = std::move(handler); }

bool CommandTarget::handleCommand(int commandId) {
  const auto found = m_commands.find(commandId);
  if (found == m_commands.end()) return false;
  // A copy: the handler may replace itself or destroy this target.
  const CommandHandler handler = found->second;
  // Nothing of this object may be touched after the call.
  handler();
  return true;
}

bool CommandTarget::hasCommandHandler(int commandId) const { return m_commands.count(commandId) != 0; }

bool CommandTarget::handleUpdate(CommandUpdate& update) {
  const auto found = m_updates.find(update.commandId());
  if (found == m_updates.end()) return false;
  // Runs in place, not from a copy, so an update handler must not replace itself or destroy this
  // target.
  found->second(update);
  return true;
}

}  // namespace framework
