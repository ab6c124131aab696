#pragma once
// The desktop's own command-line switches. The window side's command-line
// object forwards each parameter to Command_line_parser::ParseParam, and the
// parser hands back to the framework what is not its own.

#include <string>
#include <string_view>
#include <vector>

// Set by "close_instead_of_conversion": close a project that needs conversion.
extern bool g_bCloseInsteadOfConversion;

// A text that is never written out: cleared by overwriting it.
class Secret_text {
public:
  Secret_text() = default;
  Secret_text(const Secret_text&) = default;
  Secret_text& operator=(const Secret_text&);
  ~Secret_text();

  void assign(std::string_view text);
  void clear() noexcept;
  [[nodiscard]] bool empty() const noexcept { return m_text.empty(); }
  // only for handing the secret to the log-in itself
  [[nodiscard]] const std::string& reveal() const noexcept { return m_text; }

private:
  std::string m_text;
};

// What the switches recorded.
struct Command_line_values {
  bool e = false;
  bool ef = false;
  bool q = false;
  bool s = false;
  bool sa = false;
  bool r = false;
  bool pre = false;
  std::string pre_code;
  bool reg = false;
  bool nosplash = false;
  bool b = false;  // also "bc" and "bcd"
  bool bui = false;
  bool bc = false;  // also "bcd"
  bool bcd = false;
  std::string eval_code;
  std::string operation_argument;  // "sa", "r", "precompile", "b", "bc", "bcd": the last one given wins
  std::string eval_file;
  std::string paths_section;
  bool changedb = false;
  bool precompile = false;
  bool changerep = false;
  std::string repository_to_replace;
  std::string replacement_repository;
  bool upgrade = false;
  std::string settings_section;
  bool cfg = false;
  bool nolog = false;
  bool revive = false;
  bool rd = false;
  std::string release_date;
  bool debug = false;
  bool allowdbupgrade = false;
  bool changens = false;
  bool ltp = false;
  std::string user;
  Secret_text password;
  bool new_instance = false;  // "new"
  bool writesettings = false;
  bool scan = false;
  bool storeverindb = false;
  bool close_instead_of_conversion = false;

  // An ordinary interactive start: no batch or replacement switch given.
  [[nodiscard]] bool IsPlainStart() const noexcept;
  // The switches given, for logs and diagnostics; never the password.
  [[nodiscard]] std::string Describe() const;
  // The copy the application keeps: everything but the password.
  [[nodiscard]] Command_line_values WithoutPassword() const;
};

// The framework's own handling of a parameter (CCommandLineInfo's ParseParam
// and ParseLast on the window side).
class Command_line_base {
public:
  virtual ~Command_line_base() = default;
  virtual void BaseParseParam(const char* param, bool flag, bool last) = 0;
  virtual void BaseParseLast(bool last) = 0;
};

class Command_line_parser {
public:
  explicit Command_line_parser(Command_line_base& base) noexcept : m_base(&base) {}

  // One parameter, without its "/" or "-" when flag is true.
  void ParseParam(const char* param, bool flag, bool last);

  [[nodiscard]] const Command_line_values& values() const noexcept { return m_values; }
  [[nodiscard]] Command_line_values& values() noexcept { return m_values; }

private:
  enum class Pending {
    none,
    settings_section,
    eval_code,
    operation_argument,
    eval_file,
    paths_section,
    user,
    password,
    release_date,
    pre_code,
    repository_to_replace,
    replacement_repository,
  };

  void parse_switch(const char* param, bool last);
  void parse_plain(const char* param, bool last);

  Command_line_base* m_base;
  Command_line_values m_values;
  Pending m_pending = Pending::none;
};

// The framework's file and shell-command handling for runs without windows:
// the first plain parameter is the file to open; other switches are kept.
class Plain_command_line_base : public Command_line_base {
public:
  void BaseParseParam(const char* param, bool flag, bool last) override;
  void BaseParseLast(bool last) override;

  std::string file_name;
  bool open_file = false;  // the shell command: open file_name
  std::vector<std::string> other_switches;
  std::vector<std::string> other_parameters;
};

// Hands the program's arguments (without the program name) to the parser the
// way the framework does: "/" or "-" marks a switch and is removed.
void ParseCommandLine(const std::vector<std::string>& arguments, Command_line_parser& parser);
