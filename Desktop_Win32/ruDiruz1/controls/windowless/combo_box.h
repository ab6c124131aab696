// The windowless combo box: a sunken white field with a caption, an optional
// 16 x 16 icon and a drop button. What it shows and how its list opens are its
// host's: the combo decides from the mouse and keys when to open the list or
// start editing in place and hands that to its opener.
#pragma once

#include <string>

#include "controls/windowless/virtual_control.h"

class vcCombo_box;

// Opens the combo's list (modally; typed: the character that opened it, 0
// none; how: 0x1 from the keyboard, 0x2 pass the character even when 0) or
// edits its value in place, starting with `initial`.
class iVc_combo_opener {
public:
  virtual ~iVc_combo_opener() = default;
  virtual void open_list(vcCombo_box& combo, char typed, unsigned how) = 0;
  virtual void start_edit(vcCombo_box& combo, const std::string& initial) = 0;
};

namespace vc_combo_part {
inline constexpr int drop = 1;
inline constexpr int frame = 2;
inline constexpr int caption = 3;
inline constexpr int icon = 4;
}  // namespace vc_combo_part

namespace vc_combo_how {
inline constexpr unsigned keyboard = 0x1;
inline constexpr unsigned pass_typed = 0x2;
}  // namespace vc_combo_how

class vcCombo_box : public Virtual_control {
public:
  vcCombo_box() : vcCombo_box(0, {}, 0) {}
  vcCombo_box(int user_data, Vc_rect r, unsigned flags);

  void Draw(iVc_canvas& canvas) override;
  void SetRect(const Vc_rect& r) override;
  bool OnLButtonDown(unsigned flags, Vc_point p) override;
  bool OnLButtonDblClk(unsigned flags, Vc_point p) override;
  bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  bool OnChar(unsigned ch, unsigned repeat, unsigned flags);
  [[nodiscard]] Virtual_control* GetPart(int id) const;

  void SetListener(iVc_combo_opener* opener) noexcept { m_opener = opener; }
  // Kind 0 text, 3 and 7 editable, 8 hatch, 12 line, 20 super-line preview.
  void SetKind(int kind);
  [[nodiscard]] int GetKind() const noexcept { return m_kind; }
  [[nodiscard]] bool IsEditable() const noexcept { return m_kind == 3 || m_kind == 7; }
  void SetText(std::string text);
  [[nodiscard]] std::string GetText() const;
  void SetLabelParam(int p);
  [[nodiscard]] int GetLabelParam() const;
  // 0 hides the icon; the parts are laid out again at the next paint.
  void SetIcon(int icon_id);
  [[nodiscard]] bool HasIcon() const noexcept { return m_icon != 0; }
  void SetBackground(Vc_colour fill);
  // The focused look (fill and caption colour given), or the plain one.
  void SetFocusLook(bool focused, Vc_colour fill = 0xFFFFFF, Vc_colour text = 0);
  // The drop button pressed while the list is open.
  void SetListOpen(bool open);

private:
  void lay_out(const Vc_rect& r);
  vcButton m_drop;
  vcFrame m_frame;
  vcLabel m_caption;
  vcLabel m_icon_part;
  iVc_combo_opener* m_opener = nullptr;
  int m_kind = 0;
  int m_icon = 0;
  bool m_laid_out = false;
};
