// The informer's login prompt: what the shell's dialog answers reaches the
// caller only after OK; a cancel, a failing prompt or no prompt at all answer 5
// and leave the caller's texts alone.
#include "assistance/user_informer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

class Login_prompt_test : public ::testing::Test {
protected:
  void TearDown() override { informer.set_login_prompt(nullptr); }
};

TEST_F(Login_prompt_test, OkHandsBackBothTextsAndTheDialogStartsWithTheUser) {
  std::string offered;
  informer.set_login_prompt([&](std::string& user, std::string& password) {
    offered = user;
    user = "bob";
    password = "bob-Pass1";
    return true;
  });
  std::string user = "alice", password = "old";
  EXPECT_EQ(informer.show_login_msg_box(user, password), 0);
  EXPECT_EQ(offered, "alice");
  EXPECT_EQ(user, "bob");
  EXPECT_EQ(password, "bob-Pass1");
}

TEST_F(Login_prompt_test, NoLoginKeepsTheCallersTexts) {
  struct Case {
    const char* what;
    User_informer::Login_prompt prompt;
  };
  const Case cases[] = {
      {"no prompt", nullptr},
      {"cancelled",
       [](std::string& user, std::string& password) {
         user = "typed";
         password = "typed-Pass1";
         return false;
       }},
      {"failed",
       [](std::string& user, std::string&) -> bool {
         user = "half";
         throw std::runtime_error("the dialog could not be made");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    informer.set_login_prompt(c.prompt);
    std::string user = "alice", password = "kept";
    EXPECT_EQ(informer.show_login_msg_box(user, password), 5);
    EXPECT_EQ(user, "alice");
    EXPECT_EQ(password, "kept");
  }
}

}  // namespace
