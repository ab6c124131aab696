/*
 * Implements a sensor that holds one expression evaluated against one data item, and the memory
 * pool such sensors are allocated from. Evaluation requests are copied, given the sensor's own
 * item and passed on to the controller's evaluator. The pool keeps pointers to vacant elements in
 * a chain of slot segments: GetNew reads at the take position, Free writes at the put position,
 * and both work under one lock. operator new and delete go through the global pool, whose state
 * variable tells whether it may still be made or used.
 */
#include "spreadsheet/grid/data_grid_sensor.h"

#include <cstdlib>
#include <new>

Data_grid_sensor__MemoryCache* g_Data_grid_sensor_Cache = nullptr;
// 0 until the pool is first asked for, 1 after that, 2 once it has been destroyed.
int g_nData_grid_sensor_ClassCacheState = 0;
// Defined above g_class_made, whose initialiser registers this sensor: statics of one file are
// initialised in the order they are defined.
iSensor_id Data_grid_sensor::value_sensor{1};

namespace {

void ignore_change(CFitClient&, std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {}

// The sensor class exists from start-up; the program makes the pool there
// (a sensor made before makes it too).
const bool g_class_made = (Data_grid_sensor::sensor_class(), true);

}  // namespace

// Function-local statics, so the class is built and its sensor registered once, on the first call,
// whoever makes it.
iSensor_class& Data_grid_sensor::sensor_class() {
  static iSensor_class c("Data_grid_sensor", nullptr, 0, 1);
  static const bool registered = (c.register_sensor(value_sensor, 0x448, &ignore_change), true);
  (void)registered;
  return c;
}

Data_grid_sensor::Data_grid_sensor(const iSensor_class* sensor_class, std::int32_t first, std::int32_t second,
                                   std::int32_t third, kernel::qItem* item, std::string expression)
    : CFitServer(1, -1, 0, 0, 0), m_first(first), m_item(item), m_expression(std::move(expression)),
      m_second(second), m_third(third) {
  (void)g_class_made;
  // Class, item, expression and evaluator are all set before the value is asked for at the end, so
  // the first evaluation finds them in place.
  sensor_set_sensor_class(sensor_class ? sensor_class : &Data_grid_sensor::sensor_class());
  SensorSetGroup(item);
  SensorSetExpression_Idx(SensorIdToIdx(value_sensor.id), m_expression, false, false);
  SensorSetEvaluator(this);
  (void)SensorGetValue(value_sensor.id);  // evaluated and watched from now on
}

Data_grid_sensor::~Data_grid_sensor() {
  // Unhooked first, so that the base class destructor, which runs after this one, no longer refers
  // to this object as an evaluator.
  SensorSetEvaluator(nullptr);
  m_item = nullptr;
}

void* Data_grid_sensor::operator new(std::size_t size) {
  // Only state 0 makes the pool. After its destruction the state is 2, so no second pool appears
  // and the request ends in bad_alloc. A derived class larger than one element ends there too.
  if (g_nData_grid_sensor_ClassCacheState == 0) init_Data_grid_sensor_cache();
  Data_grid_sensor* memory =
      size <= sizeof(Data_grid_sensor) && g_Data_grid_sensor_Cache ? g_Data_grid_sensor_Cache->GetNew() : nullptr;
  if (!memory) throw std::bad_alloc();
  return memory;
}

void Data_grid_sensor::operator delete(void* memory) noexcept {
  if (memory && g_Data_grid_sensor_Cache) g_Data_grid_sensor_Cache->Free(static_cast<Data_grid_sensor*>(memory));
}

bool Data_grid_sensor::evaluate(const Sensor_evaluation& what, variant& result, std::string& error) {
  iSensor_evaluator* basic = sensor_controller().evaluator();
  if (!basic) {
    error = "no evaluator";
    return false;
  }
  // The request is const, so the item is replaced in a copy and the caller's own stays as it was.
  Sensor_evaluation on_item = what;
  on_item.data_item = m_item;
  return basic->evaluate(on_item, result, error);
}

bool Data_grid_sensor::run(const Sensor_evaluation& what, std::string& error) {
  iSensor_evaluator* basic = sensor_controller().evaluator();
  if (!basic) {
    error = "no evaluator";
    return false;
  }
  Sensor_evaluation on_item = what;
  on_item.data_item = m_item;
  return basic->run(on_item, error);
}

// The failure text is dropped and a standard exception becomes false, so the caller learns only
// that there is no value.
bool Data_grid_sensor::Evaluate(variant& result, std::string_view expression, std::uint32_t /*flags*/) {
  Sensor_evaluation what;
  what.client = this;
  what.expression = expression;
  std::string error;
  try {
    return evaluate(what, result, error);
  } catch (const std::exception&) {
    return false;
  }
}

// ---- the pool ----

Data_grid_sensor__MemoryCacheQueue* Data_grid_sensor__MemoryCache::grow() {
  auto* segment = static_cast<Data_grid_sensor__MemoryCacheQueue*>(std::malloc(sizeof(Data_grid_sensor__MemoryCacheQueue)));
  auto* slots = static_cast<Data_grid_sensor**>(std::malloc(sizeof(Data_grid_sensor*) * per_block));
  auto* block = static_cast<Data_grid_sensor__MemoryCacheBlock*>(std::malloc(sizeof(Data_grid_sensor__MemoryCacheBlock)));
  void* memory = std::malloc(sizeof(Data_grid_sensor) * per_block);
  if (!segment || !slots || !block || !memory) {
    std::free(segment);
    std::free(slots);
    std::free(block);
    std::free(memory);
    return nullptr;
  }
  auto* elements = static_cast<unsigned char*>(memory);
  for (int i = 0; i < per_block; ++i)
    slots[i] = reinterpret_cast<Data_grid_sensor*>(elements + static_cast<std::size_t>(i) * sizeof(Data_grid_sensor));
  *segment = Data_grid_sensor__MemoryCacheQueue{nullptr, slots, slots + per_block};
  *block = Data_grid_sensor__MemoryCacheBlock{nullptr, memory};
  if (m_last_block)
    m_last_block->next = block;
  else
    m_first_block = block;
  m_last_block = block;
  ++m_blocks;
  m_capacity += per_block;
  return segment;
}

Data_grid_sensor__MemoryCache::Data_grid_sensor__MemoryCache() {
  CreateCacheManager()->RegisterCache(this, 2700, false);
  if (Data_grid_sensor__MemoryCacheQueue* segment = grow()) {
    // Equal positions mean either full or empty, and m_non_empty tells which. The first segment
    // starts full, so the flag is true.
    m_put_segment = m_take_segment = m_last_segment = segment;
    m_take = m_put = segment->first;
    m_non_empty = true;
  }
}

Data_grid_sensor__MemoryCache::~Data_grid_sensor__MemoryCache() {
  // m_put_segment is the head of the chain, since Free moves filled segments from the front to the
  // back; the walk from it reaches every segment. Only memory is released: no sensor destructor
  // runs here.
  for (Data_grid_sensor__MemoryCacheQueue* s = m_put_segment; s;) {
    Data_grid_sensor__MemoryCacheQueue* next = s->next;
    std::free(s->first);
    std::free(s);
    s = next;
  }
  for (Data_grid_sensor__MemoryCacheBlock* b = m_first_block; b;) {
    Data_grid_sensor__MemoryCacheBlock* next = b->next;
    std::free(b->memory);
    std::free(b);
    b = next;
  }
  // the state tells of the process's pool; a pool of its own leaves it
  if (g_Data_grid_sensor_Cache == this) {
    g_Data_grid_sensor_Cache = nullptr;
    g_nData_grid_sensor_ClassCacheState = 2;
  }
  if (m_pManager) m_pManager->UnregisterCache(m_nRegistration);
}

// GetNew calls this with m_lock held, when the take position has no further segment to go to.
bool Data_grid_sensor__MemoryCache::AllocNewBlock() {
  Data_grid_sensor__MemoryCacheQueue* segment = grow();
  if (!segment) return false;
  // the new segment is taken from next, after the others
  if (m_last_segment)
    m_last_segment->next = segment;
  else
    m_put_segment = segment;
  m_last_segment = segment;
  m_take_segment = segment;
  m_take = segment->first;
  m_non_empty = true;
  return true;
}

Data_grid_sensor* Data_grid_sensor__MemoryCache::GetNew() {
  if ((this == g_Data_grid_sensor_Cache && g_nData_grid_sensor_ClassCacheState == 2) || !m_take_segment) return nullptr;
  spin_lock_acquire(m_lock);
  if (m_take == m_put && !m_non_empty) {
    // everything is handed out
    if (!AllocNewBlock()) {
      spin_lock_release(m_lock);
      return nullptr;
    }
    // Every slot is vacant at this point, so returns restart at the first slot of the head segment
    // and can use the whole of it.
    m_put = m_put_segment->first;
  }
  Data_grid_sensor* element = *m_take++;
  // The take position moves on at once and is not left at a segment's end, where the next read
  // would be out of range.
  if (m_take == m_take_segment->end) {
    if (m_take_segment->next) {
      m_take_segment = m_take_segment->next;
      m_take = m_take_segment->first;
    } else if (!AllocNewBlock()) {
      // no memory to grow: the next hand-out finds this segment spent
      m_take = m_take_segment->end;
    }
  }
  if (m_take == m_put) m_non_empty = false;
  ++m_handed_out;
  // The peak is of elements in use at one time: 10 handed out and 3 returned count as 7.
  if (m_handed_out - m_returned > m_peak) m_peak = m_handed_out - m_returned;
  spin_lock_release(m_lock);
  return element;
}

void Data_grid_sensor__MemoryCache::Free(Data_grid_sensor* element) {
  if (!element) return;
  spin_lock_acquire(m_lock);
  // Equal positions with the flag set mean a full pool, so more is coming back than went out.
  // After one GetNew and one Free both positions stand at slot 1 with the flag still true, and a
  // second Free is refused as over_release.
  if (m_put == m_take) {
    if (m_non_empty) {
      m_status = over_release;
      spin_lock_release(m_lock);
      return;
    }
    m_non_empty = true;
  }
  if (!m_put_segment || m_put == m_put_segment->end) {
    // a damaged chain: nothing is written past a segment's end
    m_status = destroyed;
    spin_lock_release(m_lock);
    return;
  }
  *m_put++ = element;
  // With segments A and B, takes going on in B and returns filling A, the chain turns into B, A:
  // returns go on at B's first slot and takes continue in A after B. A lone segment wraps round to
  // its own start.
  if (m_put == m_put_segment->end) {
    if (m_put_segment->next) {
      // the filled segment goes to the end of the chain, where the take position reaches it
      Data_grid_sensor__MemoryCacheQueue* done = m_put_segment;
      m_put_segment = done->next;
      m_put = m_put_segment->first;
      done->next = nullptr;
      m_last_segment->next = done;
      m_last_segment = done;
    } else if (m_put_segment == m_take_segment) {
      m_put = m_put_segment->first;
    } else {
      m_status = destroyed;
    }
  }
  ++m_returned;
  spin_lock_release(m_lock);
}

void Data_grid_sensor__MemoryCache::GetMemoryInfo(SCacheMemoryInfo& info) const {
  info.name = m_name;
  info.element_size = sizeof(Data_grid_sensor);
  info.handed_out = m_handed_out;
  info.returned = m_returned;
  info.blocks = m_blocks;
  info.per_block = per_block;
  info.peak = m_peak;
  // Counts the elements alone, not the slot arrays or the segment and block records. The cast
  // comes first so that the product is computed in size_t.
  info.bytes = static_cast<std::size_t>(m_blocks) * per_block * sizeof(Data_grid_sensor);
}

Data_grid_sensor* Data_grid_sensor__MemoryCache::GetFirstCachedElement(
    Data_grid_sensor**& slot, Data_grid_sensor__MemoryCacheQueue*& segment) const {
  if (m_put == m_take) return nullptr;
  // slot and segment together are the cursor that the caller hands back to GetNextCachedElement,
  // which stops at the take position.
  slot = m_put;
  segment = m_put_segment;
  return *slot;
}

Data_grid_sensor* Data_grid_sensor__MemoryCache::GetNextCachedElement(
    Data_grid_sensor**& slot, Data_grid_sensor__MemoryCacheQueue*& segment) const {
  if (!slot || !segment) return nullptr;
  ++slot;
  if (slot == segment->end) {
    segment = segment->next;
    if (!segment) return nullptr;
    slot = segment->first;
  }
  if (slot == m_take) return nullptr;
  return *slot;
}

Data_grid_sensor__MemoryCache_Owner::~Data_grid_sensor__MemoryCache_Owner() {
  if (g_Data_grid_sensor_Cache) {
    // The destructor called here also sets the state to 2, which stops operator new from making
    // another pool.
    delete g_Data_grid_sensor_Cache;
    g_Data_grid_sensor_Cache = nullptr;
  }
}

int init_Data_grid_sensor_cache() {
  if (g_nData_grid_sensor_ClassCacheState == 0) {
    g_Data_grid_sensor_Cache = new (std::nothrow) Data_grid_sensor__MemoryCache;
    // Set even when the allocation gave null: it is not tried again, and operator new then throws
    // bad_alloc.
    g_nData_grid_sensor_ClassCacheState = 1;
  }
  return 1;
}

// Leaves the pool untouched and gives 0 for any argument, null included.
int Data_grid_sensor__MemoryCache_Empty(Data_grid_sensor__MemoryCache* /*pool*/) { return 0; }
