// The builder's routine for entity grids: a grid window over the items its
// value expression lists on the page's item, its columns from the stored grid
// definition the control names (or the listed type's properties).
#include <memory>
#include <string>

#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_property_page.h"
#include "controls/pickers/win/calendar_view.h"
#include "controls/views/palette_drop_down.h"
#include "grids/entity/win/entity_grid_control.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"

kernel::qItem* find_grid_type_item(kernel::qStore& store, int number) {
  if (number <= 0) return nullptr;
  for (std::uint32_t origin = 0; origin < store.layer_count(); ++origin)
    if (kernel::qItem* item = store.find_item({origin, static_cast<std::uint32_t>(number)});
        item && item->GetType().GetName() == "GridType")
      return item;
  return nullptr;
}

CFitDlgControl* build_entity_grid_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  iStore_document* document = builder.GetDocument();
  kernel::qStore* store = document ? document->document_store() : nullptr;
  if (!store) return nullptr;
  CFitServer* owner = builder.GetOwnerServer();
  auto factory = std::make_unique<CEntityItemFactory>(nullptr);
  // the kernel's definition of the stored one, as the user left it
  kernel::qItem* grid_type = find_grid_type_item(*store, d.grid_type_item);
  if (grid_type) {
    factory->SetGridTypeDef(&store->ui_storage().grid_type_def_for(*grid_type));
    factory->SetGridTypeId(d.grid_type_item);
  }
  factory->SetGridTypeItem(grid_type);
  factory->SetDataSourceText(d.value_expression);
  // the rows follow the page's item
  if (owner) factory->link(owner, 0, 0);
  // the grid's flags: 0x200 keeps its rows off the clipboard
  factory->SetGridFlags(d.flags);
  // the row, key and element actions
  factory->SetActionOnF4(builder.presentation_text("_ppActionOnF4"));
  factory->SetActionOnDeleteElement(builder.presentation_text("_ppActionOnDeleteElement"));
  factory->SetActionOnNewElement(builder.presentation_text("_ppActionOnNewElement"));
  factory->SetActionOnRowSelect(builder.presentation_text("_ppActionOnRowSelect"));
  factory->SetActionOnRowChoice(builder.presentation_text("_ppActionOnRowChoice"));
  factory->SetActionOnRowDblClick(builder.presentation_text("_ppActionOnRowDblClick"));
  factory->SetReadOnly(builder.presentation_bool("_ppReadOnly"));
  factory->SetSettingsFlags(grid_settings_flag::no_settings, builder.presentation_bool("_ppNoSettings"));
  // a tree grid: the children of a row's item
  factory->SetTreeChildren(builder.presentation_text("_ppTreeChildren"));
  // every row's colours, evaluated on its item
  factory->SetActionOnKeyInRow(builder.presentation_text("_ppActionOnKeyInRow"));
  factory->SetActionOnKeyInGrid(builder.presentation_text("_ppActionOnKeyInGrid"));
  factory->SetTextColorExpression(builder.presentation_text("_ppTextColorExpression"));
  factory->SetBkgColorExpression(builder.presentation_text("_ppBkgColorExpression"));
  factory->SetLeftMarginExpression(builder.presentation_text("_ppLeftMarginExpression"));
  factory->SetIconSizeExpression(builder.presentation_text("_ppIconSizeExpression"));
  factory->SetVerticalCenter(builder.presentation_bool("_ppCenterObject"));
  // every row's font; sizes in points on the screen's pixels per inch
  factory->SetFontNameExpression(builder.presentation_text("_ppFontNameExpression"));
  factory->SetFontSizeExpression(builder.presentation_text("_ppFontSizeExpression"));
  factory->SetFontAttrExpression(builder.presentation_text("_ppFontAttrExpression"));
  if (HDC screen = ::GetDC(nullptr)) {
    factory->SetScreenPixelsPerInch(::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
  }
  // the preset shown follows its expression; command 1 applies it again
  factory->SetPresetExpression(builder.presentation_text("_ppPresetExpression"));
  factory->SetCommandsExpression(builder.presentation_text("_ppCommandsExpression"));
  // the rows' moves told to the dialog's Basic code
  factory->SetRowSyncEnabled(builder.presentation_bool("_ppRowSyncModeEnable"));
  factory->SetRowSyncAction(builder.presentation_text("_ppRowSyncModeAction"));
  // date cells drop down the calendar
  CVQClassicGrid::SetDateDropDown(&run_date_drop_down);
  // colour cells drop down the document's palette
  CFitEntityGrid::SetPaletteDropDown(&run_palette_drop_down);
  // the grid in its host: the control whose state expression applies to the grid
  auto control = std::make_unique<CEntityGridControl>(std::move(factory));
  CFitEntityGrid& grid = control->GetEntityGrid();
  if (iStore_document* document = builder.GetDocument()) grid.SetColourManager(document->colour_manager());
  const RECT rc{d.left, d.top, d.right, d.bottom};
  if (!control->Create("", WS_VISIBLE | WS_TABSTOP, rc, &parent, static_cast<UINT>(d.id)) || !grid.m_hWnd)
    return nullptr;
  grid.Open();
  // a panel shows the pages of the item the user works on: a row focused on
  // its own page would take the page away
  if (const auto* page = dynamic_cast<const CDynPropertyPage*>(&parent);
      page && (page->GetCreatorFlags() & page_creator::entity_sheet))
    grid.SetFocusTracking(false);
  // a definition the grid could only partly read is listed with the build's problems
  for (const std::string& problem : grid.factory().load_report().problems)
    builder.note_problem("control " + std::to_string(d.id) + ": " + problem);
  if (d.grid_type_item != 0 && !grid.factory().GetGridTypeItem())
    builder.note_problem("control " + std::to_string(d.id) + ": no grid definition " +
                         std::to_string(d.grid_type_item) + "; the columns are the listed type's");
  CEntityGridControl* made = control.get();
  builder.File(std::move(control), made, d.id);
  return made;
}
