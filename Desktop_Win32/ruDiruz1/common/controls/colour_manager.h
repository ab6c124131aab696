#pragma once
// The palette of colours a project document offers to its palette controls:
// the store list read from a collection of colour items and the generated
// grid, a palette mode that says which one the controls show, and sensors
// that rebuild or re-sort the lists when the project changes them.
//
// Is linked to the application while its view is active and becomes the application's data server
// (`CVQApp::GetApplicationServer`, installed at start-up as `application_data_server`).

#include <cstdint>
#include <string>
#include <vector>

#include "common/controls/colour_palette.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/zoZE010/counted_ptr.h"

namespace kernel {
class qCollection;
}

// A control that shows the manager's colours: told to repaint, and to forget
// the manager when it goes first.
class iPalette_control {
public:
  virtual ~iPalette_control() = default;
  virtual void InvalidatePalette() = 0;
  virtual void ClearColorManager() = 0;
};

// The application's own data server, to which the managers link (null without one).
void set_application_data_server(CFitServer* server) noexcept;
[[nodiscard]] CFitServer* application_data_server() noexcept;

class CColorManager : public CFitServer {
public:
  static constexpr std::uint32_t invalid_colour = 0x20000000u;
  static iSensor_class& sensor_class();
  static iSensor_id colours_sensor, sorting_kind_sensor, reload_sensor, palette_mode_sensor;

  explicit CColorManager(const iSensor_class* sensor_class = nullptr);
  ~CColorManager() override;

  void Attach(iStore_document* document);
  void LoadSettings();

  [[nodiscard]] int GetPaletteMode() const noexcept { return m_nPaletteMode; }
  int SetPaletteMode(int mode);
  [[nodiscard]] int GetColorCount(int list);
  [[nodiscard]] std::uint32_t GetColor(int index, int list);
  [[nodiscard]] std::string GetColorName(int index, int list);
  void GetColorComponents(int index, int list, std::int16_t& hue, std::int16_t& saturation, std::int16_t& value) const;
  [[nodiscard]] int GetSortedHue();
  [[nodiscard]] int GetSortedValue();
  [[nodiscard]] int GetSortedSaturation();
  [[nodiscard]] int GetSortingKind() const noexcept { return m_sort.kind; }
  void EnsureList(int list);
  [[nodiscard]] std::uint32_t GetGradientColor(int step, int total) const { return gradient_colour(step, total); }
  int FindNearestColor(std::int16_t hue, std::int16_t value, std::int16_t saturation, int list, double& rgb_distance);

  // Stores the colour and writes it back to its item; false when the index is
  // outside the store list or the item refused the statement.
  bool SetColor(int index, std::int16_t hue, std::int16_t value, std::int16_t saturation, const std::string& name);
  void RefreshColor(std::int16_t index);
  void ReloadColors();
  [[nodiscard]] kernel::qCollection* GetColorsCollection();
  void RemoveAllColors();
  [[nodiscard]] CFitServer* GetCommunicator(int index) const;
  void SetCommunicator(CFitServer* communicator, int index);

  int AddPaletteControl(iPalette_control* control);
  void RemovePaletteControl(iPalette_control* control);
  void CompactPaletteControls();
  void InvalidatePaletteControls();
  [[nodiscard]] std::size_t PaletteControlCount() const noexcept { return m_controls.size(); }

  // Sensor handlers.
  void OnColorsChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnSortingKindChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnReloadIndicatorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void OnPaletteModeChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

  // The expressions, as the project set them.
  std::string m_sCollectionExpr = "Settings.Colors";
  std::string m_sHueExpr = "self.H";
  std::string m_sSaturationExpr = "self.S";
  std::string m_sValueExpr = "self.V";
  std::string m_sNameExpr = "self.Name";
  std::string m_sPaletteModeExpr = "g_nPaletteMode";

private:
  std::vector<SColorInfo>& ListOf(int list) { return list ? m_store : m_generated; }
  const std::vector<SColorInfo>& ListOf(int list) const { return list ? m_store : m_generated; }
  SColorInfo read_colour(CFitServer& communicator);
  long sensor_long(std::int32_t id);

  iStore_document* m_pDocument = nullptr;
  std::vector<iPalette_control*> m_controls;
  std::vector<counted_ptr<CFitServer>> m_communicators;
  SColorSortSettings m_sort;
  int m_nPaletteMode = 0;
  std::uint32_t m_nListFlags = 0;  // 1 store list loaded, 2 generated list built
  std::vector<SColorInfo> m_store;
  std::vector<SColorInfo> m_generated;
};
