#include "script/system_objects/win/ole_object.h"

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_member_table.h"
#include "platform/kernel/basic/basic_new.h"
#include "platform/viz_os/file_names.h"
#include "script/system_objects/ole_rules.h"

namespace {

constexpr LCID user_locale = 0x400;  // LOCALE_USER_DEFAULT
constexpr unsigned method_only = DISPATCH_METHOD;
constexpr unsigned method_or_get = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
// A call that fails as a method is tried again as a method or a property read.
constexpr unsigned retry_as_read = 2;

std::function<void(const std::string&)>& message_box() {
  static std::function<void(const std::string&)> box;
  return box;
}

std::string narrow(BSTR text) {
  return text ? viz_os::utf8_text(std::wstring_view(text, ::SysStringLen(text))) : std::string();
}

// A date to the minute (seconds dropped), as automation passes it.
double to_the_minute(double date) {
  SYSTEMTIME st{};
  if (!::VariantTimeToSystemTime(date, &st)) return date;
  st.wSecond = 0;
  st.wMilliseconds = 0;
  double out = date;
  ::SystemTimeToVariantTime(&st, &out);
  return out;
}

// One VARIANT that clears what it holds at the end.
struct Owned_variant {
  VARIANT v;
  Owned_variant() { ::VariantInit(&v); }
  Owned_variant(const Owned_variant&) = delete;
  Owned_variant& operator=(const Owned_variant&) = delete;
  Owned_variant(Owned_variant&& other) noexcept : v(other.v) { ::VariantInit(&other.v); }
  ~Owned_variant() { ::VariantClear(&v); }
};

void to_ole(const basic_value& value, VARIANT& out) {
  ::VariantInit(&out);
  switch (value.kind()) {
    case value_kind::integer:
    case value_kind::span:
      out.vt = VT_I4;
      out.lVal = value.to_long();
      return;
    case value_kind::boolean:
      out.vt = VT_BOOL;
      out.boolVal = value.raw_int() ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case value_kind::string: {
      const std::wstring wide = viz_os::wide_text(value.raw_string());
      out.bstrVal = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
      if (out.bstrVal) out.vt = VT_BSTR;
      return;
    }
    case value_kind::number:
    case value_kind::currency:
      if (SUCCEEDED(::VarCyFromR8(value.raw_double(), &out.cyVal))) out.vt = VT_CY;
      return;
    case value_kind::date:
      out.vt = VT_DATE;
      out.date = to_the_minute(value.raw_double());
      return;
    case value_kind::object: {
      const basic_object_ref& object = value.object();
      if (!object) {
        out.vt = VT_DISPATCH;
        out.pdispVal = nullptr;
        return;
      }
      if (auto* ole = dynamic_cast<iOle_object*>(object.get())) {
        out.vt = VT_DISPATCH;
        out.pdispVal = ole->is_open() ? ole->dispatch() : nullptr;
        if (out.pdispVal) out.pdispVal->AddRef();
      }
      return;
    }
    default:
      return;  // no value, and anything automation has no form for, goes empty
  }
}

using Dispatch_taker = std::function<basic_value(IDispatch*)>;

bool element_to_basic(VARTYPE type, const void* data, basic_value& out, const Dispatch_taker& take);

bool scalar_to_basic(VARTYPE type, const void* p, basic_value& out, const Dispatch_taker& take) {
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_I1:
      out = basic_value::from_int(*static_cast<const signed char*>(p));
      return true;
    case VT_I2:
      out = basic_value::from_int(*static_cast<const SHORT*>(p));
      return true;
    case VT_I4:
    case VT_INT:
      out = basic_value::from_int(*static_cast<const LONG*>(p));
      return true;
    case VT_UI1:
      out = basic_value::from_int(*static_cast<const BYTE*>(p));
      return true;
    case VT_UI2:
      out = basic_value::from_int(*static_cast<const USHORT*>(p));
      return true;
    case VT_UI4:
    case VT_UINT:
      out = basic_value::from_int(*static_cast<const ULONG*>(p));
      return true;
    case VT_R4:
      out = basic_value::from_number(*static_cast<const FLOAT*>(p));
      return true;
    case VT_R8:
      out = basic_value::from_number(*static_cast<const DOUBLE*>(p));
      return true;
    case VT_CY:
      out = basic_value::from_number(static_cast<double>(static_cast<const CY*>(p)->int64) / 10000.0);
      return true;
    case VT_DATE:
      out = basic_value::from_date(to_the_minute(*static_cast<const DATE*>(p)));
      return true;
    case VT_BSTR:
      out = basic_value::from_string(narrow(*static_cast<const BSTR*>(p)));
      return true;
    case VT_BOOL:
      out = basic_value::from_bool(*static_cast<const VARIANT_BOOL*>(p) != 0);
      return true;
    case VT_DISPATCH:
      out = take(*static_cast<IDispatch* const*>(p));
      return true;
    case VT_VARIANT: {
      const VARIANT& inner = *static_cast<const VARIANT*>(p);
      const bool by_ref = (inner.vt & VT_BYREF) != 0;
      const VARTYPE t = inner.vt & ~VT_BYREF;
      if (t & VT_ARRAY) return false;  // arrays of arrays have no Basic form
      return element_to_basic(t, by_ref ? inner.byref : static_cast<const void*>(&inner.bVal), out, take);
    }
    default:
      return false;
  }
}

