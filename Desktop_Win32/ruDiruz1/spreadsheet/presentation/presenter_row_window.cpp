// The presenter's row window over a block ring.
#include "spreadsheet/presentation/block_ring.h"
#include "spreadsheet/presentation/presenter_internal.h"

using Presenter = Data_set_spreadsheet_presenter_with_sensors;

class Presenter::Row_window::Ring final : public Block_ring<std::unique_ptr<Row_window_entry>> {};

Presenter::Row_window::Row_window() : m_ring(std::make_unique<Ring>()) {}
Presenter::Row_window::~Row_window() = default;

int Presenter::Row_window::size() const noexcept { return m_ring->size(); }
std::unique_ptr<Row_window_entry>& Presenter::Row_window::at(int n) noexcept { return m_ring->at(n); }
const std::unique_ptr<Row_window_entry>& Presenter::Row_window::at(int n) const noexcept { return m_ring->at(n); }
void Presenter::Row_window::push_back(std::unique_ptr<Row_window_entry> row) { m_ring->push_back(std::move(row)); }
void Presenter::Row_window::push_front(std::unique_ptr<Row_window_entry> row) { m_ring->push_front(std::move(row)); }
void Presenter::Row_window::insert(int p, std::unique_ptr<Row_window_entry> row) { m_ring->insert(p, std::move(row)); }
void Presenter::Row_window::erase(int p, int n) { m_ring->erase(p, n); }
void Presenter::Row_window::pop_front(int n) { m_ring->pop_front(n); }
void Presenter::Row_window::pop_back(int n) { m_ring->pop_back(n); }
void Presenter::Row_window::clear() noexcept { m_ring->clear(); }
bool Presenter::Row_window::check(std::string* why) const { return m_ring->check(why); }
