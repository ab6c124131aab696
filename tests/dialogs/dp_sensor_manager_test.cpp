// The document's collection sensor manager: the collections sensors read are
// watched while they read them; a change of a watched collection's elements
// and a change of the type property that holds it make the sensors reading
// it evaluate again; a deleted owner's collections leave the list. Its ports:
// what an expression gives on a client (an item, a collection property) is
// reached through a document item, and a selection of several answers as one.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/dp_sensor_manager.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/binding/fit_selection_server.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/entity_doc_item.h"

namespace {

int g_calls = 0;
void count_call(CFitClient&, std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { ++g_calls; }

iSensor_id count_sensor{1};
iSensor_class& counting_class() {
  static iSensor_class c("Counting", nullptr, 1, 1, 0);
  static const bool registered = (c.register_sensor(count_sensor, 0x448, &count_call), true);
  (void)registered;
  return c;
}

class Dp_sensor_manager : public ::testing::Test {
protected:
  void SetUp() override {
    auto& r = store.resources();
    task = r.add_type(11, "Task", "", 0);
    task->add_property({"Name", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
    project = r.add_type(10, "Project", "", 0);
    project->add_property({"Name", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
    project->add_property({"Tasks", kernel::Property_kind::collection, kernel::Property_value(), "Task"});
    road = store.create_item(*project, "Road");
    other = store.create_item(*project, "Other");
    t1 = store.create_item(*task, "T1");
    t2 = store.create_item(*task, "T2");
    ASSERT_TRUE(store.collection_insert(*road, tasks(), 0, {t1->GetId()}));
    server.attach(&store);
    thread = server.allocate_qthread("0", 2, nullptr);
    server.set_main_thread(thread);
    thread->commit_transaction(false, true);
    viz_sensor_controller.attach(&server);
    viz_sensor_controller.set_evaluator(&evaluator);
    viz_sensor_controller.set_collection_sensor_manager(&manager);
    client.sensor_set_sensor_class(&counting_class());
    client.SetDataItem(road);
    g_calls = 0;
  }
  void TearDown() override {
    client.SensorSetExpression(count_sensor.id, "");
    viz_sensor_controller.forget_client(client);
    viz_sensor_controller.set_collection_sensor_manager(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    viz_sensor_controller.attach(nullptr);
    server.attach(nullptr);
  }
  std::size_t tasks() const { return static_cast<std::size_t>(project->get_property_index("Tasks")); }
  bool watched(kernel::qItem* owner) const { return manager.IsWatched(owner->get_collection(tasks())); }

  kernel::qStore store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  Basic_sensor_evaluator evaluator{store};
  CDPSensorManager manager{viz_sensor_controller};
  CFitClient client;
  kernel::qType* task = nullptr;
  kernel::qType* project = nullptr;
  kernel::qItem *road = nullptr, *other = nullptr, *t1 = nullptr, *t2 = nullptr;
};

TEST_F(Dp_sensor_manager, ACollectionIsWatchedWhileASensorReadsIt) {
  EXPECT_TRUE(manager.watched().empty());
  ASSERT_TRUE(client.SensorSetExpression(count_sensor.id, "self.Tasks.Count", true));
  EXPECT_EQ(client.SensorGetValue(count_sensor.id).to_long(), 1);
  EXPECT_TRUE(watched(road));
  EXPECT_FALSE(watched(other));
  EXPECT_EQ(manager.watched().size(), 1u);
  // a second reader of the same collection watches it once
  CFitClient second;
  second.sensor_set_sensor_class(&counting_class());
  second.SetDataItem(road);
  ASSERT_TRUE(second.SensorSetExpression(count_sensor.id, "self.Tasks.Count", true));
  (void)second.SensorGetValue(count_sensor.id);
  EXPECT_EQ(manager.watched().size(), 1u);
  viz_sensor_controller.forget_client(second);
  EXPECT_TRUE(watched(road));  // the first still reads it
  // the expression that reads it goes: unwatched
  ASSERT_TRUE(client.SensorSetExpression(count_sensor.id, "self.Name", true));
  (void)client.SensorGetValue(count_sensor.id);
  EXPECT_FALSE(watched(road));
}

TEST_F(Dp_sensor_manager, ElementsAddedElsewhereReachTheSensorsReadingTheCollection) {
  ASSERT_TRUE(client.SensorSetExpression(count_sensor.id, "self.Tasks.Count", true));
  (void)client.SensorGetValue(count_sensor.id);
  ASSERT_TRUE(store.collection_insert(*road, tasks(), 1, {t2->GetId()}));
  EXPECT_EQ(viz_sensor_controller.on_idle(), 1u);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(client.SensorGetValue(count_sensor.id).to_long(), 2);
}

TEST_F(Dp_sensor_manager, ATypePropertyChangeInformsTheSensorsOfItsWatchedCollectionsOnly) {
  ASSERT_TRUE(client.SensorSetExpression(count_sensor.id, "self.Tasks.Count", true));
  (void)client.SensorGetValue(count_sensor.id);
  ASSERT_EQ(viz_sensor_controller.queued_count(), 0u);
  const struct {
    const char* name;
    const kernel::qType* type;
    std::size_t property;
    std::size_t queued;
  } cases[] = {
      {"another property of the type", nullptr, 0, 0},
      {"the property on another type", nullptr, 1, 0},
      {"the collection's property", nullptr, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const kernel::qType& type = c.property == 1 ? *task : *project;
    const std::size_t property = c.property == 0 ? static_cast<std::size_t>(project->get_property_index("Name")) : tasks();
    viz_sensor_controller.type_property_changed(type, property);
    EXPECT_EQ(viz_sensor_controller.queued_count(), c.queued);
  }
}

TEST_F(Dp_sensor_manager, ADeletedOwnersCollectionLeavesTheList) {
  client.SetDataItem(other);
  ASSERT_TRUE(client.SensorSetExpression(count_sensor.id, "self.Tasks.Count", true));
  (void)client.SensorGetValue(count_sensor.id);
  ASSERT_TRUE(watched(other));
  kernel::qCollection* gone = other->get_collection(tasks());
  ASSERT_TRUE(store.delete_item(*other));
  EXPECT_FALSE(manager.IsWatched(gone));
  EXPECT_TRUE(manager.watched().empty());
}

}  // namespace

TEST_F(Dp_sensor_manager, AnExpressionsItemOrCollectionIsReachedThroughTheDocumentsPort) {
  ASSERT_TRUE(store.collection_insert(*road, tasks(), 1, {t2->GetId()}));
  // an item: a document item on it
  counted_ptr<CFitServer> item = client.EvaluateServer("self");
  ASSERT_NE(item.get(), nullptr);
  ASSERT_NE(dynamic_cast<CEntityDocItem*>(item.get()), nullptr);
  EXPECT_EQ(item->GetDocItem(), road);
  CFitClient* source = nullptr;
  EXPECT_EQ(item->get_data_server(source), 1);
  EXPECT_EQ(source, item.get());
  // a collection property: its owner is the data object, its elements the data servers, in order
  counted_ptr<CFitServer> all = client.EvaluateServer("self.Tasks");
  ASSERT_NE(all.get(), nullptr);
  EXPECT_EQ(all->GetDocItem(), road);
  ASSERT_EQ(all->data_server_count(), 2u);
  EXPECT_EQ(all->GetServer(1)->GetDocItem(), t1);
  EXPECT_EQ(all->GetServer(2)->GetDocItem(), t2);
  EXPECT_EQ(all->get_data_server(source), 2);
  EXPECT_EQ(source, all.get());
  // one element: the port answers as its own data object
  counted_ptr<CFitServer> one = CDPSensorManager(viz_sensor_controller).CreateCollectionPort(*other->get_collection(tasks()));
  ASSERT_NE(one.get(), nullptr);
  EXPECT_EQ(one->get_data_server(source), 1);
  EXPECT_EQ(source, one.get());
  // what is neither gives no port; nor does a document without ports
  for (const char* expression : {"self.Name", "1 + 1", "self.NoSuchThing", "", "  "}) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(client.EvaluateServer(expression).get(), nullptr);
  }
  viz_sensor_controller.set_collection_sensor_manager(nullptr);
  EXPECT_EQ(client.EvaluateServer("self").get(), nullptr);
  EXPECT_EQ(client.EvaluateServer("self.Tasks").get(), nullptr);
}

TEST_F(Dp_sensor_manager, ASelectionServerAnswersAsASelectionOnlyWithSeveralItems) {
  counted_ptr<CEntityDocItem> first = CEntityDocItem::CreateItemCommunicator(store, *t2);
  counted_ptr<CEntityDocItem> second = CEntityDocItem::CreateItemCommunicator(store, *t1);
  Fit_selection_server selection;
  selection.SetMultiDataServers(0, 1);
  CFitClient follower;
  follower.link(&selection, 0, 0);
  CFitClient* source = nullptr;
  EXPECT_EQ(follower.get_data_server(source), 0);
  EXPECT_EQ(source, nullptr);
  selection.link(first.get(), 0, 0);
  EXPECT_EQ(follower.get_data_server(source), 1);
  EXPECT_EQ(source, first.get());
  selection.link(second.get(), 0, 1);
  EXPECT_EQ(follower.get_data_server(source), 2);
  EXPECT_EQ(source, &selection);
  EXPECT_EQ(follower.GetDocItem(), t2);  // its data object is the first selected
  // a plain server of several data servers answers its first one's item
  CFitServer plain;
  plain.SetMultiDataServers({first.get(), second.get()});
  EXPECT_EQ(plain.get_data_server(source), 1);
  EXPECT_EQ(source, first.get());
  // a client with a data object of its own answers itself
  EXPECT_EQ(client.get_data_server(source), 1);
  EXPECT_EQ(source, &client);
}