bool element_to_basic(VARTYPE type, const void* data, basic_value& out, const Dispatch_taker& take) {
  return scalar_to_basic(type, data, out, take);
}

bool array_to_basic(SAFEARRAY* array, VARTYPE element, basic_value& out, const Dispatch_taker& take) {
  if (!array || ::SafeArrayGetDim(array) != 1) return false;
  LONG low = 0;
  LONG high = 0;
  if (FAILED(::SafeArrayGetLBound(array, 1, &low)) || FAILED(::SafeArrayGetUBound(array, 1, &high))) return false;
  void* data = nullptr;
  if (FAILED(::SafeArrayAccessData(array, &data))) return false;
  const std::size_t size = array->cbElements;
  std::vector<basic_value> values;
  bool ok = true;
  for (LONG i = 0; i <= high - low && ok; ++i) {
    basic_value v;
    ok = element_to_basic(element, static_cast<const char*>(data) + static_cast<std::size_t>(i) * size, v, take);
    values.push_back(std::move(v));
  }
  ::SafeArrayUnaccessData(array);
  if (ok) out = basic_value::from_object(std::make_shared<Basic_list>(std::move(values)));
  return ok;
}

// A result in its Basic form; false when it has none.
bool to_basic(const VARIANT& value, basic_value& out, const Dispatch_taker& take) {
  const bool by_ref = (value.vt & VT_BYREF) != 0;
  const VARTYPE type = value.vt & ~VT_BYREF;
  if (type & VT_ARRAY) {
    SAFEARRAY* array = by_ref ? (value.pparray ? *value.pparray : nullptr) : value.parray;
    VARTYPE element = type & ~VT_ARRAY;
    if (array && ::SafeArrayGetVartype(array, &element) != S_OK) element = type & ~VT_ARRAY;
    return array_to_basic(array, element, out, take);
  }
  return scalar_to_basic(type, by_ref ? value.byref : static_cast<const void*>(&value.bVal), out, take);
}

// The dispatch identifier of a member name; false when the server knows none.
bool member_id(IDispatch* dispatch, std::string_view text, DISPID& id) {
  const Ole_member_name member = parse_ole_member_name(text);
  if (member.dispatch_id) {
    id = *member.dispatch_id;
    return true;
  }
  if (member.name.size() > ole_member_name_limit) return false;
  std::wstring wide = viz_os::wide_text(member.name);
  LPOLESTR names[1] = {wide.data()};
  return SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, names, 1, user_locale, &id));
}

std::string exception_text(HRESULT code, const EXCEPINFO& info) {
  return ole_error_text(static_cast<std::uint32_t>(code), narrow(info.bstrDescription));
}

void clear_exception(EXCEPINFO& info) {
  ::SysFreeString(info.bstrSource);
  ::SysFreeString(info.bstrDescription);
  ::SysFreeString(info.bstrHelpFile);
  info = EXCEPINFO{};
}

[[noreturn]] void raise_ole_error(int code, const std::string& text, std::string_view member) {
  const std::string message = ole_failure_message(text, member);
  if (const auto& box = message_box()) box(message);
  throw basic_exeption(code, message);
}

}  // namespace

// --- the object ---------------------------------------------------------------

iOle_object::~iOle_object() {
  // a session the manager never closed (its tree kept it): its own reference goes
  if (m_dispatch) m_dispatch->Release();
}

void iOle_object::take(IDispatch* held, std::string key, std::shared_ptr<iOle_object> parent,
                       std::string member) {
  if (held) held->AddRef();
  if (m_dispatch) m_dispatch->Release();
  m_dispatch = held;
  m_open = held != nullptr;
  m_class_key = std::move(key);
  m_parent = std::move(parent);
  m_member_name = std::move(member);
  m_flags = 0;
  m_use_count = 1;
}

