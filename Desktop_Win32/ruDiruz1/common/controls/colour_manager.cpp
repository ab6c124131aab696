/*
 * Serves palette controls with two colour lists: a stored one read from a document collection
 * through one communicator per item, and a generated one built from the sort settings. Attach
 * links the manager to the application's data server, remembers the document and sets the sensor
 * expressions; the sensor handlers then reload, re-sort or switch the mode and invalidate the
 * registered controls. EnsureList fills a list on first use. ReloadColors fills m_communicators
 * and m_store in the same order, so one index selects both a colour and the communicator that
 * reads and writes it.
 */
#include "common/controls/colour_manager.h"

#include <algorithm>
#include <string_view>

#include "platform/kernel/basic/basic_quote.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/vudure/entity_doc_item.h"

namespace {

// Shared by all managers and not deleted here. Attach reads it, so it has to be set before a
// manager is attached.
CFitServer* g_application_server = nullptr;

// Bits of m_nListFlags, one per list, so that either list can be filled without the other; with
// both filled the value is 3.
constexpr std::uint32_t store_list_loaded = 1;
constexpr std::uint32_t generated_list_built = 2;

// The collection a Basic value stands for, null for anything else.
kernel::qCollection* collection_of(const basic_value& value) {
  if (!value.is_object() || !value.object()) return nullptr;
  auto* collection = dynamic_cast<kernel::Basic_store_collection*>(value.object().get());
  return collection ? &collection->collection() : nullptr;
}

}  // namespace

void set_application_data_server(CFitServer* server) noexcept { g_application_server = server; }
CFitServer* application_data_server() noexcept { return g_application_server; }

iSensor_id CColorManager::colours_sensor{0};
iSensor_id CColorManager::sorting_kind_sensor{4};
iSensor_id CColorManager::reload_sensor{5};
iSensor_id CColorManager::palette_mode_sensor{10};

