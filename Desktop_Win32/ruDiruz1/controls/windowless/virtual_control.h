// Windowless controls: small controls a host window draws into its own paint
// and feeds with its mouse input (buttons, push buttons, frames, labels and
// the splitter). Portable: drawing goes through a canvas the host provides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Vc_point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Vc_point&, const Vc_point&) = default;
};

// Right and bottom are exclusive.
struct Vc_rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Vc_rect&, const Vc_rect&) = default;
};

using Vc_colour = std::uint32_t;  // 0x00BBGGRR

namespace vc_flag {
inline constexpr unsigned visible = 0x1;
inline constexpr unsigned highlighted = 0x2;
inline constexpr unsigned active = 0x4;
inline constexpr unsigned follows_splitters = 0x8;
inline constexpr unsigned moves_with_splitter = 0x10;
inline constexpr unsigned border = 0x100;       // frame
inline constexpr unsigned background = 0x200;   // frame fill; label: opaque text
inline constexpr unsigned gradient = 0x400;     // frame
inline constexpr unsigned style_mask = 0xFF000000;
inline constexpr unsigned style_flat = 0x01000000;
inline constexpr unsigned style_outlined = 0x02000000;
inline constexpr unsigned style_light = 0x04000000;
inline constexpr unsigned style_drop = 0x08000000;
inline constexpr unsigned left_edge = 0x01000000;  // frame: edge has its own colour
inline constexpr unsigned top_edge = 0x02000000;
inline constexpr unsigned right_edge = 0x04000000;
inline constexpr unsigned bottom_edge = 0x08000000;
}  // namespace vc_flag

namespace vc_kind {
inline constexpr int button = 0;
inline constexpr int frame = 1;
inline constexpr int combo = 2;
inline constexpr int label = 3;
inline constexpr int splitter = 4;
inline constexpr int push_button = 5;
}  // namespace vc_kind

// DrawText format bits the labels use.
namespace vc_format {
inline constexpr unsigned centred_line = 0x25;  // centre, vertical centre, single line
inline constexpr unsigned no_prefix = 0x800;
}  // namespace vc_format

// The label's font record: the face and weight; the height is always 8 points.
struct Vc_font {
  std::string face = "Arial";
  int weight = 500;
  int height = 0;
  friend bool operator==(const Vc_font&, const Vc_font&) = default;
};

// What the controls draw with (a device context on Windows).
class iVc_canvas {
public:
  virtual ~iVc_canvas() = default;
  virtual void fill_solid(const Vc_rect& r, Vc_colour colour) = 0;
  // The colour shaded across the rectangle by `shade`.
  virtual void fill_gradient(const Vc_rect& r, Vc_colour colour, int shade) = 0;
  virtual void line(Vc_point from, Vc_point to, Vc_colour colour, int pen_style, int width) = 0;
  virtual void polygon(const std::vector<Vc_point>& points, Vc_colour colour) = 0;
  virtual void text(const Vc_rect& r, const std::string& text, const Vc_font& font, unsigned format,
                    Vc_colour colour, bool opaque) = 0;
  // Hatch pattern `hatch` (0-based) on white in the rectangle.
  virtual void hatch(const Vc_rect& r, int hatch) = 0;
  virtual void icon(const Vc_rect& r, int icon_id) = 0;
};

class Virtual_control {
public:
  Virtual_control() = default;
  Virtual_control(int kind, int user_data, Vc_rect r, unsigned flags)
      : m_rect(r), m_flags(flags), m_user_data(user_data), m_kind(kind) {}
  virtual ~Virtual_control() = default;
  Virtual_control(const Virtual_control&) = delete;
  Virtual_control& operator=(const Virtual_control&) = delete;

