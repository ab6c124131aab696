#include "grids/entity/entity_pools.h"

#include <new>

#include "grids/entity/grid_settings_remote.h"

Entity_object_pool::Entity_object_pool(const char* name, std::size_t object_size, std::int32_t per_block)
    : m_name(name), m_size(object_size), m_per_block(per_block > 0 ? per_block : 1) {
  CreateCacheManager()->RegisterCache(this, 3000, false);
}

Entity_object_pool::~Entity_object_pool() {
  if (m_pManager) m_pManager->UnregisterCache(m_nRegistration);
}

void Entity_object_pool::DeleteCache() {
  std::lock_guard lock(m_lock);
  m_deleted = true;
  m_free.clear();
  // memory still handed out stays with its objects
  if (m_out.empty()) m_blocks.clear();
}

void* Entity_object_pool::GetNew() {
  std::lock_guard lock(m_lock);
  if (m_deleted) return nullptr;
  if (m_free.empty()) {
    const std::size_t stride = (m_size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                               alignof(std::max_align_t);
    auto block = std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[stride * static_cast<std::size_t>(m_per_block)]);
    if (!block) return nullptr;
    for (std::int32_t i = 0; i < m_per_block; ++i) m_free.push_back(block.get() + stride * static_cast<std::size_t>(i));
    m_blocks.push_back(std::move(block));
  }
  void* memory = m_free.front();
  m_free.pop_front();
  m_out.insert(memory);
  ++m_handed_out;
  if (m_handed_out - m_returned > m_peak) m_peak = m_handed_out - m_returned;
  return memory;
}

bool Entity_object_pool::Free(void* memory) {
  if (!memory) return false;
  std::lock_guard lock(m_lock);
  if (m_out.erase(memory) == 0) {
    m_status = over_release;
    return false;
  }
  ++m_returned;
  if (!m_deleted) m_free.push_back(memory);
  return true;
}

void Entity_object_pool::GetMemoryInfo(SCacheMemoryInfo& info) const {
  std::lock_guard lock(m_lock);
  info.name = m_name;
  info.element_size = m_size;
  info.handed_out = m_handed_out;
  info.returned = m_returned;
  info.blocks = static_cast<std::int32_t>(m_blocks.size());
  info.per_block = m_per_block;
  info.peak = m_peak;
  info.bytes = m_blocks.size() * static_cast<std::size_t>(m_per_block) * m_size;
}

const char* Entity_object_pool::status() const {
  std::lock_guard lock(m_lock);
  return m_status;
}

std::int32_t Entity_object_pool::capacity() const {
  std::lock_guard lock(m_lock);
  return static_cast<std::int32_t>(m_blocks.size()) * m_per_block;
}

std::int32_t Entity_object_pool::in_use() const {
  std::lock_guard lock(m_lock);
  return m_handed_out - m_returned;
}

Entity_object_pool& remote_control_pool() {
  // never destroyed: objects may go back to it from static destructors
  static auto* pool = new Entity_object_pool("CEIFRemoteControl", sizeof(CEIFRemoteControl), 500);
  return *pool;
}

Entity_object_pool& column_mirror_pool() {
  static auto* pool = new Entity_object_pool("CEIFColumnRC", sizeof(CEIFColumnRC), 500);
  return *pool;
}

void* Entity_object_pool::allocate(std::size_t size) {
  if (size != m_size) return ::operator new(size);
  void* memory = GetNew();
  if (!memory) throw std::bad_alloc();
  return memory;
}

void Entity_object_pool::release(void* memory, std::size_t size) noexcept {
  if (size != m_size) {
    ::operator delete(memory);
    return;
  }
  (void)Free(memory);
}

void* CEIFRemoteControl::operator new(std::size_t size) { return remote_control_pool().allocate(size); }

void CEIFRemoteControl::operator delete(void* memory, std::size_t size) noexcept {
  remote_control_pool().release(memory, size);
}

void* CEIFColumnRC::operator new(std::size_t size) { return column_mirror_pool().allocate(size); }

void CEIFColumnRC::operator delete(void* memory, std::size_t size) noexcept { column_mirror_pool().release(memory, size); }
