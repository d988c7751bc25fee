#pragma once
// An object that answers commands by id: the view, document, frames and application
// each hold a table of handlers, filled in their constructors:
//
//   onCommand(res::ID_FILE_SAVE, [this] { save(); });
//   onUpdate(res::ID_FORMAT_BOLD, [this](CommandUpdate& u) { u.setChecked(isBold()); });
//
// The command router asks the targets of the active window in turn; the first one that
// has a handler for the id runs it.

#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>

namespace framework {

// The state an update handler sets for one command's menu items and buttons.
class CommandUpdate {
 public:
  explicit CommandUpdate(int commandId) : m_commandId(commandId) {}

  int commandId() const { return m_commandId; }

  void setEnabled(bool enabled) { m_enabled = enabled; }
  void setChecked(bool checked) { m_checked = checked; }
  void setText(const QString& text) { m_text = text; }

  bool enabled() const { return m_enabled; }
  // Unset when no handler spoke about the check mark: the item is then not checkable.
  const std::optional<bool>& checked() const { return m_checked; }
  const std::optional<QString>& text() const { return m_text; }

 private:
  int m_commandId;
  bool m_enabled = true;
  std::optional<bool> m_checked;
  std::optional<QString> m_text;
};

class CommandTarget {
 public:
  using CommandHandler = std::function<void()>;
  using UpdateHandler = std::function<void(CommandUpdate&)>;

  virtual ~CommandTarget() = default;

  // Registers (or replaces) the handler of a command id.
  void onCommand(int commandId, CommandHandler handler);
  // Registers (or replaces) the handler that sets a command's enabled and checked state.
  void onUpdate(int commandId, UpdateHandler handler);

  // Runs the command handler of `commandId`; false when this target has none.
  // Override to pass commands on to objects of your own (a pane, an embedded editor).
  virtual bool handleCommand(int commandId);
  // Whether handleCommand would handle `commandId`.
  virtual bool hasCommandHandler(int commandId) const;
  // Runs the update handler of update.commandId(); false when this target has none.
  virtual bool handleUpdate(CommandUpdate& update);

 private:
  std::unordered_map<int, CommandHandler> m_commands;
  std::unordered_map<int, UpdateHandler> m_updates;
};

}  // namespace framework
