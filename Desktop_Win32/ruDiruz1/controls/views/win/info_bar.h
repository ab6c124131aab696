#pragma once
// The information bar at the top of the property explorer: the item shown,
// its icon and title in the colours and font the store's template gives, and,
// while the desktop list is on, three small caption buttons at its right end
// (close, minimise, dot) that act on the desktop's current entry.
//
// What it shows comes from nine sensors (class "CInfoBarCtrl"): 1 visible,
// 2 title ("self"), 3 icon ("50"), 4 text colour, 5 background colour, 6 font
// face, 7 font size in points, 8 bold, 9 italic. A template is registered per
// document (`register_info_bar_for_document`); its "number=expression" lines set them.

#include <cstdint>
#include <memory>
#include <string>

#include "controls/pickers/win/basic_button.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/binding/fit_client.h"

class iStore_document;
class CInfoBarCtrl;

inline constexpr const char* info_bar_class = "VQInfoBarCtrl";
bool register_info_bar_class();

// What the bar's buttons reach of the desktop list (installed by the shell).
class iInfo_bar_desktop {
public:
  virtual ~iInfo_bar_desktop() = default;
  [[nodiscard]] virtual bool IsEnabled(iStore_document* document) const = 0;
  virtual void CloseCurrentEntry() = 0;
  virtual void MinimiseCurrentEntry() = 0;
  virtual void ShowDesktop() = 0;
};
void set_info_bar_desktop(iInfo_bar_desktop* desktop) noexcept;
[[nodiscard]] iInfo_bar_desktop* info_bar_desktop() noexcept;

class CInfoBarButton : public CPushButton {
public:
  static constexpr int close_glyph = 0;
  static constexpr int minimise_glyph = 1;
  static constexpr int dot_glyph = 9;
  explicit CInfoBarButton(int glyph) : m_nGlyph(glyph) {}
  [[nodiscard]] int glyph() const noexcept { return m_nGlyph; }
  void DrawBody(HDC dc, const RECT& rc) override;
  void OnBodyClick() override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  int m_nGlyph;
};

class CInfoBarCtrl : public CWnd, public CFitServer {
public:
  enum Sensor : std::int32_t {
    visible_sensor = 1,
    title_sensor,
    icon_sensor,
    text_colour_sensor,
    background_sensor,
    font_face_sensor,
    font_size_sensor,
    bold_sensor,
    italic_sensor
  };
  static iSensor_class& sensor_class();

  explicit CInfoBarCtrl(const iSensor_class* sensor_class = nullptr);
  ~CInfoBarCtrl() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Takes the template's sensor expressions, shows or hides the bar by its
  // visibility and, on a desktop, makes the three buttons (once).
  void CreateButtons(std::uint32_t template_number);
  // From now on the bar stays shown whatever the visibility sensor says.
  void ShowBar(bool on);
  // Reads the title again; with redraw a changed title repaints at once.
  void RefreshFromSensor(bool redraw);
  // What the bar shows changed as a whole (another item): every sensor is read again.
  void OnShownChanged();
  [[nodiscard]] bool IsForcedVisible() const noexcept { return m_bForcedVisible; }
  [[nodiscard]] CInfoBarButton* close_button() const noexcept { return m_pClose.get(); }
  [[nodiscard]] CInfoBarButton* minimize_button() const noexcept { return m_pMinimize.get(); }
  [[nodiscard]] CInfoBarButton* dot_button() const noexcept { return m_pDot.get(); }
  void LayoutButtons();

  // The font the bar draws its title with (the caller deletes it).
  [[nodiscard]] HFONT MakeTitleFont(HDC dc);
  [[nodiscard]] COLORREF BackgroundColour();
  [[nodiscard]] std::string TitleText();
  // How many times the bar was painted (a repaint shows as a change).
  [[nodiscard]] int paint_count() const noexcept { return m_nPaints; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void on_visibility(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);
  void on_look(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);
  void apply_visibility();
  void paint();
  [[nodiscard]] long whole(std::int32_t sensor);
  [[nodiscard]] bool has_expression(std::int32_t sensor) const;

  std::unique_ptr<CInfoBarButton> m_pClose;
  std::unique_ptr<CInfoBarButton> m_pMinimize;
  std::unique_ptr<CInfoBarButton> m_pDot;
  bool m_bForcedVisible = false;
  int m_nPaints = 0;
  std::string m_strShownTitle;
};

// The template number registered for a document (0: none).
[[nodiscard]] std::uint32_t info_bar_for_document(const iStore_document* document);
// Registers the number for the document and rebuilds every live bar of it;
// answers how many it rebuilt.
int register_info_bar_for_document(std::uint32_t template_number, iStore_document* document);
// The bars of a document forget it (it closes).
void forget_info_bar_for_document(const iStore_document* document);
