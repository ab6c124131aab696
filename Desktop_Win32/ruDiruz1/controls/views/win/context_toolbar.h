#pragma once
// The context toolbar: a strip of small icon buttons, one for each user
// operation the store offers for the cursor item (the item the program works
// on now) that has an icon, with separators between the sections of the
// operation list. It rebuilds its buttons when the cursor item changes, and a
// button runs its operation on the item it was collected for, as one undo
// step. Made by repository pages and dialogs (kind 300).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "controls/pickers/win/basic_button.h"
#include "controls/views/context_toolbar_rules.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vudure/entity_doc_item.h"

class CContextToolbarWnd;

// The window class, registered with the other controls at start-up.
inline constexpr const char* context_toolbar_class = "ContextToolbarWnd";
bool register_context_toolbar_class();

class CToolbarButton : public CBasicButton {
public:
  CToolbarButton(CContextToolbarWnd& toolbar, kernel::Multicontext_evaluator items, std::int32_t operation,
                 counted_ptr<CEntityDocItem> communicator);
  [[nodiscard]] std::int32_t operation_id() const noexcept { return m_nOperation; }
  [[nodiscard]] const kernel::Multicontext_evaluator& items() const noexcept { return m_items; }
  [[nodiscard]] CEntityDocItem* communicator() const noexcept { return m_communicator.get(); }
  // Runs the operation (the toolbar defers its rebuilds meanwhile).
  void OnClick() override;
  // The toolbar's rebuilds wait while the button evaluates its own expressions.
  bool Evaluate(variant& result, std::string_view expression, std::uint32_t flags = 0) override;
  // Only the icon shows; the caption is the tip.
  std::string GetLabelText() override { return {}; }
  std::string GetToolTipText() override { return m_strCaption; }
  bool HasToolTip() const override { return true; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  CContextToolbarWnd* m_pToolbar;
  kernel::Multicontext_evaluator m_items;
  std::int32_t m_nOperation;
  counted_ptr<CEntityDocItem> m_communicator;  // the server the button's expressions read
};

class CContextToolbarWnd : public CWnd, public CFitDlgControl, private kernel::iFocus_activation {
public:
  // Posted to the parent (both parameters 0) after a rebuild that notifies it.
  static constexpr UINT parent_notice = WM_USER + 1000;
  // A rebuild the toolbar put off while a button ran its operation.
  static constexpr UINT deferred_rebuild = WM_USER + 1001;
  static constexpr std::uint32_t sunken_frame = 0x400;  // 4 pixels on the shadow colour
  static constexpr std::uint32_t etched_frame = 0x200;  // 3 pixels
  static iSensor_class& sensor_class();
  static iSensor_id rebuild_sensor;

  explicit CContextToolbarWnd(const iSensor_class* sensor_class = nullptr);
  ~CContextToolbarWnd() override;

  // Style flags, set before Create.
  std::uint32_t m_nStyleFlags = 0;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void SetActive(bool active) noexcept { m_bActive = active; }
  [[nodiscard]] bool IsActive() const noexcept { return m_bActive; }
  // Collects the cursor item's operations and makes their buttons again;
  // locked or inactive (unless forced), it only notes that a rebuild waits.
  void RebuildGroups(bool force, bool notify_parent);
  // Hides and deletes every button (while a click runs they are only hidden).
  void ClearGroups();
  [[nodiscard]] bool HasVisibleChild() const;
  [[nodiscard]] bool IsRebuildPending() const noexcept { return m_bRebuildPending; }

  // Registers the toolbar as an observer of the cursor item and builds it.
  void OnStateEvaluated() override;
  void OnCursorItemChanged() { RebuildGroups(false, true); }
  // Catches up with a rebuild put off while locked or inactive.
  void OnCursorItemIdle();

  // What the last rebuild collected: copies of the entries, and the items each runs on.
  [[nodiscard]] const std::vector<kernel::User_operation_info>& GetOperations() const noexcept {
    return m_operations;
  }
  [[nodiscard]] kernel::Operation_id_to_item& GetOperationMap() noexcept { return m_map; }
  // The group's slots in order: a button, or null for a separator.
  [[nodiscard]] const std::vector<CToolbarButton*>& GetSlots() const noexcept { return m_slots; }
  [[nodiscard]] const std::vector<context_toolbar::Rect>& GetSeparators() const noexcept { return m_separators; }
  [[nodiscard]] COLORREF GetFaceColour() const noexcept { return m_crFace; }
  // What the last click ran that failed, empty when all went well.
  [[nodiscard]] const std::string& LastRunError() const noexcept { return m_strRunError; }

  // --- for the buttons
  void LockRebuilds() noexcept { ++m_nRebuildLock; }
  void UnlockRebuilds() noexcept {
    if (m_nRebuildLock > 0) --m_nRebuildLock;
  }
  // Runs every entry of the operation's id on its items; a navigation entry
  // (kind 20) then shows the item its statement answers.
  void RunOperation(std::int32_t operation);
  // Shows an item a navigation button answered: installed by the program
  // (without it the document shows it).
  using Item_shower = void (*)(iStore_document* document, kernel::qItem& item);
  static void SetItemShower(Item_shower shower) noexcept;

  // The compact set: operations the document counts as collapsed (its adaptive
  // display is on and they were not promoted) are left out while the document's
  // extra section is hidden; a ">>" button at the toolbar's end, shown while
  // something was left out or the section shows, switches the section. Installed
  // by the program; without it every operation shows.
  struct Compact_set {
    bool (*collapsed)(iStore_document* document, std::int32_t operation) = nullptr;
    bool (*extra_shown)(iStore_document* document) = nullptr;
    void (*show_extra)(iStore_document* document, bool shown) = nullptr;
  };
  static void SetCompactSet(const Compact_set& hooks) noexcept;
  static constexpr UINT more_button_id = 2;
  // The operations the last rebuild left out of the compact set.
  [[nodiscard]] std::size_t GetLeftOutCount() const noexcept { return m_nLeftOut; }
  [[nodiscard]] HWND GetMoreButton() const noexcept { return m_hMore; }
  // The ">>" button's work: the extra section shown or hidden, the buttons made again.
  void ToggleExtraSection();

  void LayoutButtons();

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void activate(int reason, int data) override;
  void place_more_button(int after_right);
  void on_rebuild_sensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void add_button(std::size_t index);
  void paint();
  void paint_frame();
  void read_face_colour();
  [[nodiscard]] kernel::UOKernel* operations() const;
  void show_navigated(kernel::qItem& item);

  COLORREF m_crFace;
  int m_nFrameX = 0, m_nFrameY = 0;
  std::vector<std::unique_ptr<CToolbarButton>> m_buttons;
  std::vector<CToolbarButton*> m_slots;
  std::vector<context_toolbar::Rect> m_separators;
  int m_nRebuildLock = 0;
  bool m_bRebuildPending = false;
  bool m_bActive = true;
  bool m_bRegistered = false;
  int m_nRunning = 0;  // clicks being run: the buttons must outlive them
  std::vector<kernel::User_operation_info> m_operations;
  kernel::Operation_id_to_item m_map;
  std::string m_strRunError;
  HWND m_hMore = nullptr;  // the ">>" button, made at the first rebuild that needs it
  std::size_t m_nLeftOut = 0;
};
