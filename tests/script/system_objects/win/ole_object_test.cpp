// "OleObject" from Basic under Wine, over an automation server of the test's
// own, registered for the test's run, that counts its objects and references.
#include <gtest/gtest.h>

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "script/system_objects/ole_rules.h"
#include "script/system_objects/win/ole_object.h"

namespace {

// {5D2C4C1E-7A3B-4E8F-9C61-2B7D0A4E91C3}
constexpr CLSID road_server_class = {0x5d2c4c1e, 0x7a3b, 0x4e8f, {0x9c, 0x61, 0x2b, 0x7d, 0x0a, 0x4e, 0x91, 0xc3}};
// Must spell the same class id as road_server_class: the fixture registers the binary form, while
// the scripts hand this text to OpenSession as Key.
constexpr const char* road_server_key = "{5D2C4C1E-7A3B-4E8F-9C61-2B7D0A4E91C3}";

// Goes up in the server's constructor and down when its last reference goes. A server made by the
// factory counts as two, itself and its part.
std::atomic<int> servers_alive{0};

// SetUp puts a fresh log in place for each test. Within a test, echoed is cleared before a call or
// names_asked is compared with an earlier reading.
struct Road_log {
  int names_asked = 0;        // GetIDsOfNames calls
  std::vector<VARTYPE> echoed;  // what Echo was handed
  // Refused calls are logged too, so a refusal and the retry after it show as two entries.
  std::vector<WORD> kinds;      // the kinds of every Invoke
};
Road_log road_log;

// The order matters: counting from id_name = 1 makes id_self 8, the number a test writes as ":8".
// A new member put before id_self would shift it.
enum : DISPID { id_name = 1, id_count, id_add, id_part, id_echo, id_fail, id_values, id_self, id_when };

// Name (read and write), Count (read only: a method call is refused, as
// servers refuse it), Add(a, b), Part (a part the server keeps), Echo(x),
// Fail (an exception), Values (an array), Self, When (a date with seconds).
class Road_server final : public IDispatch {
public:
  // The part is made with false, so it has no part of its own and the nesting ends after one
  // level. The reference it is born with belongs to m_part.
  explicit Road_server(bool with_part) {
    ++servers_alive;
    if (with_part) m_part = new Road_server(false);
  }
  ULONG references() const { return m_refs; }
  Road_server* part() const { return m_part; }

