#pragma once
// The OLE field of repository dialogs and pages: the embedded or linked OLE
// object its expression gives (a memory value holding the object's
// storage), drawn at its natural size from the top-left corner on white and
// opened in its server by a double click; what the server saves goes back
// through the value expression as UserInput. It repaints when the bound
// item's "ChangeIndicator" changes. It has no enabled, disabled or hidden states of
// its own.

#include <windows.h>

#include <ole2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"
#include "platform/zoZE010/variant.h"

inline constexpr const char* ole_control_class = "VQOleControl";

// An OLE object loaded from the bytes of its storage, with the storage it
// stays bound to. Empty when the bytes hold no object.
class Ole_client_item {
public:
  Ole_client_item() = default;
  explicit Ole_client_item(const vq_memory& bytes);
  ~Ole_client_item();
  Ole_client_item(const Ole_client_item&) = delete;
  Ole_client_item& operator=(const Ole_client_item&) = delete;

  [[nodiscard]] bool empty() const noexcept { return m_pObject == nullptr; }
  [[nodiscard]] IOleObject* object() const noexcept { return m_pObject; }
  // The store item that owns the object (its number), as the control sets it.
  void SetOwningItem(long item) noexcept { m_nOwningItem = item; }
  [[nodiscard]] long GetOwningItem() const noexcept { return m_nOwningItem; }
  // The object's size in HIMETRIC units; empty when it has none.
  [[nodiscard]] SIZE GetExtent() const;
  bool Draw(HDC dc, const RECT& rect) const;
  bool DoVerb(LONG verb, HWND window) const;
  // What the object's server saves (its site's SaveObject) reaches `saved`
  // as the storage's new bytes; the object gets a client site for it.
  using Save_handler = std::function<void(const vq_memory& bytes)>;
  void SetSaveHandler(Save_handler saved);
  // Saves the object into its storage: the storage's bytes, empty when it failed.
  [[nodiscard]] vq_memory Save();

private:
  class Site;
  ILockBytes* m_pLockBytes = nullptr;
  IStorage* m_pStorage = nullptr;
  IOleObject* m_pObject = nullptr;
  long m_nOwningItem = 0;
  Save_handler m_saved;
  std::unique_ptr<Site> m_site;
};

class COleControl : public CWnd, public CFitDlgControl {
public:
  static iSensor_class& sensor_class();
  static iSensor_id change_sensor;  // 152: "self.ChangeIndicator"

  explicit COleControl(const iSensor_class* subclass = nullptr);
  ~COleControl() override;

  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The value expression, the second text and two words kept for the owner;
  // makes the change sensor live.
  void SetExpressions(const std::string& value_expression, const std::string& second_text, void* owner_data,
                      int word);
  [[nodiscard]] const std::string& GetValueExpression() const noexcept { return m_sValueExpression; }
  [[nodiscard]] const std::string& GetSecondText() const noexcept { return m_sSecondText; }

  // The object the value expression gives now; empty without one.
  [[nodiscard]] std::unique_ptr<Ole_client_item> GetObjectItem();
  // Where the object was drawn at the last paint (empty without one), and
  // how many paints there were.
  [[nodiscard]] const RECT& DrawnRect() const noexcept { return m_drawn; }
  [[nodiscard]] int Paints() const noexcept { return m_nPaints; }
  [[nodiscard]] int VerbsRun() const noexcept { return m_nVerbs; }
  void Paint(HDC dc);

  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void OnChangeIndicator(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  void repaint();
  void open_object();
  // The server saved the opened object: its bytes go to the value expression.
  void write_back(const vq_memory& bytes);

  void* m_pOwnerData = nullptr;
  int m_nWord = 0;
  std::string m_sValueExpression;
  std::string m_sSecondText;
  RECT m_drawn{};
  int m_nPaints = 0;
  int m_nVerbs = 0;
  // the object last opened, kept running in its server until the next one
  std::unique_ptr<Ole_client_item> m_opened;
};

bool register_ole_control_class();
