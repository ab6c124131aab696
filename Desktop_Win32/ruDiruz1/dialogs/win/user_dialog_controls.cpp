// A repository dialog's controls: its builder walks the stored definition.
#include "dialogs/win/user_dialog_controls.h"

#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dialog_entry_points.h"
#include "platform/vudure/win/gdi_objects.h"

namespace {

class Builder_controls final : public iUser_dialog_controls {
public:
  // The parent window, owner server and document go into the builder before CreateControls makes
  // anything from the definition. The server stays there, and AddButton links its buttons to it
  // later.
  void Build(CWnd& dialog, CFitServer& owner, iStore_document* document, const kernel::CDialogDef& d) override {
    m_builder.SetParentWindow(&dialog);
    m_builder.SetOwnerServer(&owner);
    m_builder.SetDocument(document);
    m_builder.CreateControls(d);
  }
  // An extra button takes the same way as the stored controls: it is described as a push button
  // definition and made by the same builder, so Arrange, Count and Destroy reach it through that
  // builder too.
  CWnd* AddButton(long id, const std::string& caption, const std::string& target, const RECT& rect) override {
    Control_definition d;
    d.kind = control_kind::push_button;
    d.id = id;
    d.caption = caption;
    d.target_expression = target;
    // shown, but no tab stop: the focus stays with the dialog's own controls, and Enter is the dialog's OK
    d.style = WS_CHILD | WS_VISIBLE;
    d.left = rect.left;
    d.top = rect.top;
    d.right = rect.right;
    d.bottom = rect.bottom;
    CFitDlgControl* made = m_builder.CreateControl(d);
    // Without an owner server, as before Build has run, the button is still made but stays
    // unlinked.
    if (made && m_builder.GetOwnerServer()) made->link(m_builder.GetOwnerServer(), 0, 0);
    // CreateControl gives the control object, not its window, so the window is looked up by id;
    // null when nothing was made.
    return made ? m_builder.FindControlWindow(id) : nullptr;
  }
  void NotifyControlsCreated() override { m_builder.NotifyControlsCreated(); }
  void Arrange(int cx, int cy) override { m_builder.Arrange(cx, cy); }
  void Destroy() override { m_builder.DestroyControls(); }
  void UpdateSensors() override { update_control_sensors(m_builder); }
  [[nodiscard]] int Count() const override { return m_builder.GetControlCount(); }
  [[nodiscard]] std::vector<std::string> Problems() const override { return m_builder.build_problems(); }
  [[nodiscard]] CControlsManager* ControlsManager() override { return &m_builder.get_controls_manager(); }
  [[nodiscard]] Dialog_controls_builder& builder() noexcept { return m_builder; }
  [[nodiscard]] HICON Icon(long id) override { return vudure_icon(static_cast<int>(id), 16); }
  // A null handle is answered here and never reaches FromHandle. The CWnd from FromHandle may be a
  // temporary one, so it is not kept.
  [[nodiscard]] bool IsTextEdit(HWND window) const override {
    return window && is_text_edit_control(CWnd::FromHandle(window));
  }

private:
  Dialog_controls_builder m_builder;
};

}  // namespace

std::unique_ptr<iUser_dialog_controls> make_user_dialog_controls() { return std::make_unique<Builder_controls>(); }

// The cast tells this file's controls from another implementation. The builder is a member of the
// dialog's controls, so the pointer must not be used after they are gone.
Dialog_controls_builder* user_dialog_builder(CUserDialog& dialog) {
  auto* controls = dynamic_cast<Builder_controls*>(&dialog.GetControls());
  return controls ? &controls->builder() : nullptr;
}

std::unique_ptr<CUserDialog> make_user_dialog(bool developer) {
  if (developer) return std::make_unique<CDevUserDialog>(make_user_dialog_controls());
  return std::make_unique<CUserDialog>(make_user_dialog_controls());
}