iSensor_class& CColorManager::sensor_class() {
  static iSensor_class c("CColorManager", nullptr, 0, 4, 0);
  // The initialiser of a static local runs once, so the sensors are registered on the first call
  // and not again for later managers.
  static const bool registered = [] {
    c.register_sensor(colours_sensor, 0x408, &sensor_member_handler<CColorManager, &CColorManager::OnColorsChanged>);
    c.register_sensor(sorting_kind_sensor, 0x48,
                      &sensor_member_handler<CColorManager, &CColorManager::OnSortingKindChanged>);
    c.register_sensor(reload_sensor, 0x48,
                      &sensor_member_handler<CColorManager, &CColorManager::OnReloadIndicatorChanged>);
    c.register_sensor(palette_mode_sensor, 0x48,
                      &sensor_member_handler<CColorManager, &CColorManager::OnPaletteModeChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

CColorManager::CColorManager(const iSensor_class* sensor_class) : CFitServer(1, -1, 0, 0, 0) {
  // A caller may supply its own sensor class; null selects the one of CColorManager.
  sensor_set_sensor_class(sensor_class ? sensor_class : &CColorManager::sensor_class());
}

CColorManager::~CColorManager() {
  // ClearColorManager must not add or remove controls of this manager, because that would change
  // the vector during the loop.
  for (iPalette_control* control : m_controls)
    if (control) control->ClearColorManager();
  m_controls.clear();
  m_pDocument = nullptr;
}

void CColorManager::Attach(iStore_document* document) {
  link(application_data_server(), 0, 1);
  SetDataServer(application_data_server());
  // The document must be stored before LoadSettings runs, since the interpreter is taken from it.
  m_pDocument = document;
  LoadSettings();
}

long CColorManager::sensor_long(std::int32_t id) { return SensorGetValue(id).to_long(); }

void CColorManager::LoadSettings() {
  if (Viz_interpreter* basic = m_pDocument ? m_pDocument->basic_interpreter() : nullptr) {
    // Pairs the name of a Basic global with the member that receives its text, so another
    // configurable expression needs just one more entry.
    const std::pair<std::string_view, std::string*> globals[] = {{"g_sColorsCollectionExpr", &m_sCollectionExpr},
                                                                 {"g_sColorHExpr", &m_sHueExpr},
                                                                 {"g_sColorSExpr", &m_sSaturationExpr},
                                                                 {"g_sColorVExpr", &m_sValueExpr},
                                                                 {"m_sColorNameExpr", &m_sNameExpr},
                                                                 {"g_sColorModeIndicatorExpr", &m_sPaletteModeExpr}};
    for (const auto& [name, member] : globals) {
      // The try block sits inside the loop so that one failing global does not keep the following
      // ones from being read.
      try {
        const basic_value value = basic->GetValue(name);
        // An empty or null global also leaves the member's present expression in place.
        if (!value.is_empty() && !value.is_null()) *member = value.to_string();
      } catch (const std::exception&) {
        // an unusable global leaves the expression as it is
      }
    }
  }
  // Elements added to or removed from the collection count as a change of it.
  SensorSetExpression(colours_sensor.id, m_sCollectionExpr, true, true);
  SensorSetExpression(palette_mode_sensor.id, m_sPaletteModeExpr);
  // The mode is read through the sensor, so its expression has to be set first.
  SetPaletteMode(static_cast<int>(sensor_long(palette_mode_sensor.id)));
  // The value read next is dropped; m_sort.kind takes over the setting in OnSortingKindChanged.
  SensorSetExpression(sorting_kind_sensor.id, "settings.ColorSortingKind");
  (void)SensorGetValue(sorting_kind_sensor.id);
  SensorSetExpression(reload_sensor.id, "g_sColorRedeadIndicator");
  (void)SensorGetValue(reload_sensor.id);
}

// Returns the mode in force before the call. Controls are invalidated only if the mode changes, so
// setting the same mode again is cheap.
int CColorManager::SetPaletteMode(int mode) {
  const int previous = m_nPaletteMode;
  if (mode != m_nPaletteMode) {
    m_nPaletteMode = mode;
    InvalidatePaletteControls();
  }
  return previous;
}

void CColorManager::EnsureList(int list) {
  // Any nonzero list means the stored colours, 0 the generated ones.
  if (list) {
    if (!(m_nListFlags & store_list_loaded)) {
      // ReloadColors does not set the flag itself, so a reload by a sensor before the first use is
      // followed by another one here. It also invalidates the controls, which can therefore happen
      // while a control is asking for its first colour.
      ReloadColors();
      m_nListFlags |= store_list_loaded;
    }
  } else if (!(m_nListFlags & generated_list_built)) {
    // Built once; a later change of the sorting kind reorders this list instead of building it
    // again.
    m_generated = build_generated_colours(m_sort);
    sort_colours(m_generated, m_sort);
    m_nListFlags |= generated_list_built;
  }
}

int CColorManager::GetColorCount(int list) {
  EnsureList(list);
  return static_cast<int>(ListOf(list).size());
}

std::uint32_t CColorManager::GetColor(int index, int list) {
  EnsureList(list);
  const auto& colours = ListOf(list);
  // With three colours the valid indexes are 0 to 2; anything else, and any index into an empty
  // list, gives invalid_colour.
  if (index < 0 || index >= static_cast<int>(colours.size())) return invalid_colour;
  const SColorInfo& c = colours[static_cast<std::size_t>(index)];
  // HVS2RGB takes the value before the saturation, unlike read_colour, which fills saturation
  // first; swapped arguments would still compile.
  return HVS2RGB(c.hue, c.value, c.saturation);
}

std::string CColorManager::GetColorName(int index, int list) {
  EnsureList(list);
  const auto& colours = ListOf(list);
  if (index < 0 || index >= static_cast<int>(colours.size())) return {};
  return colours[static_cast<std::size_t>(index)].name;
}

// Being const, this cannot call EnsureList: a list not yet filled is read as it stands. For an
// index out of range the three outputs keep what the caller put in them, so they should be
// initialised beforehand.
void CColorManager::GetColorComponents(int index, int list, std::int16_t& hue, std::int16_t& saturation,
                                       std::int16_t& value) const {
  const auto& colours = ListOf(list);
  if (index < 0 || index >= static_cast<int>(colours.size())) return;
  const SColorInfo& c = colours[static_cast<std::size_t>(index)];
  hue = c.hue;
  saturation = c.saturation;
  value = c.value;
}

int CColorManager::GetSortedHue() {
  EnsureList(0);
  // The answer belongs to the primary dimension of the current sort, not to a fixed component; the
  // next two methods do the same for the secondary and tertiary dimensions.
  return dimension_steps(m_sort, sort_dimensions(m_sort).primary);
}

int CColorManager::GetSortedValue() {
  EnsureList(0);
  return dimension_steps(m_sort, sort_dimensions(m_sort).secondary);
}

int CColorManager::GetSortedSaturation() {
  EnsureList(0);
  return dimension_steps(m_sort, sort_dimensions(m_sort).tertiary);
}

int CColorManager::FindNearestColor(std::int16_t hue, std::int16_t value, std::int16_t saturation, int list,
                                    double& rgb_distance) {
  // Without this a search before the first use would run over an empty list.
  EnsureList(list);
  return find_nearest_colour(ListOf(list), hue, value, saturation, rgb_distance);
}

bool CColorManager::SetColor(int index, std::int16_t hue, std::int16_t value, std::int16_t saturation,
                             const std::string& name) {
  // The list is not loaded here, so before the first load each index is out of range and the call
  // returns false.
  if (index < 0 || index >= static_cast<int>(m_store.size())) return false;
  SColorInfo& c = m_store[static_cast<std::size_t>(index)];
  // The cached colour changes before the document is written, so a false result from below this
  // point does not mean that the cache kept its old values.
  c.hue = hue;
  c.saturation = saturation;
  c.value = value;
  c.name = name;
  CFitServer* communicator = GetCommunicator(index);
  if (!communicator) return false;
  // The name goes in as a string literal; each component to its own expression.
  const std::string statement = m_sNameExpr + " = " + basic_quote_string_literal(name) + " : " + m_sHueExpr + " = " +
                                std::to_string(hue) + " : " + m_sSaturationExpr + " = " + std::to_string(saturation) +
                                " : " + m_sValueExpr + " = " + std::to_string(value);
  // Hue 10, saturation 20 and value 30 give four assignments joined by colons: the quoted name,
  // then 10, 20 and 30. The item's communicator runs them as one text, so the same expressions
  // serve every item.
  return communicator->RunStatement(statement);
}

SColorInfo CColorManager::read_colour(CFitServer& communicator) {
  SColorInfo c;
  auto number = [&](const std::string& expression) -> std::int16_t {
    variant v;
    // A component that cannot be evaluated becomes 0, and a failed name below becomes an empty
    // string, so a colour is returned in any case.
    if (!communicator.Evaluate(v, expression, 32)) return 0;
    return static_cast<std::int16_t>(v.to_long());
  };
  c.hue = number(m_sHueExpr);
  c.saturation = number(m_sSaturationExpr);
  c.value = number(m_sValueExpr);
  variant name;
  c.name = communicator.Evaluate(name, m_sNameExpr, 32) ? name.to_string().str() : std::string();
  return c;
}

void CColorManager::RefreshColor(std::int16_t index) {
  if (index < 0 || index >= static_cast<int>(m_store.size())) return;
  // Without a communicator the cached colour stays as it is, yet the controls are still
  // invalidated.
  if (CFitServer* communicator = GetCommunicator(index))
    m_store[static_cast<std::size_t>(index)] = read_colour(*communicator);
  InvalidatePaletteControls();
}

// A missing document or interpreter, a failed evaluation and a value that is no collection all
// give null, so callers need a single check.
kernel::qCollection* CColorManager::GetColorsCollection() {
  Viz_interpreter* basic = m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
  if (!basic) return nullptr;
  try {
    return collection_of(basic->Evaluate(m_sCollectionExpr));
  } catch (const std::exception&) {
    return nullptr;
  }
}

void CColorManager::ReloadColors() {
  // Both lists are emptied before the collection is looked up, so a missing collection leaves no
  // colours rather than outdated ones.
  m_communicators.clear();
  m_store.clear();
  kernel::qCollection* collection = GetColorsCollection();
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  if (collection && store) {
    for (std::int32_t i = 0; i < collection->GetItemsNo(); ++i) {
      kernel::qItem* item = collection->GetItemAtPos(i);
      // Skipped positions close up: with items at 0 and 2 and none at 1, the communicators get
      // indexes 0 and 1. A colour index is therefore not always a collection position.
      if (!item) continue;
      counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(*store, *item);
      // The controller is set before read_colour evaluates anything through the communicator.
      communicator->SetSensorController(&sensor_controller());
      m_communicators.emplace_back(communicator.get());
    }
    // Reading in communicator order gives each colour the index of its communicator, which
    // SetColor and RefreshColor depend on.
    for (auto& communicator : m_communicators) m_store.push_back(read_colour(*communicator));
  }
  InvalidatePaletteControls();
}

void CColorManager::RemoveAllColors() {
  // This empties the document's collection; the cached colours stay until the next ReloadColors.
  if (kernel::qCollection* collection = GetColorsCollection()) collection->RemoveAllElements();
}

CFitServer* CColorManager::GetCommunicator(int index) const {
  if (index < 0 || index >= static_cast<int>(m_communicators.size())) return nullptr;
  return m_communicators[static_cast<std::size_t>(index)].get();
}

void CColorManager::SetCommunicator(CFitServer* communicator, int index) {
  // Index -1 appends, an existing index replaces, and any other is ignored. m_store is not
  // touched, so RefreshColor has to follow a replacement to reread the colour.
  if (index == -1) {
    m_communicators.emplace_back(communicator);
  } else if (index >= 0 && index < static_cast<int>(m_communicators.size())) {
    m_communicators[static_cast<std::size_t>(index)] = communicator;
  }
}

// Returns the number of entries before the call. For a new control that is its index, but with
// three entries a control already registered also gets 3.
int CColorManager::AddPaletteControl(iPalette_control* control) {
  const int before = static_cast<int>(m_controls.size());
  if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end()) m_controls.push_back(control);
  return before;
}

void CColorManager::RemovePaletteControl(iPalette_control* control) {
  auto it = std::find(m_controls.begin(), m_controls.end(), control);
  // Erasing moves later controls down by one, so an index obtained from AddPaletteControl may no
  // longer fit.
  if (it != m_controls.end()) m_controls.erase(it);
}

void CColorManager::CompactPaletteControls() {
  // Below three entries null ones may remain, which is why the loops over m_controls test each
  // pointer.
  if (m_controls.size() < 3) return;
  m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), nullptr), m_controls.end());
  m_controls.shrink_to_fit();
}