  virtual void Draw(iVc_canvas& canvas) = 0;
  // Strict: the border pixels do not hit.
  [[nodiscard]] virtual bool HitTest(int x, int y) const;
  [[nodiscard]] bool HitTestPoint(Vc_point p) const { return HitTest(p.x, p.y); }
  [[nodiscard]] int GetUserData() const noexcept { return m_user_data; }
  void SetUserData(int v) noexcept { m_user_data = v; }
  [[nodiscard]] bool IsKind(int kind) const noexcept { return m_kind == kind; }
  [[nodiscard]] const Vc_rect& GetRect() const noexcept { return m_rect; }
  virtual void SetRect(const Vc_rect& r) { m_rect = r; }
  [[nodiscard]] int GetWidth() const noexcept { return m_rect.right - m_rect.left; }
  int SetWidth(int w);
  [[nodiscard]] int GetHeight() const noexcept { return m_rect.bottom - m_rect.top; }
  int SetHeight(int h);
  [[nodiscard]] Vc_point GetPosition() const noexcept { return {m_rect.left, m_rect.top}; }
  void MoveTo(Vc_point p);
  [[nodiscard]] unsigned GetFlags() const noexcept { return m_flags; }
  void AddFlags(unsigned bits) noexcept { m_flags |= bits; }
  void RemoveFlags(unsigned bits) noexcept { m_flags &= ~bits; }
  void ClearFlags() noexcept { m_flags = 0; }
  [[nodiscard]] bool IsVisible() const noexcept { return (m_flags & vc_flag::visible) != 0; }
  void SetVisible(bool on) noexcept { set_flag(vc_flag::visible, on); }
  [[nodiscard]] bool IsHighlighted() const noexcept { return (m_flags & vc_flag::highlighted) != 0; }
  void SetHighlighted(bool on) noexcept { set_flag(vc_flag::highlighted, on); }
  [[nodiscard]] bool IsActive() const noexcept { return (m_flags & vc_flag::active) != 0; }
  void SetActive(bool on) noexcept { set_flag(vc_flag::active, on); }
  // True when the control took the cursor at the point.
  virtual bool OnInput(Vc_point) { return false; }
  virtual bool OnLButtonDown(unsigned, Vc_point) { return false; }
  virtual bool OnLButtonDblClk(unsigned, Vc_point) { return false; }
  virtual bool OnKeyDown(unsigned, unsigned, unsigned) { return false; }

private:
  void set_flag(unsigned bit, bool on) noexcept { on ? AddFlags(bit) : RemoveFlags(bit); }
  Vc_rect m_rect;
  unsigned m_flags = 0;
  int m_user_data = 0;
  int m_kind = 0;
};

class vcFrame : public Virtual_control {
public:
  vcFrame() : Virtual_control(vc_kind::frame, 0, {}, 0) {}
  vcFrame(int user_data, Vc_rect r, unsigned flags) : Virtual_control(vc_kind::frame, user_data, r, flags) {}
  void Draw(iVc_canvas& canvas) override;
  [[nodiscard]] bool HitTest(int, int) const override { return false; }

  [[nodiscard]] int GetShade() const noexcept { return m_shade; }
  void SetShade(int s) noexcept { m_shade = s; }
  void SetFillColor(Vc_colour c) noexcept { m_fill = c; }
  [[nodiscard]] Vc_colour GetFillColor() const noexcept { return m_fill; }
  void SetBorderColor(Vc_colour c) noexcept { m_border = c; }
  [[nodiscard]] Vc_colour GetBorderColor() const noexcept { return m_border; }
  // Each edge colour also marks that edge as having its own colour.
  void SetLeftColor(Vc_colour c) noexcept { m_left = c, AddFlags(vc_flag::left_edge); }
  [[nodiscard]] Vc_colour GetLeftColor() const noexcept { return m_left; }
  void SetTopColor(Vc_colour c) noexcept { m_top = c, AddFlags(vc_flag::top_edge); }
  [[nodiscard]] Vc_colour GetTopColor() const noexcept { return m_top; }
  void SetRightColor(Vc_colour c) noexcept { m_right = c, AddFlags(vc_flag::right_edge); }
  [[nodiscard]] Vc_colour GetRightColor() const noexcept { return m_right; }
  void SetBottomColor(Vc_colour c) noexcept { m_bottom = c, AddFlags(vc_flag::bottom_edge); }
  [[nodiscard]] Vc_colour GetBottomColor() const noexcept { return m_bottom; }
  void DrawBorder(iVc_canvas& canvas);
  void DrawBackground(iVc_canvas& canvas);

private:
  Vc_colour m_fill = 0;
  Vc_colour m_border = 0;
  Vc_colour m_left = 0;
  Vc_colour m_top = 0;
  Vc_colour m_right = 0;
  Vc_colour m_bottom = 0;
  int m_shade = 0;
};

