/*
 * Keeps sensors in step with the store. An evaluation records the data it reads, m_index leads
 * from each such key to its sensors, and a store change invalidates and queues them. A later pass
 * evaluates the queued sensors again and calls the handlers of those that differ from what was
 * last reported. Clients whose data object was deleted or came back are told at the start of that
 * pass. m_mutex guards this shared state and is released while expressions, handlers and client
 * notifications run.
 */
#include "platform/kernel/binding/sensors.h"

#include "platform/kernel/binding/collection_sensor_manager.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/viz_os/thread_object.h"

Viz_sensor_controller viz_sensor_controller;

namespace {

using Recording_frames = std::vector<std::vector<Sensor_dependency>*>;

// The dependencies being recorded by the evaluations running on each thread,
// innermost last.
Per_thread_object<Recording_frames>& frames_of_threads() {
  static Per_thread_object<Recording_frames> frames;
  return frames;
}
// The frames being recorded on all threads. A read sees its own thread's
// frames counted here, so with none anywhere it needs no look at its own
// (reached through a locked call on some platforms).
std::atomic<int> g_recording_frames{0};

// The innermost frame of this thread, or null when it records nothing.
std::vector<Sensor_dependency>* recording_here() noexcept {
  // Relaxed order is enough: a thread with a frame open has raised the counter itself and sees at
  // least its own increment.
  if (g_recording_frames.load(std::memory_order_relaxed) == 0) return nullptr;
  const Recording_frames* frames = frames_of_threads().find();
  return frames && !frames->empty() ? frames->back() : nullptr;
}

// Records the reads of one evaluation for as long as it lives. Frames nest as a stack, so the
// reads of an evaluation started inside another go to the inner frame alone.
class Recording_frame {
public:
  explicit Recording_frame(std::vector<Sensor_dependency>& into) {
    frames_of_threads().get().push_back(&into);
    // Counted after the push: if push_back throws, no destructor runs to take the count back.
    g_recording_frames.fetch_add(1, std::memory_order_relaxed);
  }
  ~Recording_frame() {
    g_recording_frames.fetch_sub(1, std::memory_order_relaxed);
    frames_of_threads().get().pop_back();
  }
  Recording_frame(const Recording_frame&) = delete;
  Recording_frame& operator=(const Recording_frame&) = delete;
};

// Decides whether a sensor is reported as changed. The types must match first, so equal numbers
// held in different types count as a change.
bool same_value(const variant& a, const variant& b) {
  if (a.GetTypeWord() != b.GetTypeWord()) return false;
  if (a.IsFlagOn(variant::null_flag)) return true;  // both null of one type
  if (auto* s = a.GetString()) return b.GetString() && *s == *b.GetString();
  if (auto* n = a.GetNumber()) return b.GetNumber() && *n == *b.GetNumber();
  if (a.GetTypeCode() == variant::vt_item) return a.GetItem() == b.GetItem();
  if (a.GetTypeCode() == variant::vt_long_ref) return a.GetLongRef() == b.GetLongRef();
  if (a.IsEmpty()) return true;
  switch (a.GetTypeCode()) {
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
    case variant::vt_bool:
      return a.GetLongPayload() == b.GetLongPayload();
    case variant::vt_date: {
      // a date has no number form: its minutes are compared
      const vq_date* x = a.GetDate();
      const vq_date* y = b.GetDate();
      return x && y && x->GetData() == y->GetData();
    }
    default:
      break;
  }
  // Other types are compared by their text; a value whose conversion throws counts as different,
  // so its handler is called rather than missed.
  try {
    return a.to_string() == b.to_string();
  } catch (...) {
    return false;
  }
}

// The clients a data object comes through, from the client up to the one that
// holds it, in the order GetDocItem asks them.
std::vector<CFitClient*> data_path(CFitClient& client, const kernel::qItem* item) {
  std::vector<CFitClient*> path{&client};
  // The limit of 64 and the search for a repeated client both end the walk when servers are linked
  // in a ring.
  for (CFitClient* c = &client; path.size() < 64;) {
    CFitClient* next = nullptr;
    for (int n = 1; !next && c->GetServer(n); ++n)
      if (c->GetServer(n)->GetDocItem() == item) next = c->GetServer(n);
    if (!next && c->GetServer(0) && c->GetServer(0)->GetDocItem() == item) next = c->GetServer(0);
    if (!next || std::find(path.begin(), path.end(), next) != path.end()) break;
    path.push_back(next);
    c = next;
  }
  return path;
}

}  // namespace

