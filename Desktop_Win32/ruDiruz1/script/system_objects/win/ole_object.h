#pragma once
// The script type "OleObject": OLE automation from Basic. A script opens a
// session on a COM class by its braced class id, then reads and writes
// properties and calls methods through IDispatch, by the explicit members
// ("OleProperty", "OlePropertySet", "SetProperty") or as ordinary member
// calls on the object. A member that answers another dispatch interface
// gives a child object, handed out again when the same interface comes back.
// The sessions are kept by one manager for the process, which closes a
// session with its whole tree of children and closes all of them at exit.

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/basic_object.h"

class iOle_object final : public Basic_object, public std::enable_shared_from_this<iOle_object> {
public:
  iOle_object() = default;
  ~iOle_object() override;

  [[nodiscard]] std::string_view basic_type_name() const override { return "OleObject"; }
  // Every read of a member goes to the server as a call (it may take arguments).
  bool get_property(std::string_view, basic_value&) override { return false; }
  bool set_property(std::string_view name, const basic_value& value) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;

  // Usable: a live interface is held.
  [[nodiscard]] bool is_open() const noexcept { return m_open && m_dispatch; }
  [[nodiscard]] IDispatch* dispatch() const noexcept { return m_dispatch; }
  [[nodiscard]] const std::string& class_key() const noexcept { return m_class_key; }
  // How often this child was handed out (1 when made), 0 once closed.
  [[nodiscard]] int use_count() const noexcept { return m_use_count; }
  [[nodiscard]] std::uint32_t flags() const noexcept { return m_flags; }
  void set_flags(std::uint32_t bits, bool on) noexcept { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
  [[nodiscard]] std::size_t child_count() const noexcept { return m_children.size(); }
  [[nodiscard]] const std::string& member_name() const noexcept { return m_member_name; }

  // A member call: the result code (ole_result) and, on failure, the error text.
  int invoke(std::string_view name, std::span<const basic_value> args, unsigned kinds, basic_value& result,
             std::string* error_text);
  // A property write: the result code and, on failure, the error text.
  int put(std::string_view name, const basic_value& value, std::string* error_text);

private:
  friend class Ole_sessions_manager;
  // The child for an interface this object's member answered (held once more
  // when it was handed out before).
  std::shared_ptr<iOle_object> child_for(IDispatch* got, std::string_view member);
  // Takes the interface (one reference of its own) as a session or a child.
  void take(IDispatch* held, std::string key, std::shared_ptr<iOle_object> parent, std::string member);

  bool m_open = false;
  IDispatch* m_dispatch = nullptr;  // one reference held while set
  std::string m_class_key;          // the session's key; empty for children
  std::vector<std::shared_ptr<iOle_object>> m_children;  // ascending by interface
  std::shared_ptr<iOle_object> m_parent;
  std::string m_member_name;
  std::uint32_t m_flags = 0;
  int m_use_count = 1;
};

// "OleObject" for New (once).
void register_ole_script_type();

// How a failed member is told to the user before it raises (the program shows
// a message box; without one the message only travels in the exception).
void set_ole_message_box(std::function<void(const std::string&)> box);

// The sessions of the process.
class Ole_sessions_manager {
public:
  // "OpenSession": 1 when the object holds the session's interface, or when
  // the key's session is open already (the object is then left as it was); 0
  // when the key is no braced class id or the class cannot be made.
  std::int32_t open_session(iOle_object& object, const std::string& class_key);
  // "CloseSession": closes the session the object's key names, with every
  // child; nothing when the object is not open or the key has no session.
  void close_session(iOle_object& object);
  // At program exit, while COM is still up: every session closed and forgotten.
  void close_all_sessions();
  [[nodiscard]] std::size_t session_count() const noexcept { return m_sessions.size(); }

  Ole_sessions_manager() = default;
  Ole_sessions_manager(const Ole_sessions_manager&) = delete;
  Ole_sessions_manager& operator=(const Ole_sessions_manager&) = delete;
  ~Ole_sessions_manager();

private:
  static void close_tree(iOle_object& object);
  struct Session {
    std::string key;
    std::shared_ptr<iOle_object> object;
  };
  std::vector<Session> m_sessions;
};

[[nodiscard]] Ole_sessions_manager& ole_sessions_manager();