std::shared_ptr<iOle_object> iOle_object::child_for(IDispatch* got, std::string_view member) {
  const auto by_interface = [](const std::shared_ptr<iOle_object>& c, IDispatch* d) {
    return std::less<IDispatch*>()(c->m_dispatch, d);
  };
  auto at = std::lower_bound(m_children.begin(), m_children.end(), got, by_interface);
  if (at != m_children.end() && (*at)->m_dispatch == got) {
    ++(*at)->m_use_count;
    return *at;
  }
  auto child = std::make_shared<iOle_object>();
  child->take(got, {}, shared_from_this(), std::string(member));
  m_children.insert(at, child);
  return child;
}

int iOle_object::invoke(std::string_view name, std::span<const basic_value> args, unsigned kinds,
                        basic_value& result, std::string* error_text) {
  if (!is_open()) return ole_result::not_open;
  DISPID id = 0;
  if (!member_id(m_dispatch, name, id)) return ole_result::unknown_name;
  // last argument first
  std::vector<Owned_variant> converted(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) to_ole(args[args.size() - 1 - i], converted[i].v);
  std::vector<VARIANT> raw;
  raw.reserve(converted.size());
  for (Owned_variant& v : converted) raw.push_back(v.v);
  DISPPARAMS params{raw.empty() ? nullptr : raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};

  IDispatch* dispatch = m_dispatch;
  dispatch->AddRef();
  Owned_variant answer;
  EXCEPINFO info{};
  HRESULT hr = dispatch->Invoke(id, IID_NULL, user_locale, method_only, &params, &answer.v, &info, nullptr);
  if (FAILED(hr) && (kinds & retry_as_read)) {
    clear_exception(info);
    ::VariantClear(&answer.v);
    hr = dispatch->Invoke(id, IID_NULL, user_locale, method_or_get, &params, &answer.v, &info, nullptr);
  }
  dispatch->Release();
  if (SUCCEEDED(hr)) {
    clear_exception(info);
    basic_value out;
    const std::string member(name);
    const bool converted_ok = to_basic(answer.v, out, [this, &member](IDispatch* got) {
      return got ? basic_value::from_object(child_for(got, member)) : basic_value::nothing();
    });
    if (!converted_ok) return ole_result::not_converted;
    result = std::move(out);
    return ole_result::ok;
  }
  if (error_text) *error_text = exception_text(hr, info);
  clear_exception(info);
  if (!(m_flags & ole_flag_empty_on_failure)) return ole_result::call_failed;
  result.clear();
  return ole_result::failed_emptied;
}

int iOle_object::put(std::string_view name, const basic_value& value, std::string* error_text) {
  if (!is_open()) return ole_result::not_open;
  DISPID id = 0;
  if (!member_id(m_dispatch, name, id)) return ole_result::unknown_name;
  Owned_variant converted;
  to_ole(value, converted.v);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&converted.v, &named, 1, 1};
  IDispatch* dispatch = m_dispatch;
  dispatch->AddRef();
  EXCEPINFO info{};
  const HRESULT hr = dispatch->Invoke(id, IID_NULL, user_locale, DISPATCH_PROPERTYPUT, &params, nullptr, &info, nullptr);
  dispatch->Release();
  if (SUCCEEDED(hr)) {
    clear_exception(info);
    return ole_result::ok;
  }
  if (error_text) *error_text = exception_text(hr, info);
  clear_exception(info);
  return (m_flags & ole_flag_empty_on_failure) ? ole_result::failed_emptied : ole_result::write_failed;
}

bool iOle_object::set_property(std::string_view name, const basic_value& value) {
  std::string text;
  if (const int code = put(name, value, &text); code != ole_result::ok) raise_ole_error(code, text, name);
  return true;
}