void Sensor_read_scope::note(const Sensor_dependency& dependency) {
  if (std::vector<Sensor_dependency>* frame = recording_here()) frame->push_back(dependency);
}

bool Sensor_read_scope::active() noexcept { return recording_here(); }

// Detaching keeps the store from calling a listener and read observer that no longer exists.
Viz_sensor_controller::~Viz_sensor_controller() { attach(nullptr); }

void Viz_sensor_controller::attach(kernel::Store_server* server) {
  {
    // the collections read belong to the store left
    std::lock_guard lock(m_mutex);
    // Only a real change of server drops the watches; attaching the same one again keeps the
    // reader counts.
    if (server != m_server) {
      if (m_collections)
        for (const auto& [collection, readers] : m_collection_readers) m_collections->UnwatchCollection(*collection);
      m_collection_readers.clear();
    }
  }
  if (m_server) {
    m_server->remove_change_listener(this);
    if (kernel::qStore* store = m_server->store(); store && store->read_observer() == this)
      store->set_read_observer(nullptr);
  }
  m_server = server;
  if (m_server) {
    m_server->add_change_listener(this);
    if (kernel::qStore* store = m_server->store()) store->set_read_observer(this);
  }
}

// Creates the sensor on first use; the index must not be negative, which the callers check.
// Sensors are held by pointer, so their addresses survive the resize; the queue, the index and the
// batches rely on that.
iSensor& Viz_sensor_controller::sensor_of(CFitClient& client, std::int32_t index) {
  iSensors_container& c = client.sensors_container();
  auto i = static_cast<std::size_t>(index);
  std::lock_guard lock(m_mutex);
  if (c.m_sensors.size() <= i) c.m_sensors.resize(i + 1);
  if (!c.m_sensors[i]) c.m_sensors[i] = std::make_unique<iSensor>(client, index);
  return *c.m_sensors[i];
}

// Starts the sensor afresh. Without evaluate_now it is left invalid and unqueued, until get_value
// reads it or an invalidation queues it.
void Viz_sensor_controller::set_expression(CFitClient& client, std::int32_t index, std::string expression,
                                           bool evaluate_now) {
  if (index < 0) return;
  iSensor& s = sensor_of(client, index);
  {
    std::lock_guard lock(m_mutex);
    drop_dependencies(s);
    if (s.m_queued) {
      m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &s));
      s.m_queued = false;
    }
    s.m_expression = std::move(expression);
    s.m_compiled = 0;
    s.m_value = variant();
    s.m_reported = variant();
    // With no baseline, the first value of the new expression is taken as already reported and
    // does not count as a change.
    s.m_has_baseline = false;
    s.m_reported_failed = false;
    s.m_failed = false;
    s.m_valid = false;
    s.m_touched = false;
    s.m_error.clear();
    // An evaluation still running for the old expression finds another number at its end and
    // cannot mark the sensor valid, even if the new text is the same.
    ++s.m_sequence;
  }
  if (evaluate_now) evaluate(s);
}

void Viz_sensor_controller::set_inform_on_idle(CFitClient& client, std::int32_t index, bool on) {
  if (index < 0) return;
  iSensor& s = sensor_of(client, index);
  std::lock_guard lock(m_mutex);
  s.m_inform_on_idle = on;
}

// Evaluates on demand, but leaves the last reported value alone. If 5 was reported and the data
// now gives 7, this answers 7 and the next pass still reports the change from 5.
variant Viz_sensor_controller::get_value(CFitClient& client, std::int32_t index) {
  iSensor* s = client.sensors_container().get(index);
  if (!s) return variant();
  bool valid;
  {
    std::lock_guard lock(m_mutex);
    valid = s->m_valid;
  }
  if (!valid) evaluate(*s);
  std::lock_guard lock(m_mutex);
  return s->m_value;
}

void Viz_sensor_controller::invalidate(CFitClient& client, std::int32_t index) {
  iSensor* s = client.sensors_container().get(index);
  if (!s) return;
  std::lock_guard lock(m_mutex);
  invalidate_locked(*s);
}

void Viz_sensor_controller::invalidate_all(CFitClient& client) {
  iSensors_container& c = client.sensors_container();
  std::lock_guard lock(m_mutex);
  for (auto& s : c.m_sensors)
    if (s) invalidate_locked(*s);
}

