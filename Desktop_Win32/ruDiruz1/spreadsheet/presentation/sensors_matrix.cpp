/*
 * Keeps the sensors containers of the visible rows in a ring of records and builds a container
 * when a row first needs one. All containers are built from one sensor class, so a change of the
 * column count detaches them before the class is refilled. Rows dropped at the ends leave their
 * containers in the ring for reuse, while erased rows give theirs up. A container may stand in one
 * record only, and the moves between records are ordered to keep that true. A changed sensor comes
 * back through the class's callback, which looks up the row and tells the owner.
 */
#include "spreadsheet/presentation/sensors_matrix.h"

#include <unordered_set>

#include "spreadsheet/presentation/block_ring.h"

namespace mcf = matrix_container_flag;

// --- the sensor class ---

std::uint32_t matrix_handler_flag::compute(std::uint32_t base, std::uint32_t o, std::uint32_t x) noexcept {
  // Bit 0x8 is set whatever the arguments. The matrix's own handlers pass base 0x800 and option
  // 0x2000, which gives 0x800 + 0x8 + 0x1000 = 0x1808.
  std::uint32_t f = base | 0x8;
  if (o & 0x12410000u) f |= 0x4;
  if (o & 0x80000u) f |= 0x10;
  if (o & 0x100u) f |= 0x1;
  struct Pair {
    std::uint32_t option, flag;
  };
  // Options and flags are numbered independently: option 0x2000 gives flag 0x1000, and option
  // 0x1000 gives flag 0x2000.
  static constexpr Pair option_flags[] = {{0x400, 0x40},    {0x200, 0x80},    {0x4, 0x400},    {0x800, 0x2},
                                          {0x2000, 0x1000}, {0x1000, 0x2000}, {0x4000, 0x4000}};
  for (const Pair& p : option_flags)
    if (o & p.option) f |= p.flag;
  static constexpr Pair extra_flags[] = {{0x1000, 0x100}, {0x2000, 0x200}, {0x1, 0x20}};
  for (const Pair& p : extra_flags)
    if (x & p.option) f |= p.flag;
  return f;
}

Matrix_sensor_class::Matrix_sensor_class(std::string name, std::int32_t number, int capacity)
    : m_name(std::move(name)), m_number(number), m_capacity(capacity > 0 ? capacity : 0) {
  m_handlers.reserve(static_cast<std::size_t>(m_capacity));
}

// A full class refuses the handler and stays as it is; the builder counts the accepted ones only.
bool Matrix_sensor_class::append(const Handler& h) {
  if (handler_count() >= m_capacity) return false;
  m_handlers.push_back(h);
  return true;
}

std::unique_ptr<Matrix_sensor_class> create_matrix_sensor_class(const std::string& name, std::int32_t number, int n) {
  return std::make_unique<Matrix_sensor_class>(name, number, n);
}

void Sensor_class_builder::start(std::unique_ptr<Matrix_sensor_class> current, int n) {
  m_added = 0;
  // A class handed in is emptied and filled again, so the same object stays in use; without one a
  // new class is made.
  if (current) {
    current->set_max_sensors_no(n);
    current->reset_handlers();
    m_class = std::move(current);
  } else {
    m_class = create_matrix_sensor_class("[Sensor_matrix]", 0, n);
  }
}

void Sensor_class_builder::add_handler(Matrix_sensor_class::Callback callback, std::uint32_t base,
                                       std::uint32_t options, std::uint32_t extra) {
  if (!m_class) return;
  const std::uint32_t flags = matrix_handler_flag::compute(base, options, extra);
  Matrix_sensor_class::Handler h;
  h.flags = static_cast<std::uint16_t>(flags);
  h.callback = (flags & matrix_handler_flag::no_callback) ? nullptr : callback;
  if (m_class->append(h)) ++m_added;
}

std::unique_ptr<Matrix_sensor_class> Sensor_class_builder::finish() {
  // The builder is left without a class, so later add_handler calls do nothing until the next
  // start.
  auto taken = std::move(m_class);
  if (taken) taken->activate();
  return taken;
}

// Text for display: an item gives its display text, while an object of another kind, an empty
// value or a failed conversion gives an empty string.
std::string cell_value_text(const variant& value) {
  if (value.GetTypeCode() == variant::vt_item) {
    auto* item = dynamic_cast<kernel::qItem*>(value.GetItem());
    return item ? item->GetDisplayText() : std::string();
  }
  if (value.IsEmpty()) return {};
  try {
    return value.to_string().str();
  } catch (const variant_error&) {
    return {};
  }
}

// --- records ---