namespace vc_label_mode {
inline constexpr int text = 1;
inline constexpr int super_line = 2;
inline constexpr int icon = 3;
inline constexpr int line = 4;
inline constexpr int hatch = 5;
}  // namespace vc_label_mode

class vcLabel : public Virtual_control {
public:
  vcLabel() : Virtual_control(vc_kind::label, 0, {}, 0) {}
  vcLabel(int user_data, std::string text, Vc_rect r, unsigned flags)
      : Virtual_control(vc_kind::label, user_data, r, flags), m_text(std::move(text)) {}
  void Draw(iVc_canvas& canvas) override;
  [[nodiscard]] bool HitTest(int, int) const override { return false; }

  void SetLogFont(const Vc_font& font) { m_font = font; }
  [[nodiscard]] const Vc_font& GetLogFont() const noexcept { return m_font; }
  void SetText(std::string text) { m_text = std::move(text), m_parsed = false; }
  [[nodiscard]] const std::string& GetText() const noexcept { return m_text; }
  void SetFormat(unsigned f) noexcept { m_format = f; }
  [[nodiscard]] unsigned GetFormat() const noexcept { return m_format; }
  void ResetFont();
  void SetParam(int p) noexcept { m_param = p; }
  [[nodiscard]] int GetParam() const noexcept { return m_param; }
  void SetMode(int m) noexcept { m_mode = m, m_parsed = false; }
  [[nodiscard]] int GetMode() const noexcept { return m_mode; }
  void SetColor(Vc_colour c) noexcept { m_colour = c; }
  [[nodiscard]] Vc_colour GetColor() const noexcept { return m_colour; }

private:
  Vc_font m_font;
  std::string m_text;
  int m_param = 0;
  unsigned m_format = vc_format::no_prefix;
  Vc_colour m_colour = 0;
  int m_mode = vc_label_mode::text;
  bool m_parsed = false;
};

// A button built of parts for its style (the flags' high byte): a face frame
// (part 2), an outline (3) and a caption label (1).
class vcButton : public Virtual_control {
public:
  vcButton() : vcButton(0, Vc_rect{}, 0) {}
  vcButton(int user_data, Vc_rect r, unsigned flags) : vcButton(vc_kind::button, user_data, r, flags) {}
  vcButton(int user_data, std::string text, Vc_rect r, unsigned flags) : vcButton(user_data, r, flags) {
    SetText(std::move(text));
  }
  void Draw(iVc_canvas& canvas) override;
  void SetRect(const Vc_rect& r) override;
  void SetText(std::string text);
  [[nodiscard]] std::string GetText() const;
  [[nodiscard]] Virtual_control* GetPart(int id) const;
  // The face's edges and fill for the pressed and hot state.
  virtual void ApplyState();

protected:
  vcButton(int kind, int user_data, Vc_rect r, unsigned flags);
  void AddFaceParts(unsigned style, Vc_colour normal, Vc_colour hot, int shade);
  std::vector<std::unique_ptr<Virtual_control>> m_parts;
  Vc_colour m_normal = 0;
  Vc_colour m_hot = 0;

private:
  void BuildParts();
};

// A button that toggles its active state on each click.
class vcPushButton : public vcButton {
public:
  vcPushButton() : vcPushButton(0, Vc_rect{}, 0) {}
  vcPushButton(int user_data, Vc_rect r, unsigned flags);
  vcPushButton(int user_data, std::string text, Vc_rect r, unsigned flags) : vcPushButton(user_data, r, flags) {
    SetText(std::move(text));
  }
  void Draw(iVc_canvas& canvas) override;
  void ApplyState() override;
};