// Works in three steps: copy the expression and counters under the lock, evaluate without it, then
// store the outcome under it again. The sequence number copied first shows at the end whether
// anything was invalidated in between.
void Viz_sensor_controller::evaluate(iSensor& sensor) {
  std::string expression;
  std::uint64_t sequence;
  std::uint64_t compiled;
  {
    std::lock_guard lock(m_mutex);
    expression = sensor.m_expression;
    sequence = sensor.m_sequence;
    compiled = sensor.m_compiled;
  }
  variant result;
  std::string error;
  bool ok = false;
  std::vector<Sensor_dependency> deps;
  kernel::qItem* data_item = nullptr;
  if (expression.empty()) {
    ok = true;
  } else if (!m_evaluator) {
    error = "no evaluator";
  } else {
    std::optional<Rw_lock_guard> hold;
    // Holds the store's data lock shared, so that the expression reads one consistent state. It is
    // released at the end of this block, before m_mutex is taken to store the outcome.
    if (m_server) hold.emplace(nullptr, &m_server->data_lock(), Rw_lock_guard::shared);
    Recording_frame frame(deps);
    Sensor_evaluation what;
    what.client = &sensor.client();
    what.expression = expression;
    // Asked with the frame open, so store reads made while finding the data object become
    // dependencies too.
    what.data_item = data_item = sensor.client().GetDocItem();
    what.compiled = &compiled;
    try {
      ok = m_evaluator->evaluate(what, result, error);
    } catch (const std::exception& e) {
      // A failed evaluation keeps the dependencies recorded so far, so a change to the data it
      // read makes it run again.
      ok = false;
      error = e.what();
    }
  }
  // A property read three times leaves one key, so a sensor stands at most once in each bucket.
  std::sort(deps.begin(), deps.end());
  deps.erase(std::unique(deps.begin(), deps.end()), deps.end());
  // whoever the object comes through is bound to it as well
  std::vector<CFitClient*> path;
  if (data_item) path = data_path(sensor.client(), data_item);

  std::lock_guard lock(m_mutex);
  if (sensor.m_expression != expression) return;  // replaced meanwhile
  if (!expression.empty()) note_data_object(sensor.client(), data_item);
  for (std::size_t i = 1; i < path.size(); ++i)
    if (&path[i]->sensor_controller() == this) note_data_object(*path[i], data_item);
  // Whatever the evaluator left in its copy is handed to it again at the next evaluation, until
  // set_expression resets it to 0.
  sensor.m_compiled = compiled;
  drop_dependencies(sensor);
  sensor.m_deps.reserve(deps.size());
  for (const Sensor_dependency& d : deps) {
    // Sensor and bucket point at each other by position, which lets drop_dependencies remove an
    // entry without searching. m_deps keeps the bucket's address, so buckets must not move when
    // m_index grows.
    Dependency_bucket& b = m_index.try_emplace(d).first->second;
    b.key = d;
    sensor.m_deps.emplace_back(&b, static_cast<std::uint32_t>(b.sensors.size()));
    b.sensors.emplace_back(&sensor, static_cast<std::uint32_t>(sensor.m_deps.size() - 1));
    count_collection_reading(d, true);
  }
  sensor.m_value = ok ? std::move(result) : variant();
  sensor.m_failed = !ok;
  sensor.m_error = ok ? std::string() : std::move(error);
  ++sensor.m_evaluations;
  // Changed while it was evaluated: stays invalid and queued.
  sensor.m_valid = sensor.m_sequence == sequence;
  if (!sensor.m_has_baseline) {
    sensor.m_reported = sensor.m_value;
    sensor.m_reported_failed = sensor.m_failed;
    sensor.m_has_baseline = true;
  }
}

// Takes the sensor out of each bucket by moving the last entry into its place. Dropping A from {A,
// B, C} gives {C, B}, and C's own record is corrected to position 0. The caller holds the lock.
void Viz_sensor_controller::drop_dependencies(iSensor& sensor) {
  for (auto [bucket, pos] : sensor.m_deps) {
    count_collection_reading(bucket->key, false);
    auto& list = bucket->sensors;
    auto last = list.back();
    list[pos] = last;
    last.first->m_deps[last.second].second = pos;
    list.pop_back();
    if (list.empty()) {
      // The key is copied because erasing the bucket destroys the one stored in it.
      const Sensor_dependency key = bucket->key;
      m_index.erase(key);
    }
  }
  sensor.m_deps.clear();
}