namespace {

using Ole_handler = basic_value (*)(iOle_object&, std::span<basic_value>);

basic_value read_member(iOle_object& o, std::string_view name, std::span<const basic_value> args, unsigned kinds) {
  basic_value result;
  std::string text;
  if (const int code = o.invoke(name, args, kinds, result, &text); code != ole_result::ok)
    raise_ole_error(code, text, name);
  return result;
}

void write_member(iOle_object& o, const std::string& name, const basic_value& value) {
  std::string text;
  if (const int code = o.put(name, value, &text); code != ole_result::ok) raise_ole_error(code, text, name);
}

const Basic_member<Ole_handler> ole_member_list[] = {
      {"OpenSession", 1, 1,
       [](iOle_object& o, std::span<basic_value> a) {
         return basic_value::from_int(ole_sessions_manager().open_session(o, a[0].to_string()));
       }},
      {"CloseSession", 0, 0,
       [](iOle_object& o, std::span<basic_value>) {
         ole_sessions_manager().close_session(o);
         return basic_value();
       }},
      {"OleObjectEmpty", 0, 0,
       [](iOle_object& o, std::span<basic_value>) { return basic_value::from_bool(!o.is_open()); }},
      {"OleProperty", 1, 1,
       [](iOle_object& o, std::span<basic_value> a) { return read_member(o, a[0].to_string(), {}, retry_as_read); }},
      {"OlePropertySet", 2, 2,
       [](iOle_object& o, std::span<basic_value> a) {
         write_member(o, a[0].to_string(), a[1]);
         return basic_value();
       }},
      {"SetProperty", 2, 2,
       [](iOle_object& o, std::span<basic_value> a) {
         write_member(o, a[0].to_string(), a[1]);
         return basic_value();
       }},
      {"VQSetOleFlag", 2, 2,
       [](iOle_object& o, std::span<basic_value> a) {
         o.set_flags(a[0].to_long(), a[1].to_bool());
         return basic_value();
       }},
      {"VQIsOleFlagSet", 1, 1,
       [](iOle_object& o, std::span<basic_value> a) {
         return basic_value::from_bool((o.flags() & static_cast<std::uint32_t>(a[0].to_long())) != 0);
       }},
};

const Basic_member_table<Ole_handler>& ole_members() {
  static const Basic_member_table<Ole_handler> table{std::span(ole_member_list)};
  return table;
}

}  // namespace

bool iOle_object::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  if (const auto* member = find_member(ole_members(), name, args.size())) {
    result = member->handler(*this, args);
    return true;
  }
  // any other name is the server's
  result = read_member(*this, name, args, DISPATCH_METHOD | retry_as_read);
  return true;
}

void set_ole_message_box(std::function<void(const std::string&)> box) { message_box() = std::move(box); }

void register_ole_script_type() {
  static const bool registered =
      register_basic_creatable_type("OleObject", [] { return basic_object_ref(std::make_shared<iOle_object>()); });
  (void)registered;
}

// --- the sessions -------------------------------------------------------------

Ole_sessions_manager& ole_sessions_manager() {
  static Ole_sessions_manager manager;
  return manager;
}

std::int32_t Ole_sessions_manager::open_session(iOle_object& object, const std::string& class_key) {
  for (const Session& s : m_sessions)
    if (s.key == class_key && s.object->is_open()) return 1;
  if (!is_braced_class_id(class_key)) return 0;
  std::wstring wide = viz_os::wide_text(class_key);
  CLSID id{};
  if (FAILED(::CLSIDFromString(wide.data(), &id))) return 0;
  IUnknown* unknown = nullptr;
  if (FAILED(::CoCreateInstance(id, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(&unknown))) ||
      !unknown)
    return 0;
  IDispatch* dispatch = nullptr;
  const HRESULT hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  unknown->Release();
  if (FAILED(hr) || !dispatch) return 0;
  // an object that held another session, or was a child, gives that up first
  std::shared_ptr<iOle_object> self = object.shared_from_this();
  if (object.m_parent) std::erase(object.m_parent->m_children, self);
  close_tree(object);
  std::erase_if(m_sessions, [&](const Session& s) { return s.object == self; });
  object.take(dispatch, class_key, nullptr, {});
  dispatch->Release();  // the object holds its own
  auto at = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const Session& s) { return s.key == class_key; });
  if (at != m_sessions.end())
    at->object = std::move(self);
  else
    m_sessions.push_back({class_key, std::move(self)});
  return 1;
}

void Ole_sessions_manager::close_session(iOle_object& object) {
  if (!object.is_open()) return;
  auto at =
      std::find_if(m_sessions.begin(), m_sessions.end(), [&](const Session& s) { return s.key == object.m_class_key; });
  if (at == m_sessions.end()) return;
  std::shared_ptr<iOle_object> closing = std::move(at->object);
  m_sessions.erase(at);
  close_tree(*closing);
}

void Ole_sessions_manager::close_tree(iOle_object& object) {
  // children first, so that a server's objects go before the server
  std::vector<std::shared_ptr<iOle_object>> children = std::move(object.m_children);
  object.m_children.clear();
  for (const std::shared_ptr<iOle_object>& child : children) close_tree(*child);
  if (object.m_dispatch) object.m_dispatch->Release();
  object.m_dispatch = nullptr;
  object.m_open = false;
  object.m_class_key.clear();
  object.m_parent.reset();
  object.m_member_name.clear();
  object.m_flags = 0;
  object.m_use_count = 0;
}

void Ole_sessions_manager::close_all_sessions() {
  std::vector<Session> sessions = std::move(m_sessions);
  m_sessions.clear();
  for (Session& s : sessions)
    if (s.object) close_tree(*s.object);
}

Ole_sessions_manager::~Ole_sessions_manager() { close_all_sessions(); }
