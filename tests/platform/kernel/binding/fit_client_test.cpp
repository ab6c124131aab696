#include <gtest/gtest.h>

#include <functional>

#include "binding_fixture.h"
#include "platform/kernel/binding/fit_codes.h"

using namespace kernel;

namespace {

void nothing(CFitClient&, std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {}

TEST(Sensor_class, RegistrationIndexesAndIdMap) {
  iSensor_class base("Base", nullptr, 1, 2);
  iSensor_id a(1000), b(7);
  EXPECT_EQ(base.register_sensor(a, 1098, &nothing), 0);
  EXPECT_EQ(base.register_sensor(b, 0, &nothing), 1);
  iSensor_id again(1000), extra(99);
  EXPECT_EQ(base.register_sensor(again, 0, &nothing), -1);  // id taken
  EXPECT_EQ(base.register_sensor(extra, 0, &nothing), -1);  // class full
  EXPECT_EQ(a.index, 0);
  EXPECT_EQ(base.index_of(7), 1);

  iSensor_class derived("Derived", &base, iSensor_class::no_id_map, 1);
  iSensor_id own(5);
  EXPECT_EQ(derived.register_sensor(own, 4, &nothing), 2);
  EXPECT_EQ(derived.sensor_count(), 3);
  EXPECT_EQ(derived.index_of(5), 2);     // found without the map
  EXPECT_EQ(derived.index_of(1000), 0);  // the parent's
  EXPECT_EQ(derived.index_of(12), -1);
  ASSERT_NE(derived.entry(0), nullptr);
  EXPECT_EQ(derived.entry(0)->flags, 1098u);
  EXPECT_EQ(derived.entry(0)->class_number, base.class_number());
  EXPECT_EQ(derived.entry(2)->class_number, derived.class_number());
  EXPECT_EQ(derived.entry(3), nullptr);
  EXPECT_EQ(derived.entry(-1), nullptr);
}

class Answering_server : public CFitServer {
public:
  std::int32_t answered = 0;

protected:
  bool OnServerCall(Fit_call& call) override {
    if (call.code != fit_code::call_1000000A) return false;
    call.result = 42;
    ++answered;
    return true;
  }
  bool OnLongData(std::int32_t id, Fit_long_data& out) override {
    if (id != fit_code::data_entry) return false;
    out.server = this;
    return true;
  }
};

TEST(Fit_client, ServersSupplyDataObjectsAndAnswers) {
  Binding_fixture f;
  Answering_server master;
  master.SetSensorController(&f.controller);
  master.SetDataItem(f.b);
  Bound_client& k = f.client("");
  EXPECT_EQ(k.link(&master, 0, fit_code::link_master), nullptr);
  EXPECT_EQ(k.GetServer(0), &master);
  EXPECT_EQ(k.GetDocItem(), f.b);
  Fit_call call{fit_code::call_1000000A};
  EXPECT_TRUE(k.CallServer(call));
  EXPECT_EQ(call.result, 42);
  EXPECT_EQ(call.caller, &k);
  Fit_call unknown{0x1234};
  EXPECT_FALSE(k.CallServer(unknown));
  Fit_long_data data;
  EXPECT_TRUE(k.GetLongData(fit_code::data_entry, data));
  EXPECT_EQ(data.server, &master);

  // A data server comes before the link.
  Answering_server data_server;
  data_server.SetSensorController(&f.controller);
  data_server.SetDataItem(f.c);
  k.SetDataServer(&data_server);
  EXPECT_EQ(k.GetServer(1), &data_server);
  EXPECT_EQ(k.GetServer(2), nullptr);
  EXPECT_EQ(k.GetDocItem(), f.c);
  // Links that would loop are refused.
  EXPECT_EQ(master.link(&k, 0, fit_code::link_master), nullptr);
  EXPECT_EQ(master.GetServer(0), nullptr);
  EXPECT_EQ(k.link(&k, 0, fit_code::link_master), &master);
}

TEST(Fit_client, AServerGoingAwayUnlinksItsClients) {
  Binding_fixture f;
  Bound_client& k = f.client("");
  {
    Answering_server master, data;
    master.SetSensorController(&f.controller);
    data.SetSensorController(&f.controller);
    k.link(&master, 0, fit_code::link_master);
    k.SetMultiDataServers({&data, &data});
  }
  EXPECT_EQ(k.GetServer(0), nullptr);
  EXPECT_EQ(k.GetServer(1), nullptr);
  EXPECT_EQ(k.GetDocItem(), nullptr);
  Fit_call call{fit_code::call_1000000A};
  EXPECT_FALSE(k.CallServer(call));
}

// A client that takes data servers by kind keeps one server per kind, in the
// order of the kinds, beside its main link (a document linked to its
// application and to its views).
TEST(Fit_client, DataServersByKindSitBesideTheMainLink) {
  Binding_fixture f;
  Answering_server application, view, other_view;
  for (Answering_server* s : {&application, &view, &other_view}) s->SetSensorController(&f.controller);
  view.SetDataItem(f.b);
  other_view.SetDataItem(f.c);
  Bound_client& doc = f.client("");
  // Linked before the kinds are declared: the link of such a kind becomes a data server.
  doc.link(&view, 0, 2);
  doc.SetMultiDataServers(2, 3);
  EXPECT_EQ(doc.GetServer(0), nullptr);
  EXPECT_EQ(doc.GetServerOfKind(2), &view);
  EXPECT_EQ(doc.link(&application, 0, 1), nullptr);  // kind 1 is the main link
  EXPECT_EQ(doc.GetServer(0), &application);
  EXPECT_EQ(doc.link(&other_view, 0, 3), nullptr);
  EXPECT_EQ(doc.link(&view, 0, 2), &view);  // linked again: unchanged
  EXPECT_EQ(doc.GetServer(1), &view);
  EXPECT_EQ(doc.GetServer(2), &other_view);
  EXPECT_EQ(doc.GetDocItem(), f.b);
  // Replacing and dropping one kind leaves the others.
  EXPECT_EQ(doc.link(&other_view, 0, 2), &view);
  EXPECT_EQ(doc.GetServerOfKind(2), &other_view);
  EXPECT_EQ(doc.link(nullptr, 0, 2), &other_view);
  EXPECT_EQ(doc.GetServerOfKind(2), nullptr);
  EXPECT_EQ(doc.GetServerOfKind(3), &other_view);
  EXPECT_EQ(doc.GetServer(0), &application);
  // Keeping the data server of one kind drops the rest.
  doc.link(&view, 0, 2);
  doc.SetDataServerOfKind(3);
  EXPECT_EQ(doc.GetServer(1), &other_view);
  EXPECT_EQ(doc.GetServer(2), nullptr);
  doc.SetDataServerOfKind(2);
  EXPECT_EQ(doc.GetServer(1), nullptr);
  // A data server of a kind that goes away is forgotten.
  {
    Answering_server gone;
    gone.SetSensorController(&f.controller);
    doc.link(&gone, 0, 2);
    EXPECT_EQ(doc.GetServerOfKind(2), &gone);
  }
  EXPECT_EQ(doc.GetServerOfKind(2), nullptr);
  EXPECT_EQ(doc.GetServer(1), nullptr);
}

// The application takes the document as its data server while the document is
// linked to the application: a data object is looked for once around the ring.
TEST(Fit_client, ADataObjectSearchAroundARingEnds) {
  Binding_fixture f;
  Answering_server application;
  application.SetSensorController(&f.controller);
  application.SetMultiDataServers(0, 1);
  Answering_server doc;
  doc.SetSensorController(&f.controller);
  doc.link(&application, 0, 1);
  application.link(&doc, 0, 1);
  application.SetDataServerOfKind(1);
  EXPECT_EQ(application.GetServer(0), nullptr);
  EXPECT_EQ(application.GetServerOfKind(1), &doc);
  EXPECT_EQ(application.GetDocItem(), nullptr);
  EXPECT_EQ(doc.GetDocItem(), nullptr);
  doc.SetDataItem(f.b);
  EXPECT_EQ(application.GetDocItem(), f.b);
  // The document goes first, still linked: the application must not keep it.
}

TEST(Fit_client, DataObjectChangesInvalidateTheSensors) {
  Binding_fixture f;
  Bound_client& k = f.client("A.Duration");
  EXPECT_TRUE(k.SensorIsValid_Idx(Bound_client::value.index));
  k.SetDataItem(f.c);
  EXPECT_FALSE(k.SensorIsValid_Idx(Bound_client::value.index));
  EXPECT_EQ(k.GetDocItem(), f.c);
  f.set(*f.t.store.GetQItem("C"), f.t.duration, Property_value(std::int32_t{1}));
  {
    Store_write_scope scope(*f.thread);
    f.t.store.delete_item(*f.c);
  }
  EXPECT_EQ(k.GetDocItem(), nullptr);  // a deleted data object is none
}

// Whoever reaches its data through a client follows that client's data: a
// new link or data object further up invalidates the sensors down the chain.
TEST(Fit_client, ChangesUpTheChainInvalidateEveryFollower) {
  Binding_fixture f;
  Bound_client& follower = f.client("A.Duration");
  Bound_client& middle = f.client("B.Duration");
  Bound_client& apart = f.client("C.Duration");
  CFitServer first, second;
  follower.link(&middle, 0, 0);
  const auto valid = [](Bound_client& k) { return k.SensorIsValid_Idx(Bound_client::value.index); };
  const auto revalidate = [&] {
    for (Bound_client* k : {&follower, &middle, &apart}) (void)k->SensorGetValue(Bound_client::value.id);
  };
  revalidate();
  struct Step {
    const char* what;
    std::function<void()> change;
    bool follower_valid, middle_valid;
  } steps[] = {
      {"the middle links to a server", [&] { middle.link(&first, 0, 0); }, false, false},
      {"that server gets a data object", [&] { first.SetDataItem(f.c); }, false, false},
      {"an unlinked server changes", [&] { second.SetDataItem(f.a); }, true, true},
      {"the follower's own data object", [&] { follower.SetDataItem(f.b); }, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    revalidate();
    step.change();
    EXPECT_EQ(valid(follower), step.follower_valid);
    EXPECT_EQ(valid(middle), step.middle_valid);
    EXPECT_TRUE(valid(apart));
  }
  // data servers that lead back around a ring: the walk ends
  CFitServer ring;
  ring.SetSensorController(&f.controller);
  ring.SetMultiDataServers(0, 1);
  ring.link(&follower, 0, 1);
  follower.SetMultiDataServers(0, 1);
  follower.link(&ring, 0, 1);
  revalidate();
  middle.SetDataItem(f.a);
  EXPECT_FALSE(valid(follower));
}

struct Write_case {
  const char* target;
  const char* statement;
};

TEST(Fit_client, UserInputIsWrittenBackInOneTransaction) {
  const Write_case cases[] = {
      {"A.Title", "A.Title = UserInput"},
      {"A.Title = UserInput", "A.Title = UserInput"},
      {"A.Title = userinput", "A.Title = userinput"},
      // The name inside a quoted text does not count.
      {"A.Title", "A.Title = UserInput"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Binding_fixture f;
    Bound_client& k = f.client("A.Title");
    ASSERT_TRUE(k.WriteUserInput(c.target, variant("typed \" text")));
    ASSERT_EQ(f.evaluator.statements.size(), 1u);
    EXPECT_EQ(f.evaluator.statements[0], c.statement);
    EXPECT_EQ(f.a->get_property_str("Title"), "typed \" text");
    EXPECT_FALSE(f.thread->store_state->has_open_transaction());
    EXPECT_EQ(f.controller.on_idle(), 1u);
    ASSERT_TRUE(f.thread->undo());
    EXPECT_EQ(f.a->get_property_str("Title"), "");
  }
  Binding_fixture f;
  Bound_client& k = f.client("");
  k.WriteUserInput("x = \"USERINPUT\"", variant(1));
  ASSERT_EQ(f.evaluator.statements.size(), 1u);
  EXPECT_EQ(f.evaluator.statements[0], "x = \"USERINPUT\" = UserInput");
}

// A client hears when the server its data comes through changes, directly or
// further up the chain; linking again to the same server tells nobody.
class Told_client : public CFitServer {
public:
  int told = 0;
  void on_data_server_changed() override { ++told; }
};

TEST(Fit_client, ANewDataServerIsToldToTheClientAndItsFollowers) {
  Binding_fixture f;
  Told_client page, control, first, second;
  for (CFitClient* c : {static_cast<CFitClient*>(&page), static_cast<CFitClient*>(&control),
                        static_cast<CFitClient*>(&first), static_cast<CFitClient*>(&second)})
    c->SetSensorController(&f.controller);
  control.link(&page, 0, 0);
  EXPECT_EQ(control.told, 1);
  page.link(&first, 0, 0);
  EXPECT_EQ(page.told, 1);
  EXPECT_EQ(control.told, 2);
  page.link(&first, 0, 0);  // the same server
  EXPECT_EQ(page.told, 1);
  EXPECT_EQ(control.told, 2);
  page.link(&second, 0, 0);
  EXPECT_EQ(page.told, 2);
  EXPECT_EQ(control.told, 3);
  EXPECT_EQ(first.told, 0);
  EXPECT_EQ(second.told, 0);
  control.link(nullptr, 0, 0);
  page.link(&first, 0, 0);
  EXPECT_EQ(control.told, 4) << "told once for its own unlinking, not for the page's";
  EXPECT_EQ(page.Clone(), nullptr);  // a plain server cannot be copied
}

}  // namespace
