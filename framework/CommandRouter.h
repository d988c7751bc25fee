#pragma once
// Sends a command along the chain of the active window: the active view, its document,
// its child frame, the main frame, then the application. The first target with a
// handler wins. The update pass walks the same chain: the first update handler sets the
// state; without one, a command is enabled when some target handles it, else disabled.

#include "framework/CommandTarget.h"

#include <functional>
#include <vector>

namespace framework {

class CommandRouter {
 public:
  using ChainProvider = std::function<std::vector<CommandTarget*>()>;

  explicit CommandRouter(ChainProvider chain) : m_chain(std::move(chain)) {}

  // The targets asked, in order (null entries already removed).
  std::vector<CommandTarget*> chain() const;

  // Runs the first handler of `commandId` along the chain; false when none handles it.
  bool route(int commandId) const;

  // The state of `commandId` for its menu items and buttons.
  CommandUpdate update(int commandId) const;

 private:
  ChainProvider m_chain;
};

}  // namespace framework