  // Both interfaces are answered with the same pointer, and the reference added here belongs to
  // the caller, who must release it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  // The count is kept in a local because m_refs is gone after the delete. The part loses only this
  // server's reference, so it outlives its owner if a client still holds one.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_refs;
    if (left == 0) {
      if (m_part) m_part->Release();
      --servers_alive;
      delete this;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Counts one question per call, however many names it carries. Names match without regard to
  // case, and the first unknown one ends the lookup.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    ++road_log.names_asked;
    static const struct {
      const wchar_t* name;
      DISPID id;
    } table[] = {{L"Name", id_name},     {L"Count", id_count}, {L"Add", id_add},
                 {L"Part", id_part},     {L"Echo", id_echo},   {L"Fail", id_fail},
                 {L"Values", id_values}, {L"Self", id_self},   {L"When", id_when}};
    for (UINT i = 0; i < count; ++i) {
      // Preset so that a name matching no table row still reads as unknown after the inner loop.
      ids[i] = DISPID_UNKNOWN;
      for (const auto& t : table)
        if (_wcsicmp(t.name, names[i]) == 0) ids[i] = t.id;
      if (ids[i] == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
    }
    return S_OK;
  }
  // Logs the kind first, deals with property writes next and leaves reads and method calls to the
  // switch. What is put into result belongs to the caller: strings, arrays and references.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* info, UINT*) override {
    road_log.kinds.push_back(kind);
    // Tested as bits, since a caller may ask for a method and a property read in one call; such a
    // call sets both read and call.
    const bool read = (kind & DISPATCH_PROPERTYGET) != 0;
    const bool call = (kind & DISPATCH_METHOD) != 0;
    if (kind == DISPATCH_PROPERTYPUT) {
      // Name is the only member that can be written; writing Count ends here, which the failure
      // test sees as "OLE member not found".
      if (id != id_name) return DISP_E_MEMBERNOTFOUND;
      // Automation passes the new value of a property as a single argument named
      // DISPID_PROPERTYPUT.
      if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || params->cArgs != 1)
        return DISP_E_PARAMNOTFOUND;
      VARIANT text;
      ::VariantInit(&text);
      // Converts into a variant of its own, so the caller's argument stays as it was. The text is
      // copied into m_name before the converted string is freed.
      if (FAILED(::VariantChangeType(&text, &params->rgvarg[0], 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
      m_name = text.bstrVal;
      ::VariantClear(&text);
      return S_OK;
    }
    switch (id) {
      case id_name:
        if (!read) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_BSTR;
        result->bstrVal = ::SysAllocString(m_name.c_str());
        return S_OK;
      case id_count:
        // Refuses only the bare method kind. A method call combined with a property read passes,
        // so a client that retries that way gets 42.
        if (kind == DISPATCH_METHOD) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_I4;
        result->lVal = 42;
        return S_OK;
      case id_add: {
        if (!call) return DISP_E_MEMBERNOTFOUND;
        if (params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        VARIANT a, b;
        ::VariantInit(&a);
        ::VariantInit(&b);
        // the first argument is the last in the array
        if (FAILED(::VariantChangeType(&a, &params->rgvarg[1], 0, VT_R8)) ||
            FAILED(::VariantChangeType(&b, &params->rgvarg[0], 0, VT_R8)))
          return DISP_E_TYPEMISMATCH;
        result->vt = VT_R8;
        // Add(3, 4) gives 3 * 10 + 4 = 34; with the arguments swapped it would be 43.
        result->dblVal = a.dblVal * 10 + b.dblVal;  // the order shows
        return S_OK;
      }
      case id_part:
      case id_self:
        result->vt = VT_DISPATCH;
        // A part has no part of its own, so asking it for Part finds null and answers an empty
        // value instead of an interface.
        result->pdispVal = id == id_self ? static_cast<IDispatch*>(this) : m_part;
        // The caller releases what it gets, so a reference is added for it; without that, its
        // release would take away one the server or its owner still counts on.
        if (result->pdispVal) result->pdispVal->AddRef();
        else result->vt = VT_EMPTY;
        return S_OK;
      case id_echo:
        if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        // Notes the type as it arrived, before the copy. VariantCopy gives the result its own
        // string or its own interface reference.
        road_log.echoed.push_back(params->rgvarg[0].vt);
        return ::VariantCopy(result, &params->rgvarg[0]);
      case id_fail:
        // A caller may pass no place for the details. When it does, the description string becomes
        // the caller's to free.
        if (info) {
          *info = EXCEPINFO{};
          info->bstrDescription = ::SysAllocString(L"Road closed");
        }
        return DISP_E_EXCEPTION;
      case id_values: {
        // Three elements with lower bound 1, of mixed types. The array and the string in it pass
        // to the caller with the result.
        SAFEARRAY* array = ::SafeArrayCreateVector(VT_VARIANT, 1, 3);
        VARIANT* items = nullptr;
        ::SafeArrayAccessData(array, reinterpret_cast<void**>(&items));
        items[0].vt = VT_I4;
        items[0].lVal = 1;
        items[1].vt = VT_BSTR;
        items[1].bstrVal = ::SysAllocString(L"two");
        items[2].vt = VT_R8;
        items[2].dblVal = 3.5;
        ::SafeArrayUnaccessData(array);
        result->vt = VT_ARRAY | VT_VARIANT;
        result->parray = array;
        return S_OK;
      }
      case id_when: {
        // 31 December 2026, 7:45:30; the 4 is the day of the week. The 30 seconds are there so
        // that a test can see them dropped.
        SYSTEMTIME st{2026, 12, 4, 31, 7, 45, 30, 0};
        result->vt = VT_DATE;
        ::SystemTimeToVariantTime(&st, &result->date);
        return S_OK;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

private:
  // Private, so that a server can end only through Release and cannot be made on the stack.
  ~Road_server() = default;
  // Starts at 1 for whoever called new, who must give that reference back.
  ULONG m_refs = 1;
  Road_server* m_part = nullptr;
  std::wstring m_name = L"A1";
};

// Holds no reference, so that the counts the tests read stay exact. It may be followed only while
// the server's session is open.
Road_server* last_made = nullptr;

// One static object serves the whole run, so its reference counts are fixed numbers and nothing
// deletes it.
class Road_factory final : public IClassFactory {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // The new server starts with one reference, QueryInterface adds the caller's and Release drops
  // the first, leaving exactly one. If the interface is refused, that same Release destroys the
  // server.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* made = new Road_server(true);
    last_made = made;
    const HRESULT hr = made->QueryInterface(iid, out);
    made->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
Road_factory road_factory;

// Sets up OLE, the class registration, the script type and the message hook for each test, and
// undoes them in an order that lets sessions close while OLE still runs.
struct Ole_object : ::testing::Test {
  Viz_interpreter vm;
  // The texts the user would have been shown, in order.
  std::vector<std::string> boxes;
  DWORD cookie = 0;
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    // Registers the factory from within the test's own process, so the class needs no registry
    // entry; multiple use lets one registration serve several creations. OLE must already be
    // initialized.
    ASSERT_EQ(::CoRegisterClassObject(road_server_class, &road_factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                      &cookie),
              S_OK);
    register_ole_script_type();
    // The hook captures this fixture, so TearDown has to take it away before the fixture is
    // destroyed.
    set_ole_message_box([this](const std::string& text) { boxes.push_back(text); });
    road_log = Road_log{};
    last_made = nullptr;
    vm.SetValue("Key", basic_value::from_string(road_server_key));
  }
  void TearDown() override {
    // Comes first because the Basic variables in vm outlive TearDown: closing the sessions here
    // lets go of their interfaces before OLE is shut down.
    ole_sessions_manager().close_all_sessions();
    set_ole_message_box(nullptr);
    ::CoRevokeClassObject(cookie);
    ::OleUninitialize();
    // A reference leaked anywhere in the test leaves its server alive and fails here.
    EXPECT_EQ(servers_alive.load(), 0);
  }
  basic_value run(const std::string& expression) { return vm.Evaluate(expression); }
  void code(const std::string& statements) { vm.EvaluateCode(statements); }
  // The error code and message of a statement that must fail.
  std::pair<int, std::string> failure(const std::string& statements) {
    try {
      code(statements);
    } catch (const basic_exeption& e) {
      return {e.GetErrorCode(), e.GetErrComment()};
    }
    ADD_FAILURE() << statements << " did not fail";
    return {};
  }
  // The reference refers to the object the Basic variable holds; it stays good only as long as
  // something in the interpreter keeps that object.
  iOle_object& object(const char* name) {
    basic_value v = vm.GetValue(name);
    auto* o = dynamic_cast<iOle_object*>(v.object().get());
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
};

TEST_F(Ole_object, ASessionOpensOnABracedClassIdAndPropertiesAndMethodsReachTheServer) {
  code("Set o = New OleObject");
  EXPECT_TRUE(run("o.OleObjectEmpty").to_bool());
  EXPECT_NE(run("o.OpenSession(Key)").to_int(), 0);
  EXPECT_FALSE(run("o.OleObjectEmpty").to_bool());
  ASSERT_NE(last_made, nullptr);
  EXPECT_EQ(last_made->references(), 1U);  // the object holds one reference, no more

  // a read-only property refused as a method is read as a property
  EXPECT_EQ(run("o.Count").to_int(), 42);
  // Stops the test before the two entries are indexed if fewer calls were logged.
  ASSERT_GE(road_log.kinds.size(), 2U);
  EXPECT_EQ(road_log.kinds[0], DISPATCH_METHOD);
  EXPECT_EQ(road_log.kinds[1], DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  EXPECT_EQ(run("o.OleProperty(\"Count\")").to_int(), 42);
  // arguments go last first: Add(3, 4) is 34
  EXPECT_EQ(run("o.Add(3, 4)").to_double(), 34.0);

  // three ways of writing a property
  code("o.Name = \"Bridge\"");
  EXPECT_EQ(run("o.Name").to_string(), "Bridge");
  code("o.OlePropertySet \"Name\", \"Tunnel\"");
  EXPECT_EQ(run("o.OleProperty(\"Name\")").to_string(), "Tunnel");
  code("o.SetProperty \"Name\", \"Straße\"");
  EXPECT_EQ(run("o.Name").to_string(), "Straße");  // text outside ASCII both ways

  // ":8" names the dispatch identifier of Self without asking the server
  const int asked = road_log.names_asked;
  code("Set s = o.OleProperty(\":8\")");
  EXPECT_EQ(road_log.names_asked, asked);
  EXPECT_FALSE(run("s.OleObjectEmpty").to_bool());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Ole_object, ValuesTravelBothWays) {
  code("Set o = New OleObject\no.OpenSession Key");
  struct Case {
    const char* argument;
    VARTYPE sent;
    const char* back;  // the Basic text of what came back
  };
  // A whole number travels as a 32-bit integer and 2.25 as currency, which holds four decimals and
  // so brings it back exactly.
  for (const Case& c : {Case{"12", VT_I4, "12"}, Case{"\"road\"", VT_BSTR, "road"}, Case{"2.25", VT_CY, "2.25"},
                        Case{"True", VT_BOOL, "True"}}) {
    road_log.echoed.clear();
    EXPECT_EQ(run(std::string("o.Echo(") + c.argument + ")").to_string(), c.back) << c.argument;
    ASSERT_EQ(road_log.echoed.size(), 1U) << c.argument;
    EXPECT_EQ(road_log.echoed[0], c.sent) << c.argument;
  }
  // dates travel to the minute
  vm.SetValue("d", basic_value::from_date(46022.0 + (7 * 3600 + 45 * 60 + 30) / 86400.0));
  road_log.echoed.clear();
  const basic_value date = run("o.Echo(d)");
  EXPECT_EQ(road_log.echoed.at(0), VT_DATE);
  EXPECT_EQ(date.kind(), value_kind::date);
  // 7:45:30 was sent and 7:45 is expected: 465 of the day's 1440 minutes. The 30 lost seconds are
  // about 0.00035 of a day, far above the tolerance.
  EXPECT_NEAR(date.raw_double(), 46022.0 + (7 * 60 + 45) / 1440.0, 1e-9);
  SYSTEMTIME st{2026, 12, 4, 31, 7, 45, 0, 0};
  double when = 0;
  ::SystemTimeToVariantTime(&st, &when);
  EXPECT_NEAR(run("o.When").raw_double(), when, 1e-9);  // the server's seconds are dropped
  // an array comes back as a Basic list
  code("Set v = o.Values");
  EXPECT_EQ(run("v.Count").to_int(), 3);
  // The list counts from 1, as the server's array does.
  EXPECT_EQ(run("v(1)").to_int(), 1);
  EXPECT_EQ(run("v(2)").to_string(), "two");
  EXPECT_EQ(run("v(3)").to_double(), 3.5);
  // an open OleObject goes as its interface
  road_log.echoed.clear();
  code("Set same = o.Echo(o)");
  EXPECT_EQ(road_log.echoed.at(0), VT_DISPATCH);
  EXPECT_FALSE(run("same.OleObjectEmpty").to_bool());
}

TEST_F(Ole_object, TheSameInterfaceReadTwiceIsTheSameChild) {
  code("Set o = New OleObject\no.OpenSession Key\nSet p = o.Part\nSet q = o.Part");
  EXPECT_TRUE(run("p Is q").to_bool());
  iOle_object& part = object("p");
  // The count matches the two variables p and q, while o lists a single child for both reads.
  EXPECT_EQ(part.use_count(), 2);
  EXPECT_EQ(object("o").child_count(), 1U);
  EXPECT_EQ(part.member_name(), "Part");
  EXPECT_EQ(run("p.Count").to_int(), 42);
  // the part holds one reference besides the server's own
  ASSERT_NE(last_made->part(), nullptr);
  // The server adds a reference at each of the two reads of Part, so a total of 2 shows that the
  // second read's was given back.
  EXPECT_EQ(last_made->part()->references(), 2U);
}

TEST_F(Ole_object, ClosingASessionEndsEveryObjectOfItsTreeOnce) {
  code("Set o = New OleObject\no.OpenSession Key\nSet p = o.Part\nSet s = o.Self\nSet ss = s.Self");
  // The server and its part; reading Self adds references to the same server, not a new one.
  EXPECT_EQ(servers_alive.load(), 2);
  code("p.CloseSession");  // a child names no session: nothing happens
  EXPECT_FALSE(run("p.OleObjectEmpty").to_bool());
  code("o.CloseSession");
  // the server and its part are gone, and nothing was released twice
  EXPECT_EQ(servers_alive.load(), 0);
  // Covers children at every depth: p and s come from o, and ss comes from s.
  for (const char* name : {"o", "p", "s", "ss"}) EXPECT_TRUE(run(std::string(name) + ".OleObjectEmpty").to_bool());
  EXPECT_EQ(ole_sessions_manager().session_count(), 0U);
  // a closed object can open a new session
  EXPECT_NE(run("o.OpenSession(Key)").to_int(), 0);
  EXPECT_EQ(servers_alive.load(), 2);
}

TEST_F(Ole_object, ASecondOpenerOfAnOpenSessionIsToldSoAndStaysEmpty) {
  code("Set a = New OleObject\nSet b = New OleObject");
  EXPECT_NE(run("a.OpenSession(Key)").to_int(), 0);
  EXPECT_NE(run("b.OpenSession(Key)").to_int(), 0);
  // Opening answers non-zero for b as well, so only OleObjectEmpty tells that b did not get the
  // session.
  EXPECT_TRUE(run("b.OleObjectEmpty").to_bool());
  EXPECT_EQ(servers_alive.load(), 2);  // one server and its part
  // a program id, a class no one registered and text are no session
  for (const char* key : {"\"Scripting.Dictionary\"", "\"{00000000-0000-0000-0000-0000000000AB}\"", "\"road\""})
    EXPECT_EQ(run(std::string("b.OpenSession(") + key + ")").to_int(), 0) << key;
  EXPECT_TRUE(run("b.OleObjectEmpty").to_bool());
  EXPECT_TRUE(boxes.empty());  // opening reports nothing
}

TEST_F(Ole_object, FailuresAreShownAndRaisedWithTheirCodes) {
  code("Set o = New OleObject");
  auto [code_closed, text_closed] = failure("x = o.Count");
  EXPECT_EQ(code_closed, ole_result::not_open);
  // Nothing was asked of a server, so the text before the member's name is empty and the message
  // begins with the space.
  EXPECT_EQ(text_closed, " (Count)");
  code("o.OpenSession Key");
  auto [code_unknown, text_unknown] = failure("x = o.Bridge(1)");
  EXPECT_EQ(code_unknown, ole_result::unknown_name);
  EXPECT_EQ(text_unknown, " (Bridge)");
  auto [code_failed, text_failed] = failure("x = o.Fail");
  EXPECT_EQ(code_failed, ole_result::call_failed);
  EXPECT_EQ(text_failed, "Road closed (Fail)");
  // The server returns only an error code here, with no description, so the words come from the
  // code and not from the server as with Fail.
  auto [code_count, text_count] = failure("x = o.Add(1)");
  EXPECT_EQ(code_count, ole_result::call_failed);
  EXPECT_EQ(text_count, "bad parameter count (Add)");
  auto [code_write, text_write] = failure("o.Count = 3");
  EXPECT_EQ(code_write, ole_result::write_failed);
  EXPECT_EQ(text_write, "OLE member not found (Count)");
  // with bit 0 set the code is 7 and the result empty
  code("o.VQSetOleFlag 1, True");
  EXPECT_TRUE(run("o.VQIsOleFlagSet(1)").to_bool());
  auto [code_emptied, text_emptied] = failure("x = o.Fail");
  EXPECT_EQ(code_emptied, ole_result::failed_emptied);
  code("o.VQSetOleFlag 1, False");
  EXPECT_FALSE(run("o.VQIsOleFlagSet(1)").to_bool());
  // each failure was shown to the user with its message
  EXPECT_EQ(boxes, (std::vector<std::string>{" (Count)", " (Bridge)", "Road closed (Fail)",
                                            "bad parameter count (Add)", "OLE member not found (Count)",
                                            "Road closed (Fail)"}));
  // a name longer than a server is asked for is refused before the server sees it
  const int asked = road_log.names_asked;
  vm.SetValue("LongName", basic_value::from_string(std::string(300, 'a')));
  auto [code_long, text_long] = failure("x = o.OleProperty(LongName)");
  EXPECT_EQ(code_long, ole_result::unknown_name);
  // The count is unchanged, so the 300-character name never reached GetIDsOfNames.
  EXPECT_EQ(road_log.names_asked, asked);
}

// Wine's own dictionary class, registered in every prefix, driven as a script would.
TEST_F(Ole_object, AClassRegisteredInTheSystemIsDrivenFromBasic) {
  code("Set d = New OleObject");
  ASSERT_NE(run("d.OpenSession(\"{EE09B103-97E0-11CF-978F-00A02463E06F}\")").to_int(), 0);
  code("d.Add \"road\", 12\nd.Add \"bridge\", \"high\"");
  EXPECT_EQ(run("d.Count").to_int(), 2);
  EXPECT_EQ(run("d.Item(\"road\")").to_int(), 12);
  EXPECT_TRUE(run("d.Exists(\"bridge\")").to_bool());
  EXPECT_FALSE(run("d.Exists(\"tunnel\")").to_bool());
  code("Set k = d.Keys");
  EXPECT_EQ(run("k.Count").to_int(), 2);
  // Keys come back as a list counted from 1, in the order they were added, so the second is
  // "bridge".
  EXPECT_EQ(run("k(2)").to_string(), "bridge");
  code("d.CloseSession");
  EXPECT_TRUE(run("d.OleObjectEmpty").to_bool());
}

TEST_F(Ole_object, TheProgramsExitEndsEverySessionLeftOpen) {
  code("Set a = New OleObject\na.OpenSession Key\nSet p = a.Part");
  EXPECT_EQ(servers_alive.load(), 2);
  // The same call TearDown makes, so it runs again there with no session left and must cope with
  // that.
  ole_sessions_manager().close_all_sessions();
  EXPECT_EQ(servers_alive.load(), 0);
  EXPECT_TRUE(run("p.OleObjectEmpty").to_bool());
}

}  // namespace
