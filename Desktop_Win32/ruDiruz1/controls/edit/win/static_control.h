#pragma once
// The data-bound static text of repository dialogs and pages: its caption is
// a Basic expression whose value it shows; with a font record it paints
// itself in a font and colour that may come from expressions too, and a
// caption of exactly "self" over a font object previews that font.

#include <string>

#include "common/controls/fit_dlg_control.h"
#include "controls/edit/text_control_rules.h"
#include "controls/windowless/win/parent_drawn.h"
#include "platform/afx/afxwin.h"

inline constexpr const char* static_control_class = "VQStatic";

class CVQStatic : public CWnd, public CFitDlgControl, public iParent_drawn {
public:
  static iSensor_class& sensor_class();
  // caption, bold, italic, underline, strike-out, face name, size, colour
  static iSensor_id caption_sensor, bold_sensor, italic_sensor, underline_sensor, strike_out_sensor, face_sensor,
      size_sensor, colour_sensor;

  explicit CVQStatic(const iSensor_class* subclass = nullptr);
  ~CVQStatic() override;

  // Style code 2 right-aligns, 6 centres; with own_class the window is a
  // "VQStatic", else a standard static.
  virtual BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id, bool own_class);
  // A static with no window of its own: the parent draws it in its paint
  // (Windowless_statics) at the rectangle, in the parent's font, the way a
  // standard static draws itself. False without a parent window.
  bool CreateWindowless(const std::string& text, const RECT& rect, CWnd* parent, UINT id);
  [[nodiscard]] bool IsWindowless() const noexcept { return m_bWindowless; }
  [[nodiscard]] const RECT& GetWindowlessRect() const noexcept { return m_rcWindowless; }
  // A windowless static takes a window of its own after all (another
  // window lies over its place); false when none could be made.
  bool TakeWindow();
  // Moves a windowless static, repainting where it was and where it goes.
  void MoveWindowless(const RECT& rect);
  // Draws a windowless static into a device context of its parent's client
  // area; nothing when it is hidden.
  void PaintWindowless(HDC dc);
  // --- drawn by its parent
  [[nodiscard]] const RECT& DrawnRect() const override { return m_rcWindowless; }
  void MoveDrawn(const RECT& rect) override { MoveWindowless(rect); }
  void DrawInParent(HDC dc) override { PaintWindowless(dc); }
  // The text it shows: its window's text, or what a windowless one drew last.
  [[nodiscard]] std::string GetShownText();
  void SetStyleCode(int code) noexcept { m_nStyleCode = code; }
  [[nodiscard]] int GetStyleCode() const noexcept { return m_nStyleCode; }
  void SetCaptionExpression(std::string expression);
  // Null switches the control's own painting off (the font stays).
  void SetFontSpec(const static_rules::Font_record* record);
  // Bold, size, italic, underline, strike-out, face and colour, in that order.
  void SetFontExpressions(const std::string (&texts)[7]);

  [[nodiscard]] bool IsFontPreview() const noexcept { return m_bFontPreview; }
  [[nodiscard]] bool PaintsItself() const noexcept { return m_bCustomFont; }
  [[nodiscard]] const LOGFONTA& GetLogFont() const noexcept { return m_font; }

  [[nodiscard]] std::string GetDisplayText();
  [[nodiscard]] COLORREF GetTextColour();

  // --- the data-bound control
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;
  bool UpdateState(bool force) override;
  const char* GetWindowClassName() const override { return m_bOwnClass ? static_control_class : "STATIC"; }
  void OnCaptionChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);
  void OnFontChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);
  void OnColourChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t);

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnWindowPosChanging(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  enum { bold_text, size_text, italic_text, underline_text, strike_out_text, face_text, colour_text };
  [[nodiscard]] bool window_exists() const { return m_hWnd && ::IsWindow(m_hWnd); }
  // A window or, windowless, a parent window to draw in.
  [[nodiscard]] bool shown_somewhere() const;
  // Repaints the static (its rectangle in the parent when windowless).
  void invalidate_shown(bool erase);
  [[nodiscard]] static iSensor_id& sensor_of_text(int text);
  [[nodiscard]] static_rules::Font_choice choice();
  void RebuildFont();
  void ApplyFontExpressions();
  void PrimeFontSensors();
  void StartFontPreview();

  int m_nStyleCode = 0;
  std::string m_sCaption;
  bool m_bNoCaption = true;
  bool m_bOwnClass = false;
  bool m_bWindowless = false;
  RECT m_rcWindowless{};
  std::string m_sShownText;  // windowless: the text drawn last
  bool m_bFontPreview = false;
  std::string m_sFontTexts[7];
  LOGFONTA m_font{};
  HFONT m_hFont = nullptr;
  bool m_bCustomFont = false;
  static_rules::Font_record m_record;
};
