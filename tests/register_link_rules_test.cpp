// SPDX-License-Identifier: GPL-3.0-or-later
// The rules the register session keeps for every panel (which list a call
// hides, labels that stay while the message list shows, what strip lines and
// labels read), its one path for changed programming data, and the thread
// and re-entry checks of the session and its link. The recording panel only
// records, so whatever it holds was decided by them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "function_dispatcher.h"
#include "link_controller.h"
#include "recording_panel.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scratch_folder.h"
#include "transfer_engine.h"
#include "transfer_protocol.h"

namespace ferli::test {
namespace {

// A recording panel that runs a step of the host inside one of its calls,
// as a message box's nested event loop runs the timer and queued calls.
class NestingPanel : public RecordingPanel {
 public:
  std::function<void()> insideDisplayLine;
  std::function<void()> insideShowMessageList;

  void SetDisplayLine1(const std::string& text) override {
    RecordingPanel::SetDisplayLine1(text);
    RunOnce(insideDisplayLine);
  }
  void ShowMessageList(bool on) override {
    RecordingPanel::ShowMessageList(on);
    if (on) RunOnce(insideShowMessageList);
  }

 private:
  static void RunOnce(std::function<void()>& step) {
    if (!step) return;
    const std::function<void()> run = std::move(step);
    step = nullptr;
    run();
  }
};

class RegisterLinkRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { session.LoadFile("/nonexistent/ferli_m.fer"); }

  std::string Label(int n) const { return panel.articleLabels[static_cast<std::size_t>(n)]; }
  void ExpectAllLabelsEmpty() const {
    for (int n = 1; n <= 30; ++n) EXPECT_EQ(Label(n), "") << "label " << n;
  }

  NestingPanel panel;
  RegisterSession session{&panel};
  RegisterLink link{session};
};

TEST_F(RegisterLinkRulesTest, ClearMessagesEmptiesAndHidesBothListsAndLetsTheLabelsFollowAgain) {
  ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
  FinishProgramming();
  panel.AddMessage("notice");
  panel.AddTransferLine("progress");
  panel.ShowTransferList(true);
  session.ShowMessageList(true);
  EXPECT_TRUE(session.MessageListShown());

  session.RefreshArticleLabels();
  EXPECT_EQ(Label(1), "") << "the message list lies over the labels: they stay as they were";

  session.ClearMessages();
  EXPECT_FALSE(session.MessageListShown());
  EXPECT_TRUE(panel.messages.empty());
  EXPECT_TRUE(panel.transferLines.empty());
  EXPECT_FALSE(panel.messagesShown);
  EXPECT_FALSE(panel.transferShown);
  session.RefreshArticleLabels();
  EXPECT_EQ(Label(1), "BIER");

  session.ShowMessageList(false);  // hiding the list by itself also lets the labels follow
  session.ShowMessageList(true);
  session.ShowMessageList(false);
  ProgramArticle(0, {.key = 0, .name = "WEIN", .prices = {300, kNoPrice, kNoPrice}});
  FinishProgramming();
  session.RefreshArticleLabels();
  EXPECT_EQ(Label(1), "WEIN");
}

TEST(StripLineForPanelTest, ShowsDoubledPercentOnceAndReplacesWhatTheListCannotShow) {
  const std::string x28(28, 'x');
  const struct {
    std::string line;
    std::string shown;
  } cases[] = {
      {"RABATT 10%%", "RABATT 10%"},
      {"%%%%", "%%"},
      {"5% ", "5% "},  // a single one stays
      {"\"A\";$B'C,D", " A   B C=D"},
      {x28 + ",,", x28 + "=,"},            // the 29th character is the last one replaced
      {x28 + "%%,", x28 + "%,"},           // counted as shown: the "%" is the 29th
      {x28 + "x;\"$',", x28 + "x;\"$',"},  // from the 30th on, nothing is replaced
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripLineForPanel(reinterpret_cast<const uint8_t*>(c.line.c_str())), c.shown) << c.line;
  }
}

TEST_F(RegisterLinkRulesTest, RefreshPanelListsTheStripOnlyWhenSomethingWasPrinted) {
  ClearStrip();
  session.RefreshPanel();
  EXPECT_TRUE(panel.strip.empty());
  EXPECT_FALSE(panel.stripShown);

  PrintText("1,50 EUR 10%");
  session.RefreshPanel();
  EXPECT_EQ(panel.strip, std::vector<std::string>{"1=50 EUR 10%"});
  EXPECT_TRUE(panel.stripShown);
}