void CColorManager::InvalidatePaletteControls() {
  // InvalidatePalette must not register or remove controls here, as that would invalidate the
  // loop's iterators.
  for (iPalette_control* control : m_controls)
    if (control) control->InvalidatePalette();
}

// One matching bit of the mask is enough for a reload; a change with none of the four is ignored.
void CColorManager::OnColorsChanged(std::int32_t, std::int32_t, std::uint32_t mask, std::int32_t) {
  // the value or validity of the collection changed
  if (mask & (sensor_change::value | sensor_change::invalid | sensor_change::valid | sensor_change::touched))
    ReloadColors();
}

void CColorManager::OnSortingKindChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  const long kind = sensor_long(sorting_kind_sensor.id);
  // A kind outside 0 to 2 keeps the previous one, and the list is then sorted by that.
  if (kind >= 0 && kind <= 2) m_sort.kind = static_cast<std::int32_t>(kind);
  // If the generated list is not built yet this sorts nothing, and EnsureList later uses the new
  // kind.
  sort_colours(m_generated, m_sort);
  InvalidatePaletteControls();
}

void CColorManager::OnReloadIndicatorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  // The indicator's value is not read; being notified is the whole signal.
  ReloadColors();
}

void CColorManager::OnPaletteModeChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  const long mode = sensor_long(palette_mode_sensor.id);
  // An unchanged mode is filtered out, which spares the controls a needless invalidation.
  if (mode != m_nPaletteMode) {
    m_nPaletteMode = static_cast<int>(mode);
    InvalidatePaletteControls();
  }
}
