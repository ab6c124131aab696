// The scope of one presenter operation and its holds on the index: shared by
// the presenter's sources and its owned parts.
#pragma once

#include <exception>
#include <string>

#include "spreadsheet/presentation/presenter.h"

// One operation of the presenter: opens its update context (the presenter's
// while it runs), commits it once, at finish() or when the operation ends,
// and closes it. Index changes reported meanwhile wait (the data set keeps
// their removed rows) and are applied after the commit; an exception closes
// the context without a commit and leaves none behind.
class Data_set_spreadsheet_presenter_with_sensors::Operation_scope final : public Presenter_update_context {
public:
  Operation_scope(Data_set_spreadsheet_presenter_with_sensors& p, std::uint32_t flags)
      : Presenter_update_context(p.update_host(), flags),
        m_p(&p),
        m_outer(p.m_context),
        m_exceptions(std::uncaught_exceptions()) {
    p.m_context = this;
  }
  Operation_scope(const Operation_scope&) = delete;
  Operation_scope& operator=(const Operation_scope&) = delete;
  ~Operation_scope() noexcept(false) {
    const bool unwinding = std::uncaught_exceptions() != m_exceptions;
    if (!m_finished && !unwinding) {
      m_finished = true;
      try {
        m_p->finish(*this);
      } catch (...) {
        close(true);
        throw;
      }
    }
    close(unwinding);
  }

  // Commits now, for an operation that goes on after its commit.
  void finish() {
    m_finished = true;
    m_p->finish(*this);
  }

private:
  void close(bool unwinding) {
    m_p->m_context = m_outer;
    if (m_outer) return;
    if (m_p->m_index_changed) {
      m_p->m_index_changed = false;
      if (!unwinding) {
        m_p->on_index_changed();
      } else if (m_p->m_holds_removed_rows && m_p->m_set) {
        // unwinding: the rows follow at the next change
        m_p->m_holds_removed_rows = false;
        m_p->m_set->release_removed_rows();
      }
    }
    // rows whose shapes changed meanwhile are laid out now
    if (!unwinding && !m_p->m_relayout_due.empty() && !m_p->m_context) {
      const std::vector<kernel::Item_id> due = std::move(m_p->m_relayout_due);
      m_p->m_relayout_due.clear();
      m_p->relayout_rows(due);
    }
  }

  Data_set_spreadsheet_presenter_with_sensors* m_p;
  Presenter_update_context* m_outer;
  int m_exceptions;
  bool m_finished = false;
};

// A shared hold on the active index for an operation: the operation's
// commit gives it back before anything of the commit runs Basic (a cell
// state), so that no Basic ever runs under the index's lock.
class Data_set_spreadsheet_presenter_with_sensors::Index_hold {
public:
  Index_hold(Data_set_spreadsheet_presenter_with_sensors& p, kernel::Index_set* index)
      : m_p(&p),
        m_guard(nullptr, index ? &index->lock() : nullptr, index ? Rw_lock_guard::shared : Rw_lock_guard::none) {
    p.m_holds.push_back(&m_guard);
  }
  Index_hold(const Index_hold&) = delete;
  Index_hold& operator=(const Index_hold&) = delete;
  ~Index_hold() { std::erase(m_p->m_holds, &m_guard); }

private:
  Data_set_spreadsheet_presenter_with_sensors* m_p;
  Rw_lock_guard m_guard;
};

// The Basic of a data-set manipulator through the presenter's script.
class Script_for_manipulator final : public kernel::iManipulator_script {
public:
  explicit Script_for_manipulator(iPresenter_script* script) : m_script(script) {}
  kernel::qItem* evaluate_item(const std::string& expression, kernel::qItem* self) override {
    return m_script ? m_script->evaluate_item(expression, self) : nullptr;
  }
  bool run(const std::string& statements, kernel::qItem* self) override {
    std::string error;
    return m_script && m_script->execute(statements, self, nullptr, error);
  }

private:
  iPresenter_script* m_script;
};
