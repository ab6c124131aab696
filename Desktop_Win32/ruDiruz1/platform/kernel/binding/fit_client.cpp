/*
 * Ties clients into a graph in which a client names one main link and a list of data servers, and
 * the server lists it as a dependent. Requests for data look at the data servers first and then go
 * up the main link, while invalidation and change notices run down through the dependents.
 * Expressions and statements go to the evaluator together with the data item found on that way up.
 * When a relation ends, the client's own fields must be cleared before remove_dependent() is
 * called, because that method reads them to decide.
 */
#include "platform/kernel/binding/fit_client.h"

#include <algorithm>
#include <utility>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/collection_sensor_manager.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/store_server.h"

namespace {
// The focus activator asks a server for its item this way.
kernel::qItem* item_of_server(CFitServer* server) {
  Fit_long_data answer;
  return server->GetLongData(fit_code::item_property, answer) ? answer.item : nullptr;
}
// The variable exists only so that its initialiser runs: it installs the query at static
// initialisation, and the comma turns the call into the value true.
[[maybe_unused]] const bool g_item_query_installed = (kernel::set_server_item_query(&item_of_server), true);
}  // namespace

// The shared controller is the starting value and also replaces a null in SetSensorController(),
// so the methods here use m_controller mostly without a test.
CFitClient::CFitClient() : m_controller(&viz_sensor_controller), m_sensors(std::make_unique<iSensors_container>()) {}

CFitClient::~CFitClient() {
  m_controller->forget_client(*this);
  // Named in no role any more, so that every server lets go of this client.
  CFitClient* link = std::exchange(m_link, nullptr);
  const std::vector<CFitServer*> servers = std::exchange(m_data_servers, {});
  m_data_kinds.clear();
  if (link) link->remove_dependent(this);
  for (auto* s : servers) static_cast<CFitClient*>(s)->remove_dependent(this);
  // Dependents only have their pointers to this client cleared; they are neither invalidated nor
  // told of a changed server.
  for (auto* c : std::vector<CFitClient*>(m_dependents)) c->forget_server(this);
}

void CFitClient::add_dependent(CFitClient* client) {
  // A client is listed once however many roles it names this one in, which is why
  // remove_dependent() checks the other roles first.
  if (std::find(m_dependents.begin(), m_dependents.end(), client) == m_dependents.end()) m_dependents.push_back(client);
}

void CFitClient::remove_dependent(CFitClient* client) {
  // Still a dependent while it names this one in another role.
  if (client->m_link == this ||
      std::find(client->m_data_servers.begin(), client->m_data_servers.end(), this) != client->m_data_servers.end())
    return;
  m_dependents.erase(std::remove(m_dependents.begin(), m_dependents.end(), client), m_dependents.end());
}

