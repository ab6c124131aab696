// Evaluation of one Basic expression over the data of a control: a single
// item, or every item of a multiple data server, whose values must agree.
#pragma once

#include <functional>

#include "platform/zoZE010/variant.h"

class qItem;

// Evaluates an expression against an item (the kernel commander's
// evaluate_ui); flag is passed through.
using Item_expression_evaluator = std::function<variant(const vq_string& expression, qItem* item, int flag)>;

// The entries of a multiple data server: read from first_index() while the
// index stays below entry_bound(); an entry may have no item.
class Multiple_data_server {
public:
  virtual ~Multiple_data_server() = default;
  virtual int first_index() const = 0;
  virtual int entry_bound() const = 0;
  // True with item set when the entry has one.
  virtual bool entry_item(int index, qItem*& item) const = 0;
};

// The record around the kernel's commander that the control code builds.
struct Evaluation_commander {
  enum : int { single_item = 1, item_list = 2 };

  Item_expression_evaluator evaluate_ui;
  int data_mode = 0;
  qItem* item = nullptr;
  const Multiple_data_server* list = nullptr;

  // Mode 1: the value for the item. Mode 2: the value all items of the list
  // agree on; a variant of code 1 (no value) when two differ; a variant
  // without memory for an empty list. Other modes: a variant without memory.
  // Values that cannot be compared raise variant error 50.
  variant& evaluate_value(variant& result, const vq_string& expression, int flag) const;
};
