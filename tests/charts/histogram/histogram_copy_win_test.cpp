// "Copy data to clipboard" of a histogram presentation shown in a table
// window under Wine: the command puts the histogram's text on the clipboard,
// its dates in the exchange format of the user's configuration file.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "charts/histogram/histogram_text_export.h"
#include "platform/kernel/basic/store/system_object.h"
#include "spreadsheet/paint/sheet_text_export.h"
#include "support/clipboard_text.h"
#include "support/message_pump.h"
#include "support/sample_control.h"
#include "support/temp_folder.h"

namespace {

class Histogram_copy : public control_test::Sample_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_control::SetUp());
    install_histogram_text_export();
    system = kernel::create_system_object();
    ASSERT_NE(system, nullptr);
    system->set_user_config_folder(config.folder());
    ASSERT_TRUE(control->frame().open_presentation(library, *store, "Crews by week", store->GetQItem("Road")));
    win_test::pump();
  }
  void TearDown() override {
    Sample_control::TearDown();
    install_system_object(nullptr);
    Sheet_text_exporter::set_histogram_writer({});
    vq_date::ResetFormats();
  }
  // The clipboard after the window's own "Copy data to clipboard".
  std::string copied() {
    EXPECT_TRUE(kavra_test::put_clipboard_text("before"));
    ::SendMessageA(control->m_hWnd, WM_COMMAND, sheet_command::copy_as_text, 0);
    return kavra_test::clipboard_text();
  }
  std::string expected(const std::string& date_format) {
    Contract_ptr contract = sample_test::road_contract(*store, "Crews by week");
    return histogram_text(*contract.get(), Histogram_services{&library, store.get(), &evaluator, {}},
                          histogram_mode::resource_by_time, date_format);
  }

  Temp_folder config{"histogram_copy"};
  std::shared_ptr<kernel::iSystem_ext> system;
  kernel::Property_path_evaluator evaluator;
};

// The title line and the first bar, without the second line feed.
std::string first_two_lines(const std::string& text) {
  const std::size_t first = text.find('\n');
  return first == std::string::npos ? text : text.substr(0, text.find('\n', first + 1));
}

// The crews' bars, not the table's rows, reach the clipboard: the resource
// histogram's title line and a line per bar.
TEST_F(Histogram_copy, TheCommandCopiesTheHistogramsBars) {
  const kavra_test::Clipboard_turn clipboard_turn;
  vq_date::SetCurrentFormat(vq_string("yyyy-mm-dd"), 9);
  const std::string text = copied();
  EXPECT_EQ(first_two_lines(text), "Date\tCrews\n2024-03-04\t3");
  EXPECT_EQ(text, expected("yyyy-mm-dd"));
  EXPECT_EQ(text.find("Name\t"), std::string::npos) << "no line of the table's rows";
}

// The exchange format of "KAVRAUserConfig.ini" in the system object's user
// configuration folder writes the dates; without the file, the section, or
// with an empty value, the program's own format does. The program's format
// is the same afterwards.
TEST_F(Histogram_copy, DatesFollowTheUserConfigurationsExchangeFormat) {
  const kavra_test::Clipboard_turn clipboard_turn;
  vq_date::SetCurrentFormat(vq_string("yyyy-mm-dd"), 9);
  const int number = vq_date::GetFormatNumber();
  const struct {
    const char* file;  // null: no file
    const char* format;
    const char* first_bar;
  } cases[] = {
      {nullptr, "yyyy-mm-dd", "2024-03-04\t3"},
      {"[ExchangeDefaults]\r\nDateFormat=dd.mm.yyyy\r\n", "dd.mm.yyyy", "04.03.2024\t3"},
      {"[Settings]\r\nx=1\r\n[ExchangeDefaults]\r\nDateFormat=d mmm yyyy\r\n", "d mmm yyyy", "4 Mar 2024\t3"},
      {"[ExchangeDefaults]\r\nDateFormat=\r\n", "yyyy-mm-dd", "2024-03-04\t3"},
      {"[Settings]\r\nDateFormat=dd.mm.yyyy\r\n", "yyyy-mm-dd", "2024-03-04\t3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    ::DeleteFileA(config.file("KAVRAUserConfig.ini").c_str());
    if (c.file) write_file(config.file("KAVRAUserConfig.ini"), c.file);
    const std::string text = copied();
    EXPECT_EQ(first_two_lines(text), std::string("Date\tCrews\n") + c.first_bar);
    EXPECT_EQ(text, expected(c.format));
    EXPECT_EQ(vq_date::GetFormatNumber(), number);
    EXPECT_EQ(std::string(vq_date::GetCurrentFormat().c_str()), "yyyy-mm-dd");
  }
}

}  // namespace
