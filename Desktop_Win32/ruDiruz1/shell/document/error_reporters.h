#pragma once
// The document's three error reporters. They are configured by the document and
// kept for its lifetime; only the message-box reporter shows anything.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What a reporter is told about one error.
struct Reported_error {
  std::string description;
  std::string comment;  // basic_exeption::GetErrComment
};

class CBasicErrorReporter {
public:
  virtual ~CBasicErrorReporter() = default;
  virtual void Start(std::int32_t) {}
  virtual void Report(const Reported_error& error, const std::string& context, std::uint32_t flags) = 0;

  void* m_pOwner = nullptr;
};

class CMsgBoxReporter : public CBasicErrorReporter {
public:
  // Shows the text with the error icon; AfxMessageBox in the program.
  std::function<void(const std::string&)> show;
  void Report(const Reported_error& error, const std::string& context, std::uint32_t flags) override;
};

class CToFileReporter : public CBasicErrorReporter {
public:
  CToFileReporter() { m_pOwner = nullptr; }
  // A null name clears the stored one.
  void SetReportFile(const char* name, std::int32_t append);
  void Report(const Reported_error&, const std::string&, std::uint32_t) override {}

  [[nodiscard]] const std::optional<std::string>& file_name() const noexcept { return m_fileName; }
  [[nodiscard]] std::int32_t append() const noexcept { return m_append; }

private:
  std::optional<std::string> m_fileName;
  std::int32_t m_append = 1;
};

class CZeriVidDoc;

class CDebugErrReporter : public CToFileReporter {
public:
  CDebugErrReporter() { m_pOwner = nullptr; }
  void SetDocument(CZeriVidDoc* document) noexcept { m_pDocument = document; }
  [[nodiscard]] CZeriVidDoc* document() const noexcept { return m_pDocument; }

private:
  CZeriVidDoc* m_pDocument = nullptr;
};

// The report file both file reporters are bound to; nothing writes it.
inline constexpr const char* error_report_file = "c:\\__vqs_errors.txt";