void Sensor_row_record::forget() noexcept {
  // The record keeps bit 0 and its container, which is what lets take_into_use pick it up again. A
  // container whose values were set directly is passed over and keeps its sensors and target.
  if ((flags & 1) && container && !container->is_flag_set(mcf::values_set)) {
    container->run_forget_me_for_every_sensor();
    container->flags |= mcf::forgotten;
    container->target = nullptr;
  }
  if (flags & 2) {
    extra = 0;
    flags &= ~2u;
  }
}

// Unlike forget, this does not mark the container as forgotten; the record still holds it.
void Sensor_row_record::deactivate() noexcept {
  if ((flags & 1) && container && !container->is_flag_set(mcf::values_set)) {
    container->deactivate_sensors();
    container->target = nullptr;
  }
  if (flags & 2) {
    extra = 0;
    flags &= ~2u;
  }
}

// Here the record gives the container up, so the next use of the row has to build another. With
// values_set the pointer is dropped without a detach_container call.
void Sensor_row_record::detach() noexcept {
  if (flags & 1) {
    if (container && !container->is_flag_set(mcf::values_set)) container->detach_container();
    container = nullptr;
    flags &= ~1u;
  }
  if (flags & 2) {
    extra = 0;
    flags &= ~2u;
  }
}

// --- the matrix ---

Sensors_matrix::Sensors_matrix(iMatrix_container_kernel& kernel, iCell_sensor_owner* owner)
    : m_kernel(&kernel), m_owner(owner), m_rows(std::make_unique<Block_ring<Sensor_row_record>>(32, 0, 4)) {}

int Sensors_matrix::count() const noexcept { return m_rows->size(); }

Sensor_row_record& Sensors_matrix::sensor_store_row_cells(int row) { return m_rows->at(row); }

// Leaves the containers alone, unlike pop_back; it suits records that close_gap has already
// emptied.
void Sensors_matrix::lower_count(int n) { m_rows->pop_back(n); }

int Sensors_matrix::positions() const noexcept { return m_rows->block_count() * m_rows->block_size(); }

const Sensor_row_record& Sensors_matrix::record(int position) const { return m_rows->at(position); }

int Sensors_matrix::block_count() const noexcept { return m_rows->block_count(); }

bool Sensors_matrix::is_wrapped() const noexcept { return m_rows->is_wrapped(); }

Sensors_matrix::~Sensors_matrix() {
  // The containers were built with a pointer to the class, so they are detached before it goes.
  detach_all();
  m_class.reset();
  for (int r = 0; r < count(); ++r) m_rows->at(r).forget();
  m_rows->clear();
}

void Sensors_matrix::sensor_changed(Sensors_matrix& matrix, iMatrix_sensors_container& container, int column) {
  matrix.on_sensor_changed(container, column);
}

void Sensors_matrix::rebuild_class(int n) {
  // The number of rows stays the same, but their records are now empty; each row gets a container
  // of the new class when it is next asked for.
  detach_all();
  Sensor_class_builder builder;
  builder.start(std::move(m_class), n);
  for (int c = 0; c < n; ++c) builder.add_handler(&Sensors_matrix::sensor_changed, 0x800, 0x2000, 0);
  m_class = builder.finish();
}

// Growing a wrapped ring splits the block that holds both its ends: the split
// leaves copies of live records in positions past the end. A container lives
// in one record only, so those copies are emptied; one that no position
// holds any more is detached.
void Sensors_matrix::grow(int n) {
  const int before_positions = positions();
  // With 64 positions and 60 rows, 4 more fit and the ring stays untouched; a fifth makes it
  // reserve.
  if (m_rows->size() + n <= before_positions) return;
  // Noted before the reserve, because afterwards a container that dropped out of the ring could
  // not be found through it.
  std::vector<iMatrix_sensors_container*> held;
  for (int p = 0; p < before_positions; ++p) {
    const Sensor_row_record& r = m_rows->at(p);
    if ((r.flags & 1) && r.container) held.push_back(r.container);
  }
  m_rows->reserve_back(n);
  std::unordered_set<iMatrix_sensors_container*> seen;
  for (int p = 0; p < positions(); ++p) {
    Sensor_row_record& r = m_rows->at(p);
    if (!(r.flags & 1) || !r.container) continue;
    if (!seen.insert(r.container).second) r = {};  // live records come first
  }
  for (iMatrix_sensors_container* c : held)
    if (!seen.contains(c) && !c->is_flag_set(mcf::values_set)) c->detach_container();
}

// Builds only when the record has no container, so a row appended over a forgotten record gets the
// old one back. When the kernel builds none, bit 0 stays clear and the next call tries again.
void Sensors_matrix::take_into_use(Sensor_row_record& r) {
  if (!(r.flags & 1) || !r.container) {
    r.container = m_kernel->build_sensors_container(m_class.get(), *this);
    if (r.container)
      r.flags |= 1;
    else
      r.flags &= ~1u;
  }
  if (r.container && r.container->is_flag_set(mcf::forgotten))
    r.container->flags &= static_cast<std::uint16_t>(~mcf::forgotten);
}