// Called with the lock held. The new sequence number makes a running evaluation's result stale,
// and m_queued keeps a sensor from entering the queue twice.
void Viz_sensor_controller::invalidate_locked(iSensor& sensor) {
  ++sensor.m_sequence;
  sensor.m_valid = false;
  sensor.m_touched = true;
  if (!sensor.m_queued && !sensor.m_expression.empty()) {
    sensor.m_queued = true;
    m_queue.push_back(&sensor);
    // Only the first entry of an empty queue wakes the owner; later ones are taken by the same
    // pass. The function runs under the lock.
    if (m_queue.size() == 1 && m_wake) m_wake();
  }
}

void Viz_sensor_controller::set_wake(std::function<void()> wake) {
  std::lock_guard lock(m_mutex);
  m_wake = std::move(wake);
}

void Viz_sensor_controller::invalidate_key(const Sensor_dependency& key) {
  auto it = m_index.find(key);
  if (it == m_index.end()) return;
  // Invalidating only marks and queues sensors; it leaves the buckets alone, so this loop may walk
  // one.
  for (auto& [sensor, pos] : it->second.sensors) invalidate_locked(*sensor);
}

void Viz_sensor_controller::invalidate_item(const kernel::qItem& item, bool with_name) {
  for (std::size_t p = 0; p < item.property_count(); ++p)
    invalidate_key({Sensor_dependency::property, item.GetId(), static_cast<std::uint32_t>(p)});
  if (with_name) invalidate_key({Sensor_dependency::name, item.GetId(), 0});
}

// Called with the lock held.
void Viz_sensor_controller::note_data_object(CFitClient& client, kernel::qItem* item) {
  auto it = m_bindings.find(&client);
  if (item) {
    if (it == m_bindings.end()) it = m_bindings.try_emplace(&client).first;
    Data_binding& b = it->second;
    if (b.item.get() != item) {
      // Must come before the assignment, as it needs the old item and the old place.
      unbind_data_object(b);
      b = Data_binding{kernel::qItem_ptr(item), false, false};
      bind_data_object(&client, b);
    }
    return;
  }
  // Without a data object: a deleted one is kept, to be told when it comes back.
  if (it != m_bindings.end() && !it->second.lost) {
    unbind_data_object(it->second);
    m_bindings.erase(it);
  }
}

// m_bound_clients leads from an object back to its clients; the stored place lets
// unbind_data_object remove one without a search.
void Viz_sensor_controller::bind_data_object(const CFitClient* client, Data_binding& binding) {
  auto& clients = m_bound_clients[binding.item.get()];
  binding.place = clients.size();
  clients.push_back(client);
}

void Viz_sensor_controller::unbind_data_object(Data_binding& binding) {
  if (!binding.item) return;
  auto found = m_bound_clients.find(binding.item.get());
  auto& clients = found->second;
  // The last client fills the gap and its place is corrected through m_bindings. The last may be
  // the client being unbound, so callers erase its binding only after this call.
  const CFitClient* moved = clients.back();
  clients[binding.place] = moved;
  m_bindings.find(moved)->second.place = binding.place;
  clients.pop_back();
  if (clients.empty()) m_bound_clients.erase(found);
}

// Called with the lock held.
void Viz_sensor_controller::notice_data_object(const kernel::qItem& item, bool back) {
  auto found = m_bound_clients.find(&item);
  if (found == m_bound_clients.end()) return;
  // Taken before any notice is added: if sensors or notices were waiting already, the wake call
  // has been made.
  const bool idle = m_queue.empty() && m_data_notices.empty();
  for (const CFitClient* client : found->second) {
    Data_binding& b = m_bindings.find(client)->second;
    // Skips a client whose state already matches: a deletion concerns only bindings not yet lost,
    // a return only lost ones.
    if (b.lost != back) continue;
    b.lost = !back;
    if (m_noticed.insert(client).second) m_data_notices.push_back(const_cast<CFitClient*>(client));
  }
  if (idle && m_queue.empty() && !m_data_notices.empty() && m_wake) m_wake();
}

