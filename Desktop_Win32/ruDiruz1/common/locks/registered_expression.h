#pragma once
// Head words of the kernel's Basic expression record and the global list of
// registered expressions. The kernel's Basic builds the rest of the record.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/zoZE010/sync.h"

struct Viz_expression {
  std::int32_t head_word = 0;
  void* head_pointer = nullptr;
  Viz_expression* next = nullptr;
  Viz_expression* previous = nullptr;
  std::int32_t tail_word = -1;
};

extern Sync_list<Viz_expression> registered_expressions;

// Initialises the head words and links the record at the front of
// registered_expressions.
Viz_expression* registered_expression_init(Viz_expression* record);

// The source text of a Basic expression handle, registered in
// registered_expressions for as long as the handle lives. Copies are handles
// of their own; assigning changes only the text.
class Registered_expression_text : public std::string {
public:
  Registered_expression_text() { registered_expression_init(&m_record); }
  Registered_expression_text(std::string text) : std::string(std::move(text)) { registered_expression_init(&m_record); }
  Registered_expression_text(const char* text) : std::string(text ? text : "") { registered_expression_init(&m_record); }
  Registered_expression_text(const Registered_expression_text& other) : std::string(other) {
    registered_expression_init(&m_record);
  }
  Registered_expression_text(Registered_expression_text&& other)
      : std::string(std::move(static_cast<std::string&>(other))) {
    registered_expression_init(&m_record);
  }
  Registered_expression_text& operator=(const Registered_expression_text& other) {
    std::string::operator=(other);
    return *this;
  }
  Registered_expression_text& operator=(Registered_expression_text&& other) noexcept {
    std::string::operator=(std::move(static_cast<std::string&>(other)));
    return *this;
  }
  Registered_expression_text& operator=(std::string text) {
    std::string::operator=(std::move(text));
    return *this;
  }
  Registered_expression_text& operator=(const char* text) {
    std::string::operator=(text ? text : "");
    return *this;
  }
  ~Registered_expression_text() { registered_expressions.remove(&m_record); }

  [[nodiscard]] const Viz_expression& record() const noexcept { return m_record; }

private:
  Viz_expression m_record;
};