// Asking for a row's container may build it. Null means a row out of range or a kernel that built
// nothing.
iMatrix_sensors_container* Sensors_matrix::get_row_container(int row) {
  if (row < 0 || row >= count()) return nullptr;
  Sensor_row_record& r = m_rows->at(row);
  take_into_use(r);
  return r.container;
}

namespace {

// Marks the container bound to the target, its sensors forgotten first when
// asked; the target it had.
kernel::qItem_ptr retarget(iMatrix_sensors_container& c, kernel::qItem* target, bool forget_first) {
  // Binding ends the values_set state, so forget, deactivate and detach act on the container
  // again.
  c.flags = static_cast<std::uint16_t>((c.flags & ~mcf::values_set) | mcf::bound);
  if (forget_first) {
    c.run_forget_me_for_every_sensor();
    // Cleared before the old target is read, so the caller gets null as the old one. Binding the
    // same item again with forget_first therefore counts as a change and resets the sensors.
    c.target = nullptr;
  }
  kernel::qItem_ptr old = c.target;
  c.target = kernel::qItem_ptr(target);
  c.flags &= static_cast<std::uint16_t>(~mcf::unbound_mark);
  return old;
}

void store_value(Matrix_sensor& s, const variant& value) {
  s.value = value;
  s.flags |= 1;
}

}  // namespace

void Sensors_matrix::store_cell(int column, int row, const variant& value) {
  iMatrix_sensors_container* c = get_row_container(row);
  if (!c || column < 0 || column >= static_cast<int>(c->sensors.size())) return;
  store_value(c->sensors[static_cast<std::size_t>(column)], value);
}

// Only reads: a row without a container gives an empty value and none is built for it.
variant Sensors_matrix::get_cell_value(int column, int row) const {
  if (row < 0 || row >= count()) return {};
  const Sensor_row_record& r = m_rows->at(row);
  if (!(r.flags & 1) || !r.container || column < 0 || column >= static_cast<int>(r.container->sensors.size()))
    return {};
  return r.container->sensors[static_cast<std::size_t>(column)].value;
}

void Sensors_matrix::reset_row(int row) {
  if (row < 0 || row >= count()) return;
  Sensor_row_record& r = m_rows->at(row);
  r.forget();
  // Lifts the forgotten mark that forget has just set, as the row stays in use. The sensors below
  // end up empty but marked as holding a value.
  take_into_use(r);
  if (!r.container) return;
  for (Matrix_sensor& s : r.container->sensors) {
    s.value = variant();
    s.flags |= 1;
  }
}

void Sensors_matrix::set_row_values(int row, const std::vector<variant>& values, std::uint32_t options, int n) {
  iMatrix_sensors_container* c = get_row_container(row);
  if (!c) return;
  // From here on forget, deactivate and detach leave the container's sensors alone, until a bind
  // clears values_set.
  c->flags = static_cast<std::uint16_t>((c->flags & ~mcf::forgotten) | mcf::values_set);
  // With capacity 5, five sensors, options 5, n 3 and two values, the limit is 3: sensors 0 and 1
  // are stored, 2 keeps its old value, and 3 and 4 are reset.
  int limit = m_class ? m_class->capacity() : 0;
  if ((options & 1) && n < limit) limit = n;
  const int sensors = static_cast<int>(c->sensors.size());
  for (int i = 0; i < sensors; ++i) {
    Matrix_sensor& s = c->sensors[static_cast<std::size_t>(i)];
    if (i < limit) {
      if (i < static_cast<int>(values.size())) store_value(s, values[static_cast<std::size_t>(i)]);
    } else if (options & 4) {
      s.value.Reset(0, 1);
    }
  }
}

void Sensors_matrix::bind_row_container(iMatrix_sensors_container& c, kernel::qItem* target, const void* data,
                                        bool forget_first) {
  c.data = data;
  const kernel::qItem_ptr old = retarget(c, target, forget_first);
  // Sensors are invalidated only when the target changes; on_bound is called either way.
  if (target != old.get()) {
    for (int i = 0; i < static_cast<int>(c.sensors.size()); ++i)
      if (c.is_valid(i)) c.invalidate(i);
  }
  c.on_bound(old.get());
}

// Leaves the container's data pointer as it is and, instead of calling invalidate, clears the two
// low flag bits of sensors that hold a value. The values themselves stay.
void Sensors_matrix::rebind_row_container(iMatrix_sensors_container& c, kernel::qItem* target, bool forget_first) {
  const kernel::qItem_ptr old = retarget(c, target, forget_first);
  if (target != old.get()) {
    for (Matrix_sensor& s : c.sensors)
      if (s.flags & 1) s.flags &= static_cast<std::uint16_t>(~3u);
  }
  c.on_bound(old.get());
}

