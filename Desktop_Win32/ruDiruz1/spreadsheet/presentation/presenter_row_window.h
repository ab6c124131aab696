// The presenter's visible rows, in window order: a block ring of owned rows,
// kept behind this class so that only presenter_row_window.cpp compiles the
// ring.
#pragma once

#include <memory>
#include <string>

#include "spreadsheet/presentation/row_presenter.h"

class Presenter_row_window final {
public:
  Presenter_row_window();
  ~Presenter_row_window();
  Presenter_row_window(const Presenter_row_window&) = delete;
  Presenter_row_window& operator=(const Presenter_row_window&) = delete;

  [[nodiscard]] int size() const noexcept;
  [[nodiscard]] std::unique_ptr<Row_window_entry>& at(int n) noexcept;
  [[nodiscard]] const std::unique_ptr<Row_window_entry>& at(int n) const noexcept;
  void push_back(std::unique_ptr<Row_window_entry> row);
  void push_front(std::unique_ptr<Row_window_entry> row);
  void insert(int p, std::unique_ptr<Row_window_entry> row);
  void erase(int p, int n);
  void pop_front(int n);
  void pop_back(int n);
  void clear() noexcept;
  bool check(std::string* why = nullptr) const;

private:
  class Ring;
  std::unique_ptr<Ring> m_ring;
};
