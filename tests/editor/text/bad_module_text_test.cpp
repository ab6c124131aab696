// Stored module texts that are large or not valid text: loaded into an editor,
// edited and committed, every byte the user did not touch comes back unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

// Feeds huge or malformed texts to an editor and compares its bytes after loading, after a
// committed edit and after undo. The first two tests share the inputs from cases(); the commit
// test also registers a Byte_runner, which keeps each text the commit hands over.
struct Byte_runner : User_input_runner {
  std::vector<std::string> texts;
  void run(const vq_string&, const vq_string& text) override {
    // The explicit length keeps what follows a NUL byte, where c_str() alone would end the copy.
    texts.emplace_back(text.c_str(), static_cast<std::size_t>(text.GetLength()));
  }
};

// Every line ends in a line feed, so 200,000 lines come to 2,088,890 bytes.
std::string many_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "x = " + std::to_string(i) + "\n";
  return text;
}

struct Case {
  const char* name;
  std::string text;
};

std::vector<Case> cases() {
  std::string nul_bytes("Sub A()\n  s = \"a\0b\"\nEnd Sub\n\0\0", 28);
  return {
      {"200,000 lines", many_lines(200000)},
      {"a line of 1 MB", "Sub Big()\n" + std::string(1 << 20, 'q') + "\nEnd Sub"},
      {"NUL bytes", nul_bytes},
      {"only NUL bytes", std::string(5, '\0')},
      {"invalid UTF-8", "s = \"\xff\xfe\xc3\"\n' \xe2\x82\n\xc0\xaf\xed\xa0\x80\n"},
      {"a lone high byte at the end", "x = 1\n\x80"},
      {"empty", ""},
      {"only line ends", "\n\n\n"},
  };
}

}  // namespace

TEST(BadModuleText, LoadedTextComesBackByteForByte) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Bound_editor f;
    f.editor.set_content({vq_string(c.text.data(), static_cast<int>(c.text.size())), "Src = UserInput", "Module1",
                          true, true, true});
    EXPECT_TRUE(f.buffer().check());
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of a megabyte or more.
    EXPECT_TRUE(f.editor.get_text_bytes() == c.text);
    const vq_string text = f.editor.get_text();
    EXPECT_TRUE(std::string(text.c_str(), static_cast<std::size_t>(text.GetLength())) == c.text);
  }
}

TEST(BadModuleText, AnEditAtTheStartIsCommittedWithTheRestUnchanged) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Byte_runner runner;
    Bound_editor f;
    f.editor.set_user_input_runner(&runner);
    f.editor.set_content({vq_string(c.text.data(), static_cast<int>(c.text.size())), "Src = UserInput", "Module1",
                          true, true, true});
    f.editor.on_char('\'', 0);
    end_active_user_input();
    ASSERT_EQ(runner.texts.size(), 1u);
    EXPECT_TRUE(runner.texts[0] == "'" + c.text);
    // The editor dies at the end of this pass, so the current input editor is cleared first.
    set_current_input_editor(nullptr);
  }
}

TEST(BadModuleText, UndoingEveryEditOfALargeModuleGivesItsBytesBack) {
  const std::string text = many_lines(200000) + std::string("\0\xff", 2);
  Bound_editor f;
  f.editor.set_content({vq_string(text.data(), static_cast<int>(text.size())), "", "Module1", true, true, true});
  // Measured before the inserts: by the third one the text has grown by six characters, so that
  // position is no longer its end.
  const int last = f.buffer().length(false);
  for (int position : {0, last / 2, last}) {
    f.buffer().insert_chars('z', 3, position);
    f.buffer().close_undo_step();
  }
  f.buffer().delete_range(10, 20);
  f.buffer().close_undo_step();
  // Without this check, edits that changed nothing would let the final comparison pass.
  EXPECT_FALSE(f.editor.get_text_bytes() == text);
  while (f.buffer().undo() >= 0) {
  }
  EXPECT_TRUE(f.buffer().check());
  EXPECT_TRUE(f.editor.get_text_bytes() == text);
}

TEST(BadModuleText, ARunOfCharactersIsUndoneWhole) {
  // In this five-character text, 2 is just before the line feed and 99 lies past the end, where
  // the run must still go in.
  for (int position : {0, 2, 99}) {
    SCOPED_TRACE(position);
    Bound_editor f;
    f.load("ab\ncd");
    f.buffer().insert_chars('z', 3, position);
    f.buffer().close_undo_step();
    f.buffer().undo();
    EXPECT_EQ(f.editor.get_text_bytes(), "ab\ncd");
    f.buffer().redo();
    EXPECT_EQ(f.editor.get_text_bytes().find("zzz") != std::string::npos, true);
  }
}
