// The framework's print preview: a window that shows recorded pages one at a time, each
// scaled to fit with the paper's proportions, under a bar of buttons: Print,
// Next Page, Prev Page, Two Page (One Page while two are shown), Zoom In,
// Zoom Out and Close, and the page shown of the pages there are. Page Down, Page Up, the arrows, Home, End and the
// wheel turn the pages; Escape closes it. Zoomed in, the scrollbars move the
// paper.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class Print_preview_window {
public:
  static constexpr const char* window_class = "KavraPrintPreview";

  // Opens the preview over the pages (it then owns and deletes them), owned
  // by `owner`; null when the window could not be made (the pages are deleted).
  // `print`, when given, runs after Print has closed the preview.
  static Print_preview_window* open(HWND owner, std::vector<HENHMETAFILE> pages, SIZE paper, std::string title,
                                    std::function<void()> print = {});
  // The preview a window shows; null for any other window.
  static Print_preview_window* from(HWND window);

  [[nodiscard]] HWND hwnd() const noexcept { return m_hwnd; }
  [[nodiscard]] int page_count() const noexcept { return static_cast<int>(m_pages.size()); }
  [[nodiscard]] int current_page() const noexcept { return m_page; }  // from 0
  // Turns to a page (clamped); the window repaints.
  void show_page(int page);
  // The paper of the current page in client pixels.
  [[nodiscard]] RECT paper_rect() const;
  // 1: the page fits the window; each step in doubles it, up to 4.
  [[nodiscard]] int zoom() const noexcept { return m_zoom; }
  void set_zoom(int zoom);
  // The bar's buttons (their texts as shown) and the page count's label.
  enum Button : int {
    print_button = 1,
    next_button,
    prev_button,
    two_page_button,
    zoom_in_button,
    zoom_out_button,
    close_button
  };
  // Two pages side by side (the current one and the next) at the fitted size.
  [[nodiscard]] bool shows_two() const noexcept;
  void set_two_pages(bool on);
  [[nodiscard]] HWND button(Button which) const noexcept;
  [[nodiscard]] HWND page_label() const noexcept { return m_label; }
  // "Page 1 of 3", "Pages 1-2 of 3"
  [[nodiscard]] std::string page_text() const;
  // "<title> - Print Preview - Page 1 of 3"
  [[nodiscard]] std::string caption() const;

private:
  Print_preview_window(std::vector<HENHMETAFILE> pages, SIZE paper, std::string title, std::function<void()> print);
  ~Print_preview_window();
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void paint();
  void make_bar();
  void layout_bar();
  void update_bar();
  void on_command(int id);
  void scroll(int bar, int code);
  [[nodiscard]] int bar_height() const noexcept;
  [[nodiscard]] SIZE fitted_paper() const;

  HWND m_hwnd = nullptr;
  std::vector<HENHMETAFILE> m_pages;
  SIZE m_paper;
  std::string m_title;
  std::function<void()> m_print;
  HWND m_buttons[7] = {};
  HWND m_label = nullptr;
  HFONT m_font = nullptr;
  int m_page = 0;
  int m_zoom = 1;
  bool m_two = false;
  POINT m_scroll{};  // pixels of the zoomed paper scrolled out
};