// Each client is told what is true when it is told: an object deleted and
// restored in between tells nothing.
template <class Client_match>
void Viz_sensor_controller::tell_data_object_changes(Client_match client_match) {
  // Takes one notice at a time, because the calls below run without the lock and may change the
  // list.
  for (;;) {
    CFitClient* client = nullptr;
    kernel::qItem* bound = nullptr;
    {
      std::lock_guard lock(m_mutex);
      auto it = std::find_if(m_data_notices.begin(), m_data_notices.end(),
                             [&](const CFitClient* c) { return client_match(*c); });
      if (it == m_data_notices.end()) return;
      client = *it;
      m_data_notices.erase(it);
      m_noticed.erase(client);
      auto b = m_bindings.find(client);
      if (b == m_bindings.end()) continue;
      bound = b->second.item.get();
    }
    // Asked without the lock, so the binding is looked up again afterwards and the notice dropped
    // if the client is bound to something else by then.
    const bool present = client->GetDocItem() == bound;
    bool tell_lost = false, tell_back = false;
    {
      std::lock_guard lock(m_mutex);
      auto b = m_bindings.find(client);
      if (b == m_bindings.end() || b->second.item.get() != bound) continue;
      Data_binding& d = b->second;
      if (!present && d.lost && !d.told_lost) tell_lost = d.told_lost = true;
      else if (present && d.told_lost) {
        // A return is told only to a client that was told of the loss.
        d.told_lost = false;
        tell_back = true;
      }
    }
    // every sensor of the client reads its data again
    if (tell_lost || tell_back) invalidate_all(*client);
    if (tell_lost) client->OnSensorInvalid(0);
    if (tell_back) client->OnSensorValid(0);
  }
}

// The sensors of the clients `match` accepts, after those clients heard of their data objects.
template <class Client_match>
std::size_t Viz_sensor_controller::process(Client_match match) {
  // Runs first, so that sensors invalidated by these notices are handled in this same pass.
  tell_data_object_changes(match);
  std::vector<iSensor*> batch;
  {
    std::lock_guard lock(m_mutex);
    // Only matching sensors leave the queue; the rest keep their order. One invalidated again by a
    // handler is queued for a later pass, so a pass cannot feed itself forever.
    for (auto it = m_queue.begin(); it != m_queue.end();) {
      if (match((*it)->client())) {
        (*it)->m_queued = false;
        batch.push_back(*it);
        it = m_queue.erase(it);
      } else {
        ++it;
      }
    }
    // Registered so that release_locked can null the entries of a client that goes away during the
    // pass. Handlers may start passes of their own, so several batches can be listed.
    m_batches.push_back(&batch);
  }
  // Removes the batch even when a handler throws; otherwise m_batches would keep a pointer to a
  // dead local vector.
  struct Batch_end {
    Viz_sensor_controller* self;
    std::vector<iSensor*>* batch;
    ~Batch_end() {
      std::lock_guard lock(self->m_mutex);
      self->m_batches.erase(std::find(self->m_batches.begin(), self->m_batches.end(), batch));
    }
  } end{this, &batch};

  std::size_t calls = 0;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    iSensor* s;
    bool valid;
    {
      std::lock_guard lock(m_mutex);
      s = batch[i];
      if (!s) continue;
      valid = s->m_valid;
    }
    if (!valid) evaluate(*s);
    std::uint32_t mask = 0;
    Sensor_handler handler = nullptr;
    CFitClient* client;
    std::int32_t index, id = 0;
    {
      std::lock_guard lock(m_mutex);
      if (!(s = batch[i])) continue;  // its client went away during the evaluation
      if (s->m_has_baseline) {
        // A sensor that starts failing reports only invalid. One that recovers with 7 reports
        // valid, and value as well if 7 differs from the empty value stored on failure.
        if (s->m_failed != s->m_reported_failed) mask |= s->m_failed ? sensor_change::invalid : sensor_change::valid;
        if (!s->m_failed && !same_value(s->m_value, s->m_reported)) mask |= sensor_change::value;
        // Informs of a re-evaluation that changed nothing, for sensors that asked for it.
        if (mask == 0 && s->m_touched && s->m_inform_on_idle) mask |= sensor_change::touched;
      }
      s->m_touched = false;
      // Stored before the handler runs, so changes the handler causes are measured against the
      // value it is being told of.
      s->m_reported = s->m_value;
      s->m_reported_failed = s->m_failed;
      s->m_has_baseline = true;
      client = &s->client();
      index = s->index();
      if (const iSensor_class* c = client->GetSensorClass())
        if (const Sensor_entry* e = c->entry(index)) {
          handler = e->handler;
          id = e->id;
        }
    }
    if (mask && handler) {
      // Called without the lock, since a handler may read sensors or set expressions, which take
      // it.
      handler(*client, index, id, mask, 0);
      ++calls;
    }
  }
  return calls;
}

