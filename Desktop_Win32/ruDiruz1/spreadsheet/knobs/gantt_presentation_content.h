// The presentation content of knobs with special columns: the Basic the Gantt
// knob asks for its draw-area content and initial columns, and the knob of
// speed-profile presentations, which only gives a columns preset.
#pragma once

#include "spreadsheet/presentation/knob_interface.h"

extern const char* const gantt_content_expression;  // "self.GetGanttDAC()"
extern const char* const setup_columns_expression;  // "self.SetupInitialColumns()"

class Data_spreadsheet_kavra_speed_profile_knob : public Spreadsheet_manipulator_knob {
public:
  explicit Data_spreadsheet_kavra_speed_profile_knob(void* spreadsheet = nullptr) : m_spreadsheet(spreadsheet) {}
  kernel::Column_preset_definition* create_column_preset(kernel::qItem* owner, const vq_string& name,
                                                         const Presentation_signature_record& signature,
                                                         Presentation_contract* contract) override;

private:
  void* m_spreadsheet;  // the contract's spreadsheet item, not owned
};
