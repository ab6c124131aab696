#pragma once
// The data-bound date field: an edit box whose value is a date, with a
// drop-down button at its right that opens the pop-up calendar. A day picked
// there, or a date typed into the box, goes back through the target as
// UserInput, a date value. With no edit open, Enter and Space open the
// calendar, F2 starts an edit and a digit starts one holding that digit.
// Its kind (1 a date, 2 a date and time, 3 a time) gives the display format
// and how typed text is read; text that reads as no date is refused with a
// message and nothing is written.

#include <memory>
#include <string>

#include "controls/edit/win/edit_box.h"

class Calendar_ctrl;

class Date_combo_ctrl : public CVQEditBoxCtrl {
public:
  static iSensor_class& sensor_class();

  explicit Date_combo_ctrl(const iSensor_class* subclass = nullptr);
  ~Date_combo_ctrl() override;

  // 1, 2 or 3 (date_entry); another kind changes nothing.
  void SetDateKind(int kind);
  [[nodiscard]] int GetDateKind() const noexcept { return m_nDateKind; }

  // The drop-down button, in client pixels (as wide as the box is high, at
  // most 18 pixels).
  [[nodiscard]] RECT ButtonRect() const;
  // Opens the calendar under the box, its right edge on the box's, on the
  // shown date (today for none) and commits the day picked; false when the
  // calendar was cancelled or the store refused the day.
  bool DropDown();
  // The calendar while it is open (tests close it); null otherwise.
  [[nodiscard]] Calendar_ctrl* open_calendar() const noexcept;
  // A day at the time of day the field's date has (a typed date keeps it).
  [[nodiscard]] static vq_date picked_date(const vq_date& picked, const vq_date& shown) noexcept;

  [[nodiscard]] RECT GetTextRect(const RECT& rect) override;
  // A new date field with this one's options.
  [[nodiscard]] CFitServer* Clone() const override;

protected:
  // Typed text is read as a date by the current formats, at the time of day
  // of the field's date; an empty text is the null date; a text that reads
  // as no date goes as it is (the store answers).
  [[nodiscard]] variant TypedInput(const std::string& typed) override;
  [[nodiscard]] bool RefuseTyped(const std::string& typed, std::string& why) override;
  // The field's date; the null date when it holds none.
  [[nodiscard]] vq_date shown_date();
  // A key on the field with no edit open; true when it was used.
  bool OnFieldKey(UINT key);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void paint_button(HDC dc);
  std::unique_ptr<Calendar_ctrl> m_calendar;
  bool m_bDropped = false;
  int m_nDateKind = 1;
};