std::size_t Viz_sensor_controller::on_idle() {
  return process([](const CFitClient&) { return true; });
}

// Other clients' sensors and notices stay queued for their own pass.
std::size_t Viz_sensor_controller::process_client(const CFitClient& client) {
  return process([&client](const CFitClient& c) { return &c == &client; });
}

// A null group matches the clients that have no group set.
std::size_t Viz_sensor_controller::process_group(const void* group) {
  return process([group](const CFitClient& c) { return c.SensorGetGroup() == group; });
}

std::size_t Viz_sensor_controller::queued_count() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

std::size_t Viz_sensor_controller::data_object_notice_count() const {
  std::lock_guard lock(m_mutex);
  return m_data_notices.size();
}

std::size_t Viz_sensor_controller::dependency_key_count() const {
  std::lock_guard lock(m_mutex);
  return m_index.size();
}

std::size_t Viz_sensor_controller::dependents_of(const Sensor_dependency& dependency) const {
  std::lock_guard lock(m_mutex);
  auto it = m_index.find(dependency);
  return it == m_index.end() ? 0 : it->second.sensors.size();
}

// Removes every pointer to the client and its sensors from the bindings, notices, index, queue and
// running batches. The sensor objects themselves stay in the client's container.
void Viz_sensor_controller::release_locked(CFitClient& client) {
  if (auto b = m_bindings.find(&client); b != m_bindings.end()) {
    unbind_data_object(b->second);
    m_bindings.erase(b);
  }
  if (m_noticed.erase(&client))
    m_data_notices.erase(std::remove(m_data_notices.begin(), m_data_notices.end(), &client), m_data_notices.end());
  for (auto& s : client.sensors_container().m_sensors) {
    if (!s) continue;
    drop_dependencies(*s);
    if (s->m_queued) {
      m_queue.erase(std::find(m_queue.begin(), m_queue.end(), s.get()));
      s->m_queued = false;
    }
    // Entries are nulled rather than erased, because process walks the batch by position.
    for (auto* batch : m_batches)
      for (auto& entry : *batch)
        if (entry == s.get()) entry = nullptr;
  }
}

void Viz_sensor_controller::forget_client(CFitClient& client) {
  std::lock_guard lock(m_mutex);
  release_locked(client);
}

// Detaches the client but keeps its expressions; each sensor stays invalid and unqueued until it
// is read or invalidated again.
void Viz_sensor_controller::run_forget_me_for_every_sensor(CFitClient& client) {
  std::lock_guard lock(m_mutex);
  release_locked(client);
  for (auto& s : client.sensors_container().m_sensors) {
    if (!s) continue;
    // an evaluation running now does not make it valid again; what changed
    // while away is not reported: the next value is the baseline
    ++s->m_sequence;
    s->m_valid = false;
    s->m_touched = false;
    s->m_has_baseline = false;
  }
}

// --- the store's change path and reads ---

void Viz_sensor_controller::on_item_created(kernel::qItem& item) {
  std::lock_guard lock(m_mutex);
  // A new item can make a name resolve that was not found before, so whatever depends on the name
  // table is evaluated again.
  invalidate_key({Sensor_dependency::name_table, {}, 0});
  // A type's instances have no item id of their own: the key holds 0 and the type's number in its
  // place.
  invalidate_key({Sensor_dependency::type_instances, {0, static_cast<std::uint32_t>(item.GetType().GetId())}, 0});
  invalidate_item(item, true);
  notice_data_object(item, true);
}

void Viz_sensor_controller::on_item_deleted(kernel::qItem& item) {
  std::lock_guard lock(m_mutex);
  // the item's collections go with it: no longer watched
  for (std::size_t k = 0; k < item.GetType().property_count(); ++k)
    if (kernel::qCollection* collection = item.get_collection(k); collection && m_collection_readers.erase(collection))
      if (m_collections) m_collections->UnwatchCollection(*collection);
  invalidate_key({Sensor_dependency::type_instances, {0, static_cast<std::uint32_t>(item.GetType().GetId())}, 0});
  invalidate_item(item, true);
  notice_data_object(item, false);
}