TEST_F(RegisterLinkRulesTest, ArticleLabelsShowTheNamesOnTheirKeysAndEnterOnTheLastKey) {
  session.RefreshArticleLabels();
  EXPECT_EQ(Label(30), "ENTER") << "a cleared register has data, without articles";
  *ProgrammingBytes(prog::kDataPresent) = 0;
  session.RefreshArticleLabels();
  ExpectAllLabelsEmpty();  // no data: not even "ENTER"

  const std::string longName = std::string(25, 'A') + "&B";  // 27 characters
  ProgramArticle(0, {.key = 0, .name = "BIER & CO", .prices = {250, kNoPrice, kNoPrice}});
  ProgramArticle(1, {.key = 14, .name = "WEIN", .prices = {300, kNoPrice, kNoPrice}});
  ProgramArticle(2, {.key = 24, .name = "SEKT", .prices = {500, kNoPrice, kNoPrice}});
  ProgramArticle(3, {.key = 5, .name = longName.c_str(), .prices = {100, kNoPrice, kNoPrice}});
  FinishProgramming();
  ArticleBytes(3)[art::kActive] = 0;  // on its key, but not active
  session.RefreshArticleLabels();

  const struct {
    int label;
    std::string text;
  } expected[] = {
      {1, "BIER && CO"},  // "&" doubled, so the label shows it
      {16, "WEIN"},       // key 14
      {15, "SEKT"},       // key 24
      {6, ""},            // key 5: not active
      {2, ""},            // key 1: no article
      {30, "ENTER"},      // key 29 without an article
  };
  for (const auto& e : expected) EXPECT_EQ(Label(e.label), e.text) << "label " << e.label;

  ArticleBytes(3)[art::kActive] = 1;
  ProgramArticle(4, {.key = 29, .name = "WASSER", .prices = {150, kNoPrice, kNoPrice}});
  FinishProgramming();
  session.RefreshArticleLabels();
  EXPECT_EQ(Label(6), std::string(25, 'A') + "&&") << "cut at 27 characters after doubling";
  EXPECT_EQ(Label(30), "WASSER");
}

// The programming data changed in the working set: what each way of
// changing it leaves behind.
TEST_F(RegisterLinkRulesTest, ChangedProgrammingDataTakesOnePath) {
  const struct {
    DataChange change;
    bool modifiedBefore;
    bool modifiedAfter;
    bool stored;  // the working set reached the device memory
  } cases[] = {
      {DataChange::kEdited, false, true, true},
      {DataChange::kMacroPlayed, true, false, true},
      {DataChange::kRegisterFunction, true, true, false},  // the function stores its own data
      {DataChange::kRegisterFunction, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.change));
    session.LoadFile("/nonexistent/ferli_m.fer");
    // Put on its key and derived, as the register's functions do; the
    // other ways leave the deriving to the session.
    ProgramArticle(7, {.key = 2, .name = "WEIN", .prices = {300, kNoPrice, kNoPrice}});
    if (c.change == DataChange::kRegisterFunction) DeriveConfiguration();
    SetDataModified(c.modifiedBefore);

    session.ProgrammingDataChanged(c.change);
    EXPECT_EQ(DataModified(), c.modifiedAfter);
    EXPECT_EQ(Label(3), "WEIN");
    EXPECT_EQ(gImage.deviceMemory[prog::kArticles + 7 * prog::kArticleRecordSize + art::kName] == 'W', c.stored);
  }
}

TEST_F(RegisterLinkRulesTest, ATickFromANestedEventLoopIsSkipped) {
  std::optional<uint8_t> nested = 0;
  panel.insideDisplayLine = [&] { nested = link.Tick(); };
  // A folder of its own: a readout holds its folder, and other test
  // programs may read out in the working folder at the same time.
  const ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  session.Settings().readoutFolder = folder.Path("");
  link.StartReadout();
  ASSERT_TRUE(session.RefreshPending());  // the tick redraws the panel first

  EXPECT_EQ(link.Tick(), kHandshakeRequest);
  EXPECT_EQ(nested, std::nullopt) << "the nested tick would have sent the request a second time";
  EXPECT_EQ(gImage.run.linkState, link_state::kAwaitingAnswer);
}

TEST_F(RegisterLinkRulesTest, AByteFedFromWithinReceiveCharEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A keystroke transfer: a readout would hold its folder, and the test's
  // run in a process of its own would find the folder taken.
  const ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  ASSERT_TRUE(link.StartMacroSend(folder.Path("kurz.fer"), 1));
  ASSERT_EQ(link.Tick(), kHandshakeRequest);
  panel.insideShowMessageList = [this] { link.ReceiveChar(kHandshakeAnswer); };
  EXPECT_DEATH(link.ReceiveChar('?'), "RegisterLink::ReceiveChar called from within itself");
}

TEST_F(RegisterLinkRulesTest, ACallFromAnotherThreadEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* entry;
    std::function<void()> call;
  } cases[] = {
      {"RegisterLink::Tick", [this] { link.Tick(); }},
      {"RegisterLink::ReceiveChar", [this] { link.ReceiveChar(0); }},
      {"RegisterSession::FeedKey", [this] { session.FeedKey(0x0D); }},
      {"RegisterLink::HandleReceivedBytes", [this] { link.HandleReceivedBytes(); }},
  };
  for (const auto& c : cases) {
    const std::string owner = std::string(c.entry).starts_with("RegisterLink") ? "link" : "session";
    EXPECT_DEATH(std::thread(c.call).join(),
                 std::string(c.entry) + " called outside the thread that made the " + owner);
  }
}

}  // namespace
}  // namespace ferli::test
