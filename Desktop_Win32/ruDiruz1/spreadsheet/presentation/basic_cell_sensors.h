// Cell sensors over the binding: each cell is a client with one sensor whose
// Basic expression is evaluated with "self" the row's item. The controller
// invalidates a cell only when something its last evaluation read changes,
// and at its idle pass re-evaluates it and tells the presenter once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/kernel/binding/fit_client.h"
#include "spreadsheet/presentation/presenter.h"

class Basic_cell_sensors final : public iCell_sensor_factory {
 public:
  // Cells evaluate through the controller's evaluator unless one is given.
  explicit Basic_cell_sensors(Viz_sensor_controller& controller, iSensor_evaluator* evaluator = nullptr)
      : m_controller(&controller), m_evaluator(evaluator) {}

  std::unique_ptr<iCell_sensor> create(kernel::qItem& item, const std::string& expression,
                                       std::function<void()> changed) override;

  // The one-sensor class of cells.
  static const iSensor_class& cell_class();
  // Text of a cell value: item references by their display text, failures empty.
  static std::string cell_text(const variant& value);

 private:
  Viz_sensor_controller* m_controller;
  iSensor_evaluator* m_evaluator;
};
