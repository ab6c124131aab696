// The print preview: a window that shows recorded pages one at a time, each
// scaled to fit with the paper's proportions. Page Down, Page Up, the arrows,
// Home, End and the wheel turn the pages; Escape closes it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class Print_preview_window {
public:
  static constexpr const char* window_class = "KavraPrintPreview";

  // Opens the preview over the pages (it then owns and deletes them), owned
  // by `owner`; null when the window could not be made (the pages are deleted).
  static Print_preview_window* open(HWND owner, std::vector<HENHMETAFILE> pages, SIZE paper, std::string title);
  // The preview a window shows; null for any other window.
  static Print_preview_window* from(HWND window);

  [[nodiscard]] HWND hwnd() const noexcept { return m_hwnd; }
  [[nodiscard]] int page_count() const noexcept { return static_cast<int>(m_pages.size()); }
  [[nodiscard]] int current_page() const noexcept { return m_page; }  // from 0
  // Turns to a page (clamped); the window repaints.
  void show_page(int page);
  // The paper of the current page in client pixels.
  [[nodiscard]] RECT paper_rect() const;
  // "<title> - Print Preview - Page 1 of 3"
  [[nodiscard]] std::string caption() const;

private:
  Print_preview_window(std::vector<HENHMETAFILE> pages, SIZE paper, std::string title);
  ~Print_preview_window();
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void paint();

  HWND m_hwnd = nullptr;
  std::vector<HENHMETAFILE> m_pages;
  SIZE m_paper;
  std::string m_title;
  int m_page = 0;
};
