/*
 * Checks the composed error text by capturing it with a replacement sink, and checks that the
 * default sink produces an OK stop box on the headless screen. The first test restores the
 * previous sink, so the second test sees the default again.
 */
#include "faultra/faultra.h"

#include <gtest/gtest.h>

#include <vector>

#include "present/headless.h"
#include "win/winuser.h"

namespace faultra {
namespace {

TEST(Faultra, ShowsTheMessageAndWhatTheExceptionTells) {
  std::vector<std::pair<std::string, std::string>> shown;
  // The previous sink is kept so that it can be put back after the three calls.
  MessageBoxSink previous = Set_Message_Box_Sink(
      [&](const std::string& text, const std::string& caption) { shown.emplace_back(text, caption); });
  Handle_DAO_Error("Failed to move the category in the Knowledge Base!",
                   new vaultry::DBException("A category cannot be moved under itself.", 0));
  // The memory exception's own description is left out of the text, so only the caller's two-line
  // message is expected.
  Handle_DAO_Error("Failed to get the DUriv statistics!\nNot enough memory to complete the operation!",
                   vaultry::MemoryException::Make());
  // A bare nullptr would match both overloads ambiguously, so the cast picks the DBException one;
  // a null exception yields the message alone.
  Handle_DAO_Error("Failed to save!", static_cast<vaultry::DBException*>(nullptr));
  Set_Message_Box_Sink(previous);
  // ASSERT stops the test before the indexing below if fewer boxes were shown.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].first,
            "Failed to move the category in the Knowledge Base!\n\nA category cannot be moved under itself.");
  EXPECT_EQ(shown[0].second, kErrorCaption);
  EXPECT_EQ(shown[1].first, "Failed to get the DUriv statistics!\nNot enough memory to complete the operation!");
  EXPECT_EQ(shown[2].first, "Failed to save!");
}

TEST(Faultra, ByDefaultTheErrorIsAStopMessageBox) {
  present::Headless screen;
  Handle_DAO_Error("Failed to delete the entries!", new vaultry::DBException("The database is locked.", 0));
  ASSERT_EQ(screen.Message_Boxes().size(), 1u);
  EXPECT_EQ(screen.Message_Boxes()[0].text, "Failed to delete the entries!\n\nThe database is locked.");
  EXPECT_EQ(screen.Message_Boxes()[0].caption, "Quillex Knowledge Base");
  // The box type must combine both flags: the OK button and the stop icon.
  EXPECT_EQ(screen.Message_Boxes()[0].type, MB_OK | MB_ICONSTOP);
}

}  // namespace
}  // namespace faultra