// Reaches both the sensors that read this item's name and those that depend on the name table.
void Viz_sensor_controller::on_item_renamed(kernel::qItem& item, const std::string&) {
  std::lock_guard lock(m_mutex);
  invalidate_key({Sensor_dependency::name_table, {}, 0});
  invalidate_key({Sensor_dependency::name, item.GetId(), 0});
}

void Viz_sensor_controller::on_property_changed(kernel::qItem& item, std::size_t property,
                                                const kernel::Property_value&, const kernel::Property_value&) {
  std::lock_guard lock(m_mutex);
  invalidate_key({Sensor_dependency::property, item.GetId(), static_cast<std::uint32_t>(property)});
}

void Viz_sensor_controller::on_collection_changed(kernel::qCollection& collection,
                                                 const kernel::Collection_change& change) {
  CCollectionSensorManager* manager = nullptr;
  {
    std::lock_guard lock(m_mutex);
    // A collection owned by an item counts as that item's property; one without an owner may stand
    // for the instances of a type.
    if (kernel::qItem* owner = collection.owner())
      invalidate_key(
          {Sensor_dependency::property, owner->GetId(), static_cast<std::uint32_t>(collection.property_index())});
    else if (const kernel::qType* type = collection.instances_of())
      invalidate_key({Sensor_dependency::type_instances, {0, static_cast<std::uint32_t>(type->GetId())}, 0});
    if (m_collections && m_collections->IsWatched(&collection)) manager = m_collections;
  }
  // Told after the lock is released, so the manager may call back into methods that take it, such
  // as inform_sensors.
  if (manager) manager->OnElementsAmountChanges(collection, change);
}

// The watches follow m_collection_readers: the old manager gives up every collection being read
// and the new one takes them over. Null just ends the watching.
void Viz_sensor_controller::set_collection_sensor_manager(CCollectionSensorManager* manager) {
  std::lock_guard lock(m_mutex);
  if (m_collections == manager) return;
  if (m_collections)
    for (const auto& [collection, readers] : m_collection_readers)
      m_collections->UnwatchCollection(*collection);
  m_collections = manager;
  if (m_collections)
    for (const auto& [collection, readers] : m_collection_readers)
      m_collections->WatchCollection(*collection);
}

// Counts the sensors that read each collection property; other dependencies are ignored. With two
// readers the first starts the watch, the second only counts, and the watch ends when both are
// dropped.
void Viz_sensor_controller::count_collection_reading(const Sensor_dependency& dependency, bool added) {
  if (dependency.kind != Sensor_dependency::property || !m_server || !m_server->store()) return;
  kernel::qItem* owner = m_server->store()->find_item(dependency.item);
  kernel::qCollection* collection = owner ? owner->get_collection(dependency.property_index) : nullptr;
  if (!collection) return;
  if (added) {
    if (++m_collection_readers[collection] == 1 && m_collections) m_collections->WatchCollection(*collection);
    return;
  }
  const auto it = m_collection_readers.find(collection);
  // The count may be gone already, after attach or on_item_deleted cleared it; the late drop then
  // changes nothing.
  if (it == m_collection_readers.end()) return;
  if (--it->second == 0) {
    m_collection_readers.erase(it);
    if (m_collections) m_collections->UnwatchCollection(*collection);
  }
}

// Queues the property's readers without any change in the store, for a caller that knows its value
// is out of date.
void Viz_sensor_controller::inform_sensors(const kernel::qItem& owner, std::size_t property) {
  std::lock_guard lock(m_mutex);
  invalidate_key({Sensor_dependency::property, owner.GetId(), static_cast<std::uint32_t>(property)});
}

void Viz_sensor_controller::type_property_changed(const kernel::qType& type, std::size_t property) {
  CCollectionSensorManager* manager = nullptr;
  {
    std::lock_guard lock(m_mutex);
    manager = m_collections;
  }
  // Invalidates nothing itself; the lock is held only to read the pointer, and without a manager
  // the call has no effect.
  if (manager) manager->OnTypePropertyChanged(type, property);
}

// Runs on property reads and touches only the reading thread's own frame, so it needs no m_mutex.
void Viz_sensor_controller::on_property_read(const kernel::qItem& item, std::size_t property) {
  if (std::vector<Sensor_dependency>* frame = recording_here())
    frame->push_back({Sensor_dependency::property, item.GetId(), static_cast<std::uint32_t>(property)});
}
