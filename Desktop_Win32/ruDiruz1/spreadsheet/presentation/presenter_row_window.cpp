// The presenter's row window over a block ring.
#include "spreadsheet/presentation/presenter_row_window.h"

#include "spreadsheet/presentation/block_ring.h"

// Stores the presenter's window rows in a block ring whose elements own them; the methods pass
// straight through to it, moving in the rows they are handed. Positions count from the first row
// of the window.
class Presenter_row_window::Ring final : public Block_ring<std::unique_ptr<Row_window_entry>> {};

Presenter_row_window::Presenter_row_window() : m_ring(std::make_unique<Ring>()) {}
// Defined here because destroying the unique_ptr needs the complete Ring.
Presenter_row_window::~Presenter_row_window() = default;

int Presenter_row_window::size() const noexcept { return m_ring->size(); }
// Gives the owning pointer itself, so moving from it would leave an empty element in the ring.
std::unique_ptr<Row_window_entry>& Presenter_row_window::at(int n) noexcept { return m_ring->at(n); }
const std::unique_ptr<Row_window_entry>& Presenter_row_window::at(int n) const noexcept { return m_ring->at(n); }
void Presenter_row_window::push_back(std::unique_ptr<Row_window_entry> row) { m_ring->push_back(std::move(row)); }
void Presenter_row_window::push_front(std::unique_ptr<Row_window_entry> row) { m_ring->push_front(std::move(row)); }
void Presenter_row_window::insert(int p, std::unique_ptr<Row_window_entry> row) {
  m_ring->insert(p, std::move(row));
}
void Presenter_row_window::erase(int p, int n) { m_ring->erase(p, n); }
void Presenter_row_window::pop_front(int n) { m_ring->pop_front(n); }
void Presenter_row_window::pop_back(int n) { m_ring->pop_back(n); }
void Presenter_row_window::clear() noexcept { m_ring->clear(); }
bool Presenter_row_window::check(std::string* why) const { return m_ring->check(why); }