void Sensors_matrix::push_front_record() {
  grow(1);
  // The position before row 0 is the ring's last one, 63 of 64. Its record is read first and
  // pushed back in, so a forgotten container there is kept for the new row instead of being
  // overwritten.
  const Sensor_row_record kept = m_rows->at(positions() - 1);
  m_rows->push_front(kept);
}

int Sensors_matrix::push_back_record() {
  grow(1);
  // The first position past the end may hold a forgotten container, which the new last row takes
  // over in the same way.
  const Sensor_row_record kept = m_rows->at(m_rows->size());
  m_rows->push_back(kept);
  return m_rows->size() - 1;
}

void Sensors_matrix::insert_row(int row) {
  if (row < 0 || row > count()) return;
  grow(1);
  // The shift below overwrites this record, so a forgotten container in it has to be released
  // first.
  m_rows->at(count()).detach();
  const Sensor_row_record past = m_rows->at(count());
  m_rows->push_back(past);
  // Runs from the end so that no record is overwritten before it is copied. Inserting at 2 among 5
  // rows moves 4, 3 and 2 to 5, 4 and 3; row 2 is then emptied, as its container now belongs to
  // row 3.
  for (int i = count() - 1; i > row; --i) m_rows->at(i) = m_rows->at(i - 1);
  m_rows->at(row) = {};
}

void Sensors_matrix::pop_front(int n) {
  if (n <= 0) return;
  // When no row remains the containers are only deactivated; a partial removal forgets them.
  if (n >= count()) {
    for (int r = 0; r < count(); ++r) m_rows->at(r).deactivate();
  } else {
    for (int r = 0; r < n; ++r) m_rows->at(r).forget();
  }
  m_rows->pop_front(n);
}

void Sensors_matrix::pop_back(int n) {
  if (n <= 0) return;
  if (n >= count()) {
    for (int r = 0; r < count(); ++r) m_rows->at(r).deactivate();
  } else {
    for (int r = count() - n; r < count(); ++r) m_rows->at(r).forget();
  }
  m_rows->pop_back(n);
}

void Sensors_matrix::close_gap(int row, int n) {
  if (n <= 0 || row < 0 || row + n > count()) return;
  // With 10 rows, row 3 and n 2, rows 5 to 9 move to 3 to 7, and 8 and 9 are emptied so that no
  // container stays in two records. The records in the gap are overwritten without a detach.
  for (int i = row; i + n < count(); ++i) m_rows->at(i) = m_rows->at(i + n);
  for (int i = count() - n; i < count(); ++i) m_rows->at(i) = {};
}

void Sensors_matrix::erase_rows(int row, int n) {
  if (n <= 0 || row < 0 || row >= count()) return;
  if (row + n > count()) n = count() - row;
  // Rows from the middle cannot leave their containers in place as the pops do, because the
  // following rows move over them.
  for (int i = row; i < row + n; ++i) m_rows->at(i).detach();
  close_gap(row, n);
  m_rows->pop_back(n);
}

void Sensors_matrix::detach_all() {
  // Goes over the positions rather than the rows, to reach forgotten containers past the end as
  // well.
  for (int p = 0; p < positions(); ++p) m_rows->at(p).detach();
}

// Searches the live rows only, so a forgotten container past the end gives -1.
int Sensors_matrix::find_row(const iMatrix_sensors_container& container) const {
  for (int r = 0; r < count(); ++r) {
    const Sensor_row_record& rec = m_rows->at(r);
    if ((rec.flags & 1) && rec.container == &container) return r;
  }
  return -1;
}

void Sensors_matrix::on_sensor_changed(iMatrix_sensors_container& container, int column) {
  // The row is looked up at each change, since inserting, erasing and popping renumber the rows. A
  // change in a container without a row is dropped.
  const int row = find_row(container);
  if (row < 0 || !m_owner) return;
  m_owner->on_cell_sensor_changed(column, row);
}

bool Sensors_matrix::check(std::string* why) const {
  if (!m_rows->check(why)) return false;
  std::unordered_set<const iMatrix_sensors_container*> seen;
  // Includes the positions past the end: a container shared with a forgotten record would be taken
  // into use for a second row later.
  for (int p = 0; p < positions(); ++p) {
    const Sensor_row_record& r = m_rows->at(p);
    if (!(r.flags & 1) || !r.container) continue;
    if (!seen.insert(r.container).second) {
      if (why) *why = "container held by two records, position " + std::to_string(p);
      return false;
    }
  }
  return true;
}