void CFitClient::forget_server(CFitClient* server) noexcept {
  if (m_link == server) m_link = nullptr;
  // Goes backwards so that an erase does not shift entries still to be visited. Servers and kinds
  // are parallel lists and must lose the same index.
  for (std::size_t i = m_data_servers.size(); i-- > 0;)
    if (static_cast<CFitClient*>(m_data_servers[i]) == server) {
      m_data_servers.erase(m_data_servers.begin() + static_cast<std::ptrdiff_t>(i));
      m_data_kinds.erase(m_data_kinds.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::size_t CFitClient::TimersKick(std::uint32_t what) {
  // Without the kick_sensors bit nothing is processed and the count is 0.
  return (what & kick_sensors) && m_controller ? m_controller->process_client(*this) : 0;
}

void CFitClient::SetSensorController(Viz_sensor_controller* controller) {
  Viz_sensor_controller* next = controller ? controller : &viz_sensor_controller;
  if (next == m_controller) return;
  // The old controller has to forget the client while the old sensors still exist. The new
  // container starts empty, so expressions must be set again after a switch; setting the same
  // controller keeps them.
  m_controller->forget_client(*this);
  m_sensors = std::make_unique<iSensors_container>();
  m_sensors_used = false;
  m_controller = next;
}

iSensor_evaluator* CFitClient::SensorGetEvaluator() const noexcept {
  // An evaluator set on the client itself goes before the controller's.
  return m_evaluator ? m_evaluator : m_controller->evaluator();
}

bool CFitClient::SensorSetExpression(std::int32_t id, std::string expression, bool evaluate_now, bool inform_on_idle) {
  return SensorSetExpression_Idx(SensorIdToIdx(id), std::move(expression), evaluate_now, inform_on_idle);
}

bool CFitClient::SensorSetExpression_Idx(std::int32_t index, std::string expression, bool evaluate_now,
                                         bool inform_on_idle) {
  // Without a sensor class, or with an index the class has no entry for, nothing is stored.
  if (!m_class || !m_class->entry(index)) return false;
  m_sensors_used = true;
  // The idle setting goes first, so it already holds if the expression is evaluated at once.
  m_controller->set_inform_on_idle(*this, index, inform_on_idle);
  m_controller->set_expression(*this, index, std::move(expression), evaluate_now);
  return true;
}

std::string CFitClient::SensorGetExpression(std::int32_t id) const {
  const iSensor* s = m_sensors->get(SensorIdToIdx(id));
  // A missing sensor reads as an empty string, just like one whose expression is empty.
  return s ? s->expression() : std::string();
}

variant CFitClient::SensorGetValue(std::int32_t id) { return sensor_get_value(SensorIdToIdx(id)); }

variant CFitClient::sensor_get_value(std::int32_t index) { return m_controller->get_value(*this, index); }

bool CFitClient::SensorIsValid_Idx(std::int32_t index) const {
  const iSensor* s = m_sensors->get(index);
  return s && s->is_valid();
}

void CFitClient::SensorInvalidate_Idx(std::int32_t index) { m_controller->invalidate(*this, index); }

void CFitClient::SensorSetOnIdleInform(std::int32_t index, bool on) {
  if (m_class && m_class->entry(index)) m_controller->set_inform_on_idle(*this, index, on);
}

CFitClient* CFitClient::link(CFitClient* server, int channel, int kind) {
  // Kinds within the multi-server range go to the data server list; the rest replace the single
  // main link.
  if (takes_kind(kind)) return link_data_kind(server, kind);
  CFitClient* previous = m_link;
  // A refused link returns the current server, as a successful one returns the former, so the
  // result alone does not show whether the link was made. With A linked to B and B to this client,
  // linking this client to A walks A, B, this and is refused.
  if (server == this) return previous;
  // A link that would lead back to this client is refused.
  for (CFitClient* s = server; s; s = s->m_link)
    if (s == this) return previous;
  if (m_link) {
    CFitClient* old = m_link;
    // Cleared first, since remove_dependent() keeps a client that still names the server as its
    // link.
    m_link = nullptr;
    old->remove_dependent(this);
  }
  // Detaching still stores the kind and the channel but leaves no server.
  m_link = kind == fit_code::link_detached ? nullptr : server;
  m_link_kind = kind;
  m_link_channel = channel;
  if (m_link) m_link->add_dependent(this);
  m_controller->invalidate_all(*this);
  invalidate_followers();
  // Linking to the same server with another channel or kind invalidates sensors but sends no
  // notice.
  if (m_link != previous) tell_data_server_changed();
  return previous;
}

// Puts one server under a kind, replacing the one there; a null server just removes it. Unlike
// link(), it refuses only this client itself and not longer loops, so lookups through data servers
// need their own guard.
CFitClient* CFitClient::link_data_kind(CFitClient* server, int kind) {
  auto at = std::find(m_data_kinds.begin(), m_data_kinds.end(), kind);
  const auto index = static_cast<std::size_t>(at - m_data_kinds.begin());
  CFitClient* previous = at != m_data_kinds.end() ? m_data_servers[index] : nullptr;
  auto* next = dynamic_cast<CFitServer*>(server);
  // Itself, a client that is no CFitServer and the server already in place are turned away before
  // anything changes.
  if (server == this || (server && !next) || previous == server) return previous;
  if (previous) {
    m_data_servers.erase(m_data_servers.begin() + static_cast<std::ptrdiff_t>(index));
    m_data_kinds.erase(at);
    previous->remove_dependent(this);
  }
  if (next) {
    // In the order of their kinds.
    const auto place = std::upper_bound(m_data_kinds.begin(), m_data_kinds.end(), kind);
    // The offset is taken before the insert, which may invalidate the iterator. With kinds 2 and
    // 5, a new kind 3 lands at offset 1 in both lists.
    const auto offset = place - m_data_kinds.begin();
    m_data_kinds.insert(place, kind);
    m_data_servers.insert(m_data_servers.begin() + offset, next);
    server->add_dependent(this);
  }
  m_controller->invalidate_all(*this);
  invalidate_followers();
  return previous;
}

void CFitClient::SetMultiDataServers(int first_kind, int last_kind) {
  m_multi_first = first_kind;
  m_multi_last = last_kind;
  // A main link whose kind now falls in the range moves over to the data server list. The link is
  // cleared before the server is told, so that the old role no longer counts.
  if (m_link && takes_kind(m_link_kind)) {
    CFitClient* server = m_link;
    const int kind = m_link_kind;
    m_link = nullptr;
    m_link_kind = 0;
    server->remove_dependent(this);
    link_data_kind(server, kind);
  }
}

CFitClient* CFitClient::GetServerOfKind(int kind) const noexcept {
  for (std::size_t i = 0; i < m_data_kinds.size(); ++i)
    if (m_data_kinds[i] == kind) return m_data_servers[i];
  return nullptr;
}

void CFitClient::SetDataServerOfKind(int kind) {
  CFitClient* server = GetServerOfKind(kind);
  // Nothing to do when the list already holds just this server, or is empty and no server has the
  // kind.
  if (m_data_servers.size() == (server ? 1u : 0u)) return;
  std::vector<CFitServer*> old = std::move(m_data_servers);
  m_data_servers.clear();
  m_data_kinds.clear();
  // Keeps only the server of that kind; if none has it, the whole list ends up empty.
  if (server) {
    m_data_servers.push_back(static_cast<CFitServer*>(server));
    m_data_kinds.push_back(kind);
  }
  for (auto* s : old)
    if (static_cast<CFitClient*>(s) != server) static_cast<CFitClient*>(s)->remove_dependent(this);
  m_controller->invalidate_all(*this);
}

void CFitClient::SetDataServer(CFitServer* server) {
  SetMultiDataServers(server ? std::vector<CFitServer*>{server} : std::vector<CFitServer*>{});
}

void CFitClient::SetMultiDataServers(std::vector<CFitServer*> servers) {
  std::vector<CFitServer*> old = std::move(m_data_servers);
  m_data_servers.clear();
  m_data_kinds.clear();
  // The list is already empty here, so an old server keeps this client only if it is also the main
  // link. One that is in the new list too is added again below.
  for (auto* s : old) static_cast<CFitClient*>(s)->remove_dependent(this);
  for (auto* s : servers)
    if (s && static_cast<CFitClient*>(s) != this) {
      m_data_servers.push_back(s);
      m_data_kinds.push_back(no_kind);
      static_cast<CFitClient*>(s)->add_dependent(this);
    }
  m_controller->invalidate_all(*this);
}

CFitClient* CFitClient::GetServer(int n) const noexcept {
  if (n == 0) return m_link;
  // Data servers count from 1: with two of them, 2 gives the second and 3 gives null.
  if (n < 0 || static_cast<std::size_t>(n) > m_data_servers.size()) return nullptr;
  return m_data_servers[static_cast<std::size_t>(n - 1)];
}

void CFitClient::SetDataItem(kernel::qItem* item) {
  m_sensors->set_current_data_object(item);
  // Clients below may take their item from this one, so their sensors are invalidated too.
  m_controller->invalidate_all(*this);
  invalidate_followers();
}

void CFitClient::invalidate_followers() {
  // Starting with this client in the seen list ends the walk when dependents form a loop. It also
  // means the client itself is not invalidated here; callers do that.
  std::vector<CFitClient*> seen{this};
  std::vector<CFitClient*> next(m_dependents);
  while (!next.empty()) {
    CFitClient* c = next.back();
    next.pop_back();
    if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    c->m_controller->invalidate_all(*c);
    next.insert(next.end(), c->m_dependents.begin(), c->m_dependents.end());
  }
}

void CFitClient::tell_data_server_changed() {
  std::vector<CFitClient*> told{this};
  // Walks by index because the list grows during the loop, which would invalidate iterators.
  for (std::size_t i = 0; i < told.size(); ++i)
    for (CFitClient* c : told[i]->m_dependents)
      if (std::find(told.begin(), told.end(), c) == told.end()) told.push_back(c);
  // a client may link elsewhere while it is told: each is told once, in the order found
  for (CFitClient* c : told) c->on_data_server_changed();
}

kernel::qItem* CFitClient::GetDocItem() const {
  // A deleted item is passed over as if none were set, and the search goes on to the servers.
  if (kernel::qItem* own = m_sensors->current_data_object(); own && !own->is_deleted()) return own;
  // Data servers may lead back here (a document linked to the application that
  // takes it as its data server): a client asked again answers nothing.
  if (m_finding_item) return nullptr;
  m_finding_item = true;
  kernel::qItem* found = nullptr;
  // The first data server with an item wins, in list order; the main link is asked last.
  for (auto* s : m_data_servers)
    if ((found = s->GetDocItem()) != nullptr) break;
  if (!found && m_link) found = m_link->GetDocItem();
  m_finding_item = false;
  return found;
}

int CFitClient::get_data_server(CFitClient*& server) {
  server = nullptr;
  if (kernel::qItem* own = m_sensors->current_data_object(); own && !own->is_deleted()) {
    server = this;
    return 1;
  }
  if (m_finding_item) return 0;
  m_finding_item = true;
  int answer = 0;
  for (auto* s : m_data_servers)
    if ((answer = s->get_data_server(server)) != 0) break;
  if (!answer && m_link) answer = m_link->get_data_server(server);
  // Must be cleared before the GetDocItem() call below, which shares the flag and would otherwise
  // not search the servers.
  m_finding_item = false;
  // a server that answers its own data object (a document item)
  if (!answer && GetDocItem()) {
    server = this;
    answer = 1;
  }
  return answer;
}

bool CFitClient::GetLongData(std::int32_t id, Fit_long_data& out) {
  if (id == fit_code::item_property) {
    out.item = GetDocItem();
    return out.item != nullptr;
  }
  // Data servers are asked directly, whereas the main link also passes the question on to its own
  // servers. That climb ends because link() refuses loops.
  for (auto* s : m_data_servers)
    if (s->OnLongData(id, out)) return true;
  return m_link && (m_link->OnLongData(id, out) || m_link->GetLongData(id, out));
}

bool CFitClient::CallServer(Fit_call& call) {
  // Set by the first client only, so the caller stays the same while the call climbs.
  if (!call.caller) call.caller = this;
  for (auto* s : m_data_servers)
    if (s->OnServerCall(call)) return true;
  return m_link && (m_link->OnServerCall(call) || m_link->CallServer(call));
}

bool CFitClient::Get(std::uint32_t what, variant& out) {
  // The low bits carry the sensor index and the others the request, so they are split before
  // comparing.
  if ((what & ~fit_code::sensor_index_mask) == fit_code::get_sensor_value) {
    const auto index = static_cast<std::int32_t>(what & fit_code::sensor_index_mask);
    if (!m_sensors->get(index)) return false;
    out = sensor_get_value(index);
    return true;
  }
  return false;
}

bool CFitClient::Set(std::uint32_t what, const variant& value) { return false; }

bool CFitClient::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  if (command == fit_code::run_refresh_sensors) {
    m_controller->process_client(*this);
    return true;
  }
  return false;
}

bool CFitClient::Evaluate(variant& result, std::string_view expression, std::uint32_t flags) {
  iSensor_evaluator* evaluator = SensorGetEvaluator();
  if (!evaluator) {
    m_error = "no evaluator";
    return false;
  }
  Sensor_evaluation what;
  what.client = this;
  what.expression = expression;
  what.data_item = GetDocItem();
  m_error.clear();
  // An exception from the evaluator becomes an error text, so callers have only the return value
  // to check.
  try {
    return evaluator->evaluate(what, result, m_error);
  } catch (const std::exception& e) {
    m_error = e.what();
    return false;
  }
}

counted_ptr<CFitServer> CFitClient::EvaluateServer(std::string_view expression) {
  CCollectionSensorManager* ports = m_controller->collection_sensor_manager();
  // An expression of nothing but spaces and tabs gives no server and is not evaluated.
  if (!ports || expression.find_first_not_of(" \t") == std::string_view::npos) return {};
  variant value;
  // A value that is an item settles the matter: if that item is deleted, the answer is empty and
  // no collection is tried. Otherwise the expression is evaluated a second time below, so any
  // effect it has happens twice.
  if (Evaluate(value, expression) && value.GetTypeCode() == variant::vt_item) {
    auto* item = dynamic_cast<kernel::qItem*>(value.GetItem());
    return item && !item->is_deleted() ? ports->CreateItemPort(*item) : counted_ptr<CFitServer>();
  }
  // a collection has no value of its own: its owner and member name it
  iSensor_evaluator* evaluator = SensorGetEvaluator();
  if (!evaluator) return {};
  Sensor_evaluation what;
  what.client = this;
  what.expression = expression;
  what.data_item = GetDocItem();
  kernel::qItem* owner = nullptr;
  std::string member;
  std::string error;
  if (!evaluator->evaluate_collection_property(what, owner, member, error) || owner->is_deleted()) return {};
  kernel::qCollection* collection = owner->get_collection(member);
  return collection ? ports->CreateCollectionPort(*collection) : counted_ptr<CFitServer>();
}

bool CFitClient::WriteUserInput(std::string_view target_expression, const variant& input) {
  // A target that already mentions the user input is taken as a complete statement; any other is
  // first made into one that uses the input.
  const std::string statement =
      mentions_user_input(target_expression) ? std::string(target_expression) : user_input_statement(target_expression);
  return run_statement(statement, &input);
}

bool CFitClient::RunWithUserInput(std::string_view statement, const variant& input) {
  return run_statement(statement, &input);
}

bool CFitClient::RunStatement(std::string_view statements) { return run_statement(statements, nullptr); }

bool CFitClient::RunStatement(std::string_view statements, const variant& input) {
  return run_statement(statements, &input);
}

bool CFitClient::run_statement(std::string_view statement, const variant* input) {
  iSensor_evaluator* evaluator = SensorGetEvaluator();
  m_error.clear();
  if (!evaluator) {
    m_error = "no evaluator";
    return false;
  }
  const variant no_input;
  Sensor_evaluation what;
  what.client = this;
  what.expression = statement;
  what.data_item = GetDocItem();
  // A missing input is passed as an empty variant; no_input outlives the run, since only its
  // address is handed over.
  what.user_input = input ? input : &no_input;

  qThread* thread = kernel::current_calling_thread();
  // A calling thread without store state cannot carry the changes, so the main thread of the
  // controller's server stands in when there is a server.
  if ((!thread || !thread->store_state) && m_controller->server()) thread = m_controller->server()->main_thread();
  bool ok = false;
  if (thread && thread->store_state) {
    // Changes already open before the statement are not its to take back.
    const std::size_t mark = thread->open_change_count();
    try {
      // The write scope ends with the try block, before the commit or rollback below.
      kernel::Store_write_scope scope(*thread);
      ok = evaluator->run(what, m_error);
    } catch (const std::exception& e) {
      m_error = e.what();
      ok = false;
    }
    if (ok) {
      // Commits only on success; a failure rolls back to the mark, and a rollback that fails adds
      // its own text to the error.
      thread->commit_transaction(true, false);
    } else if (!thread->rollback_transaction(mark)) {
      m_error += m_error.empty() ? "the partial changes could not be taken back"
                                 : " (the partial changes could not be taken back)";
    }
    return ok;
  }
  // Without a thread that has store state, the statement runs with no commit or rollback around
  // it.
  try {
    ok = evaluator->run(what, m_error);
  } catch (const std::exception& e) {
    m_error = e.what();
    ok = false;
  }
  return ok;
}

bool CFitClient::GetDataInfo(std::int32_t index, CFitDataInfo& info) {
  // Only the main link is asked; data servers and servers further up take no part in the indexed
  // calls.
  return m_link && m_link->OnDataInfo(entry_index(index), info);
}

bool CFitClient::GetStringData(std::string& out, std::int32_t index) {
  variant v;
  if (!m_link || !m_link->OnGetData(entry_index(index), v)) return false;
  try {
    // An empty value becomes an empty string without a conversion. If the conversion throws, the
    // call returns false.
    out = v.IsEmpty() ? std::string() : v.to_string().str();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool CFitClient::GetNumberData(std::int32_t& out, std::int32_t index) {
  variant v;
  if (!m_link || !m_link->OnGetData(entry_index(index), v)) return false;
  try {
    // Empty reads as 0; other values are converted to long first and then cast to 32 bits.
    out = v.IsEmpty() ? 0 : static_cast<std::int32_t>(v.converted_to(variant::vt_long).to_long());
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool CFitClient::SetData(const variant& value, std::int32_t index) {
  m_error.clear();
  if (!m_link) {
    m_error = "the control is not bound";
    return false;
  }
  // The server writes its reason for a refusal straight into m_error.
  return m_link->OnSetData(entry_index(index), value, m_error);
}

void CFitClient::RunLinkedClients(std::uint32_t command, std::int32_t channel, std::int64_t data) {
  // Works on a copy, because a command may relink clients and change the list. The link is tested
  // when each one's turn comes, which leaves out those that use this client only as a data server
  // or have moved away meanwhile.
  for (CFitClient* c : std::vector<CFitClient*>(m_dependents))
    if (c->m_link == this) c->Run(command, channel, data, nullptr);
}
