#pragma once
// The framework's command-line object of this program: the program's own switches
// go to the portable parser; the rest (the file to open) to the framework.

#include "platform/afx/afxwin.h"
#include "shell/settings/command_line.h"

class CVQCommandLineInfo : public CCommandLineInfo, private Command_line_base {
public:
  CVQCommandLineInfo() : m_parser(*this) {}
  CVQCommandLineInfo(const CVQCommandLineInfo& other);
  CVQCommandLineInfo& operator=(const CVQCommandLineInfo& other);

  void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override {
    m_parser.ParseParam(pszParam, bFlag != FALSE, bLast != FALSE);
  }

  [[nodiscard]] const Command_line_values& values() const noexcept { return m_parser.values(); }
  [[nodiscard]] Command_line_values& values() noexcept { return m_parser.values(); }

private:
  void BaseParseParam(const char* param, bool flag, bool last) override {
    CCommandLineInfo::ParseParam(param, flag ? TRUE : FALSE, last ? TRUE : FALSE);
  }
  void BaseParseLast(bool last) override { ParseLast(last ? TRUE : FALSE); }

  Command_line_parser m_parser;
};

inline CVQCommandLineInfo::CVQCommandLineInfo(const CVQCommandLineInfo& other)
    : CCommandLineInfo(other), Command_line_base(), m_parser(*this) {
  m_parser.values() = other.values();
}

inline CVQCommandLineInfo& CVQCommandLineInfo::operator=(const CVQCommandLineInfo& other) {
  if (this != &other) {
    CCommandLineInfo::operator=(other);
    m_parser.values() = other.values();
  }
  return *this;
}
