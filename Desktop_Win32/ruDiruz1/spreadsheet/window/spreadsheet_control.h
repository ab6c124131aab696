// The spreadsheet as a child window: it paints through a back buffer of the
// client size (never erasing, so it does not flicker), keeps the frame's two
// scrollbars, and hands keys, the wheel and the mouse to its frame.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/afxwin.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/window/update_commands.h"

class Spreadsheet_control : public CWnd, public User_assistance_interface, private Spreadsheet_frame::iHost {
 public:
  static constexpr const char* window_class = "SpreadsheetWndClass";
  static constexpr LRESULT dialog_code = 0x1002087;

  Spreadsheet_control();
  ~Spreadsheet_control() override;

  // Registers the window class once; false when it could not be registered.
  static bool register_window_class();

  // The class and window names and the context are not used.
  BOOL Create(LPCSTR class_name, LPCSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // User_assistance_interface: the batch is freed; the view is repainted.
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t code) override;

  [[nodiscard]] Spreadsheet_frame& frame() noexcept { return m_frame; }
  // The back buffer (a memory DC) once a paint made it, else null.
  [[nodiscard]] HDC back_buffer() const noexcept { return m_buffer_dc; }
  [[nodiscard]] bool back_buffer_valid() const noexcept { return m_buffer_valid; }
  [[nodiscard]] SIZE back_buffer_size() const noexcept { return m_buffer_size; }
  [[nodiscard]] int paints() const noexcept { return m_paints; }

  // Draws the frame's table into a DC (the back buffer, or a print DC).
  void paint_table(HDC dc, const RECT& client);

 private:
  // Spreadsheet_frame::iHost
  void invalidate() override;
  void scrollbars_changed() override;

  void on_paint();
  void release_back_buffer();
  void on_size();
  int thumb_position(int bar) const;

  Spreadsheet_frame m_frame;
  HDC m_buffer_dc = nullptr;
  HBITMAP m_buffer_bitmap = nullptr;
  HGDIOBJ m_buffer_old = nullptr;
  SIZE m_buffer_size{0, 0};
  bool m_buffer_valid = false;
  int m_paints = 0;
  std::vector<CLogFont> m_fonts;  // the painter's cell fonts
  Sheet_paint_settings m_paint_settings;
};
