// SPDX-License-Identifier: GPL-3.0-or-later
// The PC's side of the link, tick by tick and byte by byte, against a small
// register on the other end of the line that answers every byte the link
// hands to the port. No device and no real time are involved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "line_exchange.h"
#include "link_controller.h"
#include "pc_clock.h"
#include "readout_file.h"
#include "recording_panel.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scratch_folder.h"
#include "transfer_engine.h"
#include "transfer_protocol.h"

namespace ferli::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The fixed PC time of these tests and also the time of the first journal record, so it appears
// both in the clock bytes sent and in the stored file's name.
constexpr uint32_t kClock = 1709474709;       // 03.03.2024 14:05:09
constexpr uint32_t kLastRecord = 1709514600;  // 04.03.2024 01:10:00
// Built from what ProgrammedFullStream puts into the register: the heading, the times of the first
// and the last journal record and the device number. Changing one of those there changes this
// name.
const std::string kStoredName = "SOMMERFEST_20240303_140509_20240304_011000_12345";
const std::string kTemporaryName(kTemporaryReadoutName);

// The line's check byte: the sum of the first count bytes modulo 256. Passing size() - 1 leaves
// out the check byte at the end of a stream. The unsigned total has room for 65535 bytes of 255,
// and the cast keeps its low eight bits.
uint8_t Sum(const Bytes& bytes, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum);
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Both copy the display text at the moment of the call, so a string taken before a tick does not
// follow later changes.
std::string Line1() { return reinterpret_cast<const char*>(PcLine1()); }
std::string Line2() { return reinterpret_cast<const char*>(PcLine2()); }

// What arrives on a pseudo-terminal's master side until count bytes came or
// 2 s passed: a byte written on the other side may still be on its way
// through the terminal when the writer returns.
Bytes ReadFromMaster(int master, std::size_t count) {
  Bytes bytes;
  // Callers compare the result with the exact bytes expected. On a timeout it is shorter; it can
  // also be longer than count, because a read takes up to 16 bytes, so surplus bytes show up in
  // the comparison.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
    // Waiting in slices of 50 ms brings the loop back to its deadline check even when nothing
    // arrives. A poll that times out or is interrupted just starts the next round.
    pollfd readable{master, POLLIN, 0};
    if (::poll(&readable, 1, 50) <= 0) continue;
    uint8_t buffer[16];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

// A set makes the comparison independent of the order in which the folder lists its names.
std::set<std::string> EntriesOf(const ScratchFolder& folder) {
  const std::vector<std::string> names = folder.Entries();
  return {names.begin(), names.end()};
}

// The register on the other end: accepts "#", streams its memory on "(",
// echoes keystrokes and takes the clock bytes after ")".
class FakeRegister {
 public:
  std::optional<uint8_t> handshakeAnswer = kHandshakeAnswer;  // none: it stays silent
  Bytes stream;                                               // what it sends on "("
  std::map<uint8_t, int> wrongEchoes;                         // this byte is echoed wrongly so many times
  Bytes received;                                             // every byte the PC sent
  Bytes clock;                                                // the bytes that followed ")"

  // After "#" is accepted the next byte decides the session: "(" sends the stream and returns to
  // Idle, while another byte is already the first keystroke of a macro. The Clock mode is never
  // left, so a test that needs a further session after a clock setting starts with a new
  // FakeRegister.
  Bytes Answer(uint8_t b) {
    received.push_back(b);
    switch (mode_) {
      case Mode::Idle:
        // Without a handshakeAnswer the "#" falls through to the empty answer and the mode stays
        // Idle. A wrong answer still leads to Accepted, as the refusal is the link's decision.
        if (b == kHandshakeRequest && handshakeAnswer) {
          mode_ = Mode::Accepted;
          return {*handshakeAnswer};
        }
        // Reached after a macro because the echo of the end byte put the mode back to Idle. The
        // zero returned asks for the first clock byte.
        if (b == kClockFollows) {
          mode_ = Mode::Clock;
          return {0};
        }
        return {};
      case Mode::Accepted:
        if (b == kReadoutRequest) {
          mode_ = Mode::Idle;
          return stream;
        }
        // The mode is set before Echo runs because Echo may set it to Idle. The other way round, a
        // macro that consists of the end byte alone would leave the register in Typing, and a
        // later "#" would be echoed instead of answered.
        mode_ = Mode::Typing;
        return Echo(b);
      case Mode::Typing: return Echo(b);
      case Mode::Clock: clock.push_back(b); return {0};  // any byte asks for the next
    }
    return {};
  }

 private:
  enum class Mode { Idle, Accepted, Typing, Clock };

  Bytes Echo(uint8_t b) {
    // A wrong echo differs from the byte in one bit: B, 0x42, comes back as 0x02. Returning here
    // also leaves the mode alone, so an end byte that is echoed wrongly does not end the macro.
    if (auto wrong = wrongEchoes.find(b); wrong != wrongEchoes.end() && wrong->second > 0) {
      // Counts down to a right echo: with 3 entered for a byte, its first three echoes are wrong
      // and the fourth is right.
      --wrong->second;
      return {static_cast<uint8_t>(b ^ 0x40)};
    }
    if (b == kMacroEnd) mode_ = Mode::Idle;
    return {b};
  }

  Mode mode_ = Mode::Idle;
};

// Joins a link and its session to a FakeRegister without a port: the tests carry each byte across
// themselves. The members stand in the order in which they need one another, as the session takes
// the panel and the link takes the session. The folder is declared first and so removed last.
class LinkControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Made());
    // With a fixed clock the bytes of the clock setting can be compared exactly. TearDown takes
    // the function out again so that it does not reach into other tests.
    SetPcClock([] { return kClock; });
    // No test creates none.fer; loading it gives a cleared register, whatever an earlier test left
    // in the global image.
    session.LoadFile(folder.Path("none.fer"));
    session.Settings().readoutFolder = ReadoutFolder();
  }
  void TearDown() override { SetPcClock(nullptr); }

  // The setting carries its trailing slash, which the messages that quote the folder show as well.
  std::string ReadoutFolder() const { return folder.Folder().string() + "/"; }
  uint8_t LinkState() const { return gImage.run.linkState; }

  // Hands a byte from the link to the register and the register's answers
  // back to the link until both are quiet.
  void Deliver(std::optional<uint8_t> fromPc) { Exchange(link, reg, fromPc); }
  // Hands over bytes[from] up to, but not including, bytes[to]. A test can so stop in the middle
  // of a stream, look at the link and go on with the same index.
  void Receive(const Bytes& bytes, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) Deliver(link.ReceiveChar(bytes[i]));
  }
  // Returns just the byte the tick itself sent. What the link sends in reply to the register's
  // answers has been exchanged too by the time this returns, but shows only in reg.received.
  std::optional<uint8_t> TickOnce() {
    const std::optional<uint8_t> sent = link.Tick();
    Deliver(sent);
    return sent;
  }
  // Runs ticks until one sends a byte, at most limit; the number of ticks
  // run, the sending one included (limit + 1 when none sent).
  int TicksUntilSent(int limit) {
    // An expected result of limit + 1 is therefore a check for silence: TicksUntilSent(100) giving
    // 101 means that 100 ticks sent nothing.
    for (int tick = 1; tick <= limit; ++tick) {
      if (TickOnce()) return tick;
    }
    return limit + 1;
  }

  // The register's memory with an article, a heading, two dated records and
  // device number 12345, as a full-form stream.
  Bytes ProgrammedFullStream() {
    // Everything here is written into the global register image, from which the stream is then
    // copied. The PC's register uses the same image, which is why it is loaded anew at the end.
    ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
    FinishProgramming();
    SetDeviceText(ProgrammingBytes(prog::kHeadingLines), prog::kTextSize, "SOMMERFEST");
    // Must come before the memory is copied into the stream below, as the heading was set in the
    // programming data and the stream is made from deviceMemory.
    SaveArea(Area::ProgrammingData);
    uint8_t* device = gImage.deviceMemory.data();
    uint8_t* journal = device + mem::kJournal;
    // A time record takes five bytes, its kind and a 32-bit time, so the second one begins at
    // offset 5. The count written below has to agree with the two records.
    journal[0] = record::kTime;
    StoreU32(journal + 1, kClock);
    journal[5] = record::kTime;
    StoreU32(journal + 6, kLastRecord);
    WriteTripleU16(device + mem::kSystemBlock + sys::kJournalCount, 2);
    WriteTripleU16(device + mem::kSystemBlock + sys::kDeviceNumber, 12345);

    // Layout of the full form: the device memory, then the data set store without its last byte,
    // whose place the check byte takes.
    Bytes stream(kFullReadoutBytes);
    std::memcpy(stream.data(), gImage.deviceMemory.data(), mem::kDeviceMemorySize);
    std::memcpy(stream.data() + mem::kDeviceMemorySize, gImage.dataSetStore.data(), mem::kDataSetStoreSize - 1);
    stream.back() = Sum(stream, stream.size() - 1);
    session.LoadFile(folder.Path("none.fer"));  // the PC's register starts cleared
    return stream;
  }

  // "#", the answer and "(": the link is ready for the stream.
  void OpenReadout() {
    // StartReadout itself sends nothing; the first tick sends "#", and its answer is delivered
    // within TickOnce, so the second tick can send "(". reg.stream is left empty in these tests,
    // so "(" brings no data and the link gets just the bytes a test passes to Receive.
    link.StartReadout();
    ASSERT_EQ(TickOnce(), kHandshakeRequest);
    ASSERT_EQ(TickOnce(), kReadoutRequest);
    ASSERT_EQ(LinkState(), link_state::kReceiving);
  }

  std::set<std::string> Entries() const { return EntriesOf(folder); }

  ScratchFolder folder;
  RecordingPanel panel;
  RegisterSession session{&panel};
  RegisterLink link{session};
  FakeRegister reg;
  uint32_t lineErrors = 0;
};

TEST_F(LinkControllerTest, AFullReadoutIsStoredUnderItsNameLoadedAndAcknowledged) {
  const Bytes stream = ProgrammedFullStream();
  // Key 0 gives 30 before the transfer. That makes the 0 expected at the end a proof that the
  // readout replaced the register's contents.
  ASSERT_EQ(ArticleOnKey(0), 30u);
  OpenReadout();
  EXPECT_EQ(panel.transferLines.front(), "Datenabzug ist gestartet.");
  EXPECT_TRUE(panel.transferShown);

  // The display moves on with the first byte after a full block of 1024: 1024 bytes still show 0,
  // and byte 1025 shows 1024. The last step is at 64513, which is 63 * 1024 + 1, so 65535 bytes
  // still show 64512.
  const struct {
    std::size_t received;
    std::string line1;
  } progress[] = {{1, "0 von 65536         "},
                  {1024, "0 von 65536         "},
                  {1025, "1024 von 65536      "},
                  {64513, "64512 von 65536     "},
                  {65535, "64512 von 65536     "}};
  std::size_t done = 0;
  for (const auto& p : progress) {
    Receive(stream, done, p.received);
    done = p.received;
    EXPECT_EQ(Line1(), p.line1) << "after " << p.received << " bytes";
  }
  Receive(stream, done, stream.size());
  EXPECT_EQ(Line1(),
            "\xDC"
            "BERTRAGUNG BEENDET ");
  EXPECT_EQ(Line2(), "BESTELLUNG ENDE     ");
  EXPECT_EQ(LinkState(), link_state::kReadoutComplete);
  // The temporary file holds the check byte too. It has to be read before the next tick, which
  // gives the readout its final name.
  EXPECT_EQ(AsBytes(folder.Read(kTemporaryName)), stream) << "the file as received, before it is stored";

  // Storing, loading and acknowledging all take place in this one tick. It is called directly so
  // that the acknowledgement does not reach the fake register, which could take its value for a
  // command.
  EXPECT_EQ(link.Tick(), stream.back()) << "the acknowledgement is the sum of the data bytes";
  EXPECT_EQ(LinkState(), link_state::kIdle);
  EXPECT_EQ(Entries(), (std::set<std::string>{kStoredName + ".GOBD", kStoredName + ".csv", "SHA256SUMS"}));
  EXPECT_EQ(TestReadoutIdentifier(folder.Path(kStoredName + ".GOBD")), kIdentifierRight);
  EXPECT_EQ(ArticleOnKey(0), 0u) << "the readout is loaded into the register";
  EXPECT_TRUE(panel.messages.empty());
  EXPECT_TRUE(panel.transferLines.empty());
  EXPECT_EQ(panel.articleLabels[1], "BIER");
  // One acknowledgement ends the transfer: 100 further ticks send nothing more.
  EXPECT_EQ(TicksUntilSent(100), 101);
}

TEST_F(LinkControllerTest, AShortFormReadoutIsPaddedToTheFullLengthAndStored) {
  // The short form is marked by its first byte and carries its check byte at its own end, not at
  // the end of the full length.
  Bytes stream(kShortReadoutBytes, 0);
  stream[0] = kShortFormMarker;
  for (std::size_t i = 8; i < 2000; ++i) stream[i] = static_cast<uint8_t>(i);  // past the voted values at 2..7
  stream.back() = Sum(stream, stream.size() - 1);
  OpenReadout();
  Receive(stream, 0, 1);
  // The first byte alone settles the length, so the total on the display is right from the start.
  EXPECT_EQ(Line1(), "0 von 32768         ");
  Receive(stream, 1, stream.size());
  EXPECT_EQ(LinkState(), link_state::kReadoutComplete);

  Bytes expected(stream.begin(), stream.end() - 1);
  // The zeros go between the data and the check byte, which moves to the last place of the full
  // length. Zeros add nothing to the sum, so the check byte stays right for the padded file.
  expected.resize(kFullReadoutBytes - 1, 0);
  expected.push_back(stream.back());
  EXPECT_EQ(AsBytes(folder.Read(kTemporaryName)), expected);

  EXPECT_EQ(link.Tick(), stream.back());
  std::set<std::string> entries = Entries();
  // The checksum list is taken out first because its name does not begin like those of the two
  // stored files.
  EXPECT_EQ(entries.erase("SHA256SUMS"), 1u);
  ASSERT_EQ(entries.size(), 2u);
  for (const std::string& name : entries) {
    // There is neither a heading nor a journal record in this stream, so the name begins with
    // words that say so.
    EXPECT_EQ(name.rfind("OHNE_MIETERTEXT_OHNE_EINZELDATEN_", 0), 0u) << name;
  }
}

// Only a streaming readout lets received bytes gather on the line: the
// handshake answer, its first byte (which tells the length) and the last
// bytes up to the check byte are handled as they come.
TEST_F(LinkControllerTest, ReceivedBytesGatherOnlyWhileAReadoutStreams) {
  using namespace std::chrono_literals;
  Bytes stream(kShortReadoutBytes, 0);
  stream[0] = kShortFormMarker;
  stream.back() = Sum(stream, stream.size() - 1);
  EXPECT_EQ(link.ReceiveGatherTime(), 0ms);
  link.StartReadout();
  // The bare Tick keeps the "#" back from the register, so the link can be examined while it
  // waits. Deliver hands the byte over afterwards and brings the answer.
  EXPECT_EQ(link.Tick(), kHandshakeRequest);
  EXPECT_EQ(link.ReceiveGatherTime(), 0ms) << "waiting for the handshake answer";
  Deliver(kHandshakeRequest);
  ASSERT_EQ(TickOnce(), kReadoutRequest);
  EXPECT_EQ(link.ReceiveGatherTime(), 0ms) << "before the stream's first byte";
  // The limit lies between 65 and 64 bytes still to come: with 65 left the bytes may gather, with
  // 64 left they may not. Both sides of it are tested, so a shift by one byte is noticed.
  const struct {
    std::size_t received;
    bool gathers;
  } steps[] = {
      {1, true}, {1000, true}, {stream.size() - 65, true}, {stream.size() - 64, false}, {stream.size(), false}};
  std::size_t done = 0;
  for (const auto& step : steps) {
    Receive(stream, done, step.received);
    done = step.received;
    EXPECT_EQ(link.ReceiveGatherTime(), step.gathers ? RegisterLink::kStreamGather : 0ms) << step.received;
  }
  EXPECT_EQ(LinkState(), link_state::kReadoutComplete);
}

// A register that stops, or a stream that arrived damaged: no
// acknowledgement, and 80 ticks after the last byte the no-data notice.
TEST_F(LinkControllerTest, AFaultyOrInterruptedStreamEndsAfterEightyQuietTicks) {
  const struct {
    const char* what;
    std::size_t bytes;
    std::size_t flipAt;  // 0: nothing flipped
    const char* line1;
    const char* line2;
    bool fileStays;  // and its place is named
  } cases[] = {
      {"one flipped data byte", kFullReadoutBytes, 40000, "DATENFEHLER! VORGANG", "BITTE WIEDERHOLEN   ", false},
      {"silence after 1000 bytes", 1000, 0, "0 von 65536         ",
       "\xDC"
       "BERTRAGUNG L\xC4"
       "UFT   ",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream(kFullReadoutBytes);
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i * 13 + 5);
    stream.back() = Sum(stream, stream.size() - 1);
    // Flipped after the check byte was computed, so the sum no longer matches. Flipping it earlier
    // would give a valid stream.
    if (c.flipAt != 0) stream[c.flipAt] ^= 0x01;
    // The same register serves both cases, since "(" put it back to Idle. Just its record is
    // emptied, so that the bytes received can be compared per case.
    reg.received.clear();
    OpenReadout();
    Receive(stream, 0, c.bytes);
    EXPECT_EQ(Line1(), c.line1);
    EXPECT_EQ(Line2(), c.line2);

    // A result of 80 means 79 ticks without a byte sent. The notice must not be there yet; it
    // belongs to the 80th tick, which follows.
    EXPECT_EQ(TicksUntilSent(79), 80);
    EXPECT_TRUE(panel.messages.empty());
    EXPECT_EQ(TickOnce(), std::nullopt);
    ASSERT_FALSE(panel.messages.empty());
    EXPECT_EQ(panel.messages.front(),
              "Es findet kein Datenaustausch statt. Bitte \xFC"
              "berpr\xFC"
              "fen");
    // The sixth line names the file left behind. The faulty readout that arrived in full leaves no
    // file, so its notice has one line less.
    EXPECT_EQ(panel.messages.size(), c.fileStays ? 6u : 5u);
    if (c.fileStays) {
      EXPECT_EQ(panel.messages.back(), "Die empfangenen Daten liegen in: " + folder.Path(kTemporaryName));
    }
    EXPECT_TRUE(panel.messagesShown);
    // The display no longer claims a transfer that runs.
    EXPECT_EQ(Line1(), "DATENFEHLER! VORGANG");
    EXPECT_EQ(Line2(), "BITTE WIEDERHOLEN   ");
    EXPECT_EQ(LinkState(), link_state::kIdle);
    EXPECT_EQ(TransferPhase(), kPhaseIdle);
    // No check byte follows the "(", so the register was never told that its data arrived.
    EXPECT_EQ(reg.received, (Bytes{kHandshakeRequest, kReadoutRequest}));
    if (c.fileStays) {
      EXPECT_EQ(folder.Read(kTemporaryName).size(), c.bytes);
    } else {
      EXPECT_EQ(Entries(), std::set<std::string>{});
    }
  }
  // The next readout starts afresh over what was left behind.
  const Bytes stream = ProgrammedFullStream();
  // At this point the temporary file of the second case, 1000 bytes long, is still in the folder.
  OpenReadout();
  Receive(stream, 0, stream.size());
  EXPECT_EQ(link.Tick(), stream.back());
  EXPECT_EQ(Entries(), (std::set<std::string>{kStoredName + ".GOBD", kStoredName + ".csv", "SHA256SUMS"}));
}

TEST_F(LinkControllerTest, AHandshakeWithoutTheRightAnswerEndsWithItsNotice) {
  // Silence is given 20 ticks, while a wrong answer ends the attempt at once, within the exchange
  // of the "#". The number of lines and the range line tell the two notices apart.
  const struct {
    const char* what;
    std::optional<uint8_t> answer;
    int ticksToNotice;  // after the "#"
    const char* firstLine;
    const char* rangeLine;
    std::size_t lines;
  } cases[] = {
      {"no answer", std::nullopt, 20,
       "Bitte \xFC"
       "berpr\xFC"
       "fen Sie die Verbindung zwischen Computer",
       "252 und 299 oder 352 und 399 (je einschlie\xDF"
       "lich) lie-",
       15},
      {"another byte", '?', 0,
       "Bitte \xFC"
       "berpr\xFC"
       "fen Softwareversion des Druckers. Hierzu",
       "255 und 299 oder 355 und 399 (je einschlie\xDF"
       "lich) lie-",
       13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session.ClearMessages();
    panel.messages.push_back("earlier");  // both notices are added to what the list shows
    // A new register for the second case, as the handshake has to start from Idle with an empty
    // record.
    reg = FakeRegister{};
    reg.handshakeAnswer = c.answer;
    link.StartReadout();
    ASSERT_EQ(TickOnce(), kHandshakeRequest);
    if (c.ticksToNotice > 0) {
      // Covers the 19 ticks before the notice; the TickOnce below is the 20th. The message count
      // is checked in between to show that the notice does not come early.
      EXPECT_EQ(TicksUntilSent(c.ticksToNotice - 1), c.ticksToNotice);
      EXPECT_EQ(panel.messages.size(), 1u);
      TickOnce();
    }
    // One more than the notice's own lines, because "earlier" must still stand in front of them.
    ASSERT_EQ(panel.messages.size(), c.lines + 1);
    EXPECT_EQ(panel.messages[1], c.firstLine);
    EXPECT_NE(std::find(panel.messages.begin(), panel.messages.end(), c.rangeLine), panel.messages.end());
    EXPECT_NE(std::find(panel.messages.begin(), panel.messages.end(),
                        "               GER\xC4"
                        "T abcde fgh Vijk                  "),
              panel.messages.end());
    EXPECT_TRUE(panel.messagesShown);
    EXPECT_EQ(LinkState(), link_state::kIdle);
    EXPECT_EQ(TicksUntilSent(100), 101);
    // The "(" was not sent: without the right answer no readout is requested.
    EXPECT_EQ(reg.received, Bytes{kHandshakeRequest});
  }
}

// A folder that cannot take the readout is named before the register is
// asked; so is a temporary name that something else holds.
TEST_F(LinkControllerTest, AReadoutFolderThatCannotTakeTheFileStopsBeforeTheRegisterSends) {
  ScratchFolder outside;
  ASSERT_TRUE(outside.Made());
  // The target of the symbolic link set up below. It lies outside the readout folder, and its
  // contents are compared at the end to show that nothing was written through the link.
  const std::string victim = outside.Write("victim", "keep");
  // Shared by the cases and held from one to the next: the third takes the lock and the fourth
  // gives it back. The order of the table therefore matters.
  ReadoutFolderLock otherReadout;
  using Step = std::function<void()>;
  // The first three cases end before anything is sent. With something else at the temporary name
  // the "#" still goes out, but the "(" that would start the stream does not.
  const struct {
    const char* what;
    std::string folder;
    Step prepare;
    Bytes sent;
    std::string line;
  } cases[] = {
      {"a plain file for a folder",
       folder.Write("plain", "") + "/",
       nullptr,
       {},
       "Ordner: " + folder.Path("plain") + "/ (Not a directory)"},
      {"no folder",
       folder.Path("missing") + "/",
       nullptr,
       {},
       "Ordner: " + folder.Path("missing") + "/ (No such file or directory)"},
      {"another readout stores there",
       ReadoutFolder(),
       [&] {
         std::string reason;
         ASSERT_TRUE(otherReadout.Take(ReadoutFolder(), reason));
       },
       {},
       "Ordner: " + ReadoutFolder() + " (ein anderer Datenabzug wird gerade dort gespeichert)"},
      {"a link at the temporary name",
       ReadoutFolder(),
       [&] {
         otherReadout.Release();
         ASSERT_EQ(::symlink(victim.c_str(), folder.Path(kTemporaryName).c_str()), 0);
       },
       {kHandshakeRequest},
       "Ordner: " + ReadoutFolder() + " (ferli_tmp.GOBD: File exists)"},
      {"a FIFO at the temporary name",
       ReadoutFolder(),
       [&] {
         // Takes away the symbolic link of the case before, whose name the FIFO needs. The FIFO
         // stands for a file that exists but is no plain file.
         std::filesystem::remove(folder.Path(kTemporaryName));
         ASSERT_EQ(::mkfifo(folder.Path(kTemporaryName).c_str(), 0600), 0);
       },
       {kHandshakeRequest},
       "Ordner: " + ReadoutFolder() + " (ferli_tmp.GOBD: File exists)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reg = FakeRegister{};
    session.ClearMessages();
    session.Settings().readoutFolder = c.folder;
    // Runs here and not while the table is built, because each step relies on the state the case
    // before it left in the folder.
    if (c.prepare) c.prepare();
    link.StartReadout();
    // Three ticks are enough for "#" and "(", so a readout that was wrongly asked for would show
    // in reg.received.
    for (int tick = 0; tick < 3; ++tick) TickOnce();
    ASSERT_EQ(panel.messages.size(), 6u);
    EXPECT_EQ(panel.messages.front(),
              "Die Datei ferli_tmp.GOBD kann nicht ge\xF6"
              "ffnet werden.");
    EXPECT_EQ(panel.messages.back(), c.line);
    EXPECT_TRUE(panel.messagesShown);
    EXPECT_EQ(LinkState(), link_state::kIdle);
    EXPECT_EQ(reg.received, c.sent) << "no readout is asked for";
  }
  std::ifstream kept(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

// A readout that arrived whole but is not safely stored must not be
// acknowledged: the register would delete the only other copy.
TEST_F(LinkControllerTest, AReadoutThatIsNotStoredGetsNoAcknowledgement) {
  using Step = std::function<void(const ScratchFolder&)>;
  // prepare runs before the folder's entries are noted, duringStream after 20000 bytes have
  // arrived. The number of lines also tells the checks below which case they deal with.
  const struct {
    const char* what;
    Step prepare;
    Step duringStream;
    const char* firstLine;
    std::size_t lines;
  } cases[] = {
      {"its final name exists", [](const ScratchFolder& readouts) { readouts.Write(kStoredName + ".GOBD", "older"); },
       nullptr,
       "Die Datei wurde nicht gespeichert! \xDC"
       "berpr\xFC"
       "fen Sie",
       10},
      {"line errors during the stream",
       [this](const ScratchFolder&) { link.SetLineErrorCounter([this] { return lineErrors; }); },
       [this](const ScratchFolder&) { ++lineErrors; },
       "Der Datenabzug war fehlerhaft. Dr\xFC"
       "cken Sie am Bon-",
       6},
      {"the disk refuses the bytes", nullptr,
       [](const ScratchFolder&) {
         // A file size limit refuses the next bytes as a full disk would.
         std::signal(SIGXFSZ, SIG_IGN);
         // The limit lies between the 20000 bytes already received and the full length, so writing
         // fails in the middle of the stream. With SIGXFSZ ignored, the write returns an error
         // instead of ending the test program. The hard limit stays unlimited so that the soft one
         // can be raised again.
         const rlimit limit{30000, RLIM_INFINITY};
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
       },
       "Die Datei wurde nicht gespeichert! \xDC"
       "berpr\xFC"
       "fen Sie",
       9},
      {"the received file was replaced", nullptr,
       [](const ScratchFolder& readouts) {
         // The replacement has the full length, so its size alone would not give it away.
         std::filesystem::remove(readouts.Path(kTemporaryName));
         readouts.Write(kTemporaryName, std::string(kFullReadoutBytes, '\0'));
       },
       "Der Datenabzug war fehlerhaft. Dr\xFC"
       "cken Sie am Bon-",
       6},
  };
  const Bytes stream = ProgrammedFullStream();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder readouts;
    ASSERT_TRUE(readouts.Made());
    session.Settings().readoutFolder = readouts.Folder().string() + "/";
    // Takes out the counter that the line-error case installs; otherwise the later cases would
    // keep it.
    link.SetLineErrorCounter(nullptr);
    if (c.prepare) c.prepare(readouts);
    // Noted after prepare, so the older file of the first case is not mistaken for a newly stored
    // one.
    const std::set<std::string> before = EntriesOf(readouts);
    reg.received.clear();
    OpenReadout();
    Receive(stream, 0, 20000);
    if (c.duringStream) c.duringStream(readouts);
    Receive(stream, 20000, stream.size());
    // Lifted before the tick that stores the readout. The failure reported there must therefore
    // come from writing during the stream, which the link has kept in mind.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    // The stream itself was complete and its sum right in all four cases. What is wrong becomes
    // known in the next tick, when the readout is to be stored.
    ASSERT_EQ(LinkState(), link_state::kReadoutComplete);

    EXPECT_EQ(TickOnce(), std::nullopt);
    ASSERT_EQ(panel.messages.size(), c.lines);
    EXPECT_EQ(panel.messages.front(), c.firstLine);
    const std::string leftBehind = "Die empfangenen Daten liegen in: " + readouts.Path(kTemporaryName);
    // 10 lines stand for the name that exists, 9 for the refused bytes and 6 for the two faulty
    // readouts. The refused bytes end with the system's reason, the others with the place of the
    // received file.
    if (c.lines == 10) {
      EXPECT_EQ(panel.messages[3], "Pfad: " + session.Settings().readoutFolder);
      EXPECT_EQ(panel.messages[8], "Diesen Datenabzug enth\xE4lt bereits: " + readouts.Path(kStoredName + ".GOBD"));
      EXPECT_EQ(panel.messages[9], leftBehind);
    } else if (c.lines == 9) {
      EXPECT_EQ(panel.messages[8], "Grund: File too large");
    } else {
      EXPECT_EQ(panel.messages.back(), leftBehind);
    }
    EXPECT_TRUE(panel.messagesShown);
    EXPECT_EQ(Line1(), "DATENFEHLER! VORGANG");
    EXPECT_EQ(Line2(), "BITTE WIEDERHOLEN   ");
    EXPECT_EQ(LinkState(), link_state::kIdle);
    EXPECT_EQ(TicksUntilSent(100), 101);
    EXPECT_EQ(reg.received, (Bytes{kHandshakeRequest, kReadoutRequest}));
    // A name that was not there before may only be a temporary one; a final name would claim a
    // stored readout.
    for (const std::string& name : EntriesOf(readouts)) {
      EXPECT_TRUE(before.count(name) != 0 || name.rfind("ferli_tmp.", 0) == 0) << name << " was stored";
    }
  }
}

// Nothing keeps a transfer alive that makes no progress: the no-data notice
// ends it on the 80th tick after its last step forward.
TEST_F(LinkControllerTest, EveryWaitEndsAfterTheSilenceLimitWithoutProgress) {
  using Step = std::function<void()>;
  Bytes faulty = ProgrammedFullStream();
  // The check byte was already in place, so this one bit makes the sum wrong.
  faulty[40000] ^= 0x01;
  const std::string macro = folder.Write("kurz.tst", "AB$");
  const struct {
    const char* what;
    Step start;    // up to the last byte that takes the transfer on
    Step perTick;  // what the line does meanwhile
  } cases[] = {
      {"a register gone after the macro's end",
       [&] {
         // Ticks are counted from 1 with the call in the loop's condition, so ticks is 20 when the
         // 20th call sends ")". As Tick is called directly, the register never sees that byte and
         // gives no answer, and the wait begins here.
         link.StartMacroSend(macro, 2);
         TickOnce();  // "#"
         TickOnce();  // the macro through its echoes
         int ticks = 1;
         while (link.Tick() != kClockFollows && ticks < 30) ++ticks;  // nobody answers it
         ASSERT_EQ(ticks, 20);
       },
       nullptr},
      {"a line that keeps delivering after a faulty readout",
       [&] {
         // The last byte of the stream is the last progress. What the line delivers later is
         // refused and must not start the count again.
         OpenReadout();
         Receive(faulty, 0, faulty.size());
       },
       [&] { EXPECT_EQ(link.ReceiveChar(0x55), std::nullopt); }},
      {"an echo that is wrong every time",
       [&] {
         // The echoes are given by hand. The right echo of A brings B and is the last step
         // forward; from then on B is never confirmed.
         link.StartMacroSend(macro, 2);
         ASSERT_EQ(link.Tick(), kHandshakeRequest);
         link.ReceiveChar(kHandshakeAnswer);
         ASSERT_EQ(link.Tick(), 'A');
         ASSERT_EQ(link.ReceiveChar('A'), 'B');
       },
       [&] {
         // A wrong echo makes the link send B again, but a repeated byte counts as no progress. If
         // it did, the transfer would run on for as long as the line answers.
         if (LinkState() == link_state::kSendingMacro) {
           EXPECT_EQ(link.ReceiveChar('b'), 'B');
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reg = FakeRegister{};
    session.ClearMessages();
    c.start();
    int ticks = 0;
    // The bound of 200 ends the loop if the notice never comes, and the comparison with 80 then
    // fails.
    while (panel.messages.empty() && ticks < 200) {
      if (c.perTick) c.perTick();
      link.Tick();  // what it sends reaches nobody
      ++ticks;
    }
    EXPECT_EQ(ticks, 80);
    ASSERT_FALSE(panel.messages.empty());
    EXPECT_EQ(panel.messages.front(),
              "Es findet kein Datenaustausch statt. Bitte \xFC"
              "berpr\xFC"
              "fen");
    EXPECT_FALSE(link.TransferInProgress());
    EXPECT_EQ(Line1(), "DATENFEHLER! VORGANG");
    EXPECT_EQ(Line2(), "BITTE WIEDERHOLEN   ");
  }
}

// A store that was killed between naming the evaluation and naming the
// readout left the evaluation under its final name: it does not stand in
// the way of the next readout.
TEST_F(LinkControllerTest, AnEvaluationLeftByAnInterruptedStoreDoesNotBlockTheNextReadout) {
  const Bytes stream = ProgrammedFullStream();
  folder.Write("ferli_tmp.csv", "half");
  // A hard link gives the same file both names, as an evaluation already named but not yet cleared
  // of its temporary name would have.
  ASSERT_EQ(::link(folder.Path("ferli_tmp.csv").c_str(), folder.Path(kStoredName + ".csv").c_str()), 0);
  OpenReadout();
  Receive(stream, 0, stream.size());
  EXPECT_EQ(link.Tick(), stream.back());
  EXPECT_EQ(Entries(), (std::set<std::string>{kStoredName + ".GOBD", kStoredName + ".csv", "SHA256SUMS"}));
  // The half-written evaluation was replaced by the one made from this readout, not just left in
  // place.
  EXPECT_NE(folder.Read(kStoredName + ".csv"), "half");
}

// Copies of a triple-stored value that disagree are taken for damage on
// the line; when the same bytes come again the register holds them so, and
// the readout is stored with the values named.
TEST_F(LinkControllerTest, DisagreeingCopiesAskForARepeatAndTheSameBytesAgainAreStored) {
  const Bytes clean = ProgrammedFullStream();
  // The check byte is computed anew after the flip, so the stream passes the sum check and the
  // disagreeing copies are the only thing left to find.
  auto damaged = [&clean](std::size_t at, uint8_t flip) {
    Bytes stream = clean;
    stream[at] ^= flip;
    stream.back() = Sum(stream, stream.size() - 1);
    return stream;
  };
  // The PIN is stored as three 16-bit copies at offsets 0, 2 and 4. Flipping the lowest bit of one
  // turns 58293 into 58292.
  const Bytes first = damaged(mem::kPin + 4, 0x01);   // the last PIN copy reads 58292
  const Bytes second = damaged(mem::kPin + 2, 0x01);  // the middle one
  const std::string kept = folder.Path(std::string(kRepeatedReadoutName));
  // The order matters, as each readout is compared with the one kept before it. The second differs
  // from the first and is kept in its place; the third equals the second and is stored.
  const struct {
    const Bytes* stream;
    std::string value;
    bool stored;
  } readouts[] = {
      {&first, "PIN: 58293 / 58293 / 58292", false},
      {&second, "PIN: 58293 / 58292 / 58293", false},  // not the same: asked again
      {&second, "PIN: 58293 / 58292 / 58293", true},
  };
  for (const auto& r : readouts) {
    SCOPED_TRACE(r.value + (r.stored ? ", repeated" : ""));
    reg.received.clear();
    OpenReadout();
    Receive(*r.stream, 0, r.stream->size());
    const std::optional<uint8_t> sent = link.Tick();
    ASSERT_FALSE(panel.messages.empty());
    const auto named = std::find(panel.messages.begin(), panel.messages.end(), r.value);
    ASSERT_NE(named, panel.messages.end());
    // The heading must stand directly above the line with the three values.
    EXPECT_EQ(named[-1],
              "Mehrfach gespeicherte Werte stimmen nicht \xFC"
              "berein:");
    if (r.stored) {
      EXPECT_EQ(sent, r.stream->back());
      EXPECT_EQ(panel.messages.front(), "Der Datenabzug kam zweimal gleich und wurde gespeichert.");
      EXPECT_EQ(Entries(), (std::set<std::string>{kStoredName + ".GOBD", kStoredName + ".csv", "SHA256SUMS"}));
    } else {
      EXPECT_EQ(sent, std::nullopt);
      EXPECT_EQ(panel.messages.front(),
                "Der Datenabzug war fehlerhaft. Dr\xFC"
                "cken Sie am Bon-");
      EXPECT_EQ(panel.messages.back(), "Die empfangenen Daten liegen in: " + kept);
      // The kept file is the latest readout, so after the second round the first one has been
      // replaced.
      EXPECT_EQ(AsBytes(folder.Read(std::string(kRepeatedReadoutName))), *r.stream);
      // The temporary name is gone: what was received is now held under the name for repeated
      // readouts alone.
      EXPECT_EQ(Entries(), std::set<std::string>{std::string(kRepeatedReadoutName)});
    }
    EXPECT_EQ(LinkState(), link_state::kIdle);
  }
}

// The acknowledgement goes out on the line; a line that hung up before it
// could take it is reported: stored, and the register still holds its data.
TEST_F(LinkControllerTest, AnAcknowledgementThatCannotBeWrittenIsReported) {
  const Bytes stream = ProgrammedFullStream();
  for (const bool hungUp : {false, true}) {
    SCOPED_TRACE(hungUp ? "hung up" : "on the line");
    // A fresh folder for each round, because the same stream gives the same final name and the
    // second store would otherwise be refused.
    ScratchFolder readouts;
    ASSERT_TRUE(readouts.Made());
    session.Settings().readoutFolder = readouts.Folder().string() + "/";
    // A pseudo-terminal stands in for the serial line: the link opens the slave by its path as a
    // serial device, and the test holds the master as the other end.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    session.Settings().serialDevices[0] = ::ptsname(master);
    ASSERT_TRUE(link.ChooseComPort(1, [] {}));  // nothing is read from the line here
    session.ClearMessages();
    OpenReadout();
    Receive(stream, 0, stream.size());
    // The line goes down after the last byte was received and before the tick that stores and
    // acknowledges.
    if (hungUp) ::close(master);
    const std::optional<uint8_t> acknowledgement = link.Tick();
    // The tick returns the check byte in both rounds, so its return value does not tell whether
    // the byte got out. AcknowledgementsLost and the messages do.
    ASSERT_EQ(acknowledgement, stream.back());
    EXPECT_EQ(EntriesOf(readouts), (std::set<std::string>{kStoredName + ".GOBD", kStoredName + ".csv", "SHA256SUMS"}));
    EXPECT_EQ(link.AcknowledgementsLost(), hungUp ? 1u : 0u);
    if (hungUp) {
      ASSERT_EQ(panel.messages.size(), 4u);
      EXPECT_EQ(panel.messages[0], "Der Datenabzug ist gespeichert, die Best\xE4tigung hat den");
      EXPECT_EQ(panel.messages[2], "drucker sind daher nicht gel\xF6scht.");
      EXPECT_EQ(panel.messages[3], "Gespeichert: " + readouts.Path(kStoredName + ".GOBD"));
    } else {
      EXPECT_TRUE(panel.messages.empty());
      // The link wrote every answer itself: the handshake, then the acknowledgement.
      ASSERT_EQ(::fcntl(master, F_SETFL, O_NONBLOCK), 0);
      // The fake register answered the link directly, so the master saw just what the link wrote
      // to the port. The three bytes also show that each was written once.
      EXPECT_EQ(ReadFromMaster(master, 3), (Bytes{kHandshakeRequest, kReadoutRequest, stream.back()}));
      ::close(master);
    }
    link.ClosePort();
  }
}

// A pulled adapter: the wait for bytes and every later write report it. The
// user gets one German box that says what happened and what to do, with
// the system's reason last; a failure of a later transfer gets its own.
TEST_F(LinkControllerTest, ALineThatDiesGivesOneBoxForItsFailure) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  session.Settings().serialDevices[0] = ::ptsname(master);
  // Atomic because the callback sets it while this thread is sleeping in the loop below.
  std::atomic<bool> woken{false};
  ASSERT_TRUE(link.ChooseComPort(1, [&woken] { woken = true; }));
  link.StartReadout();
  ASSERT_EQ(TickOnce(), kHandshakeRequest);
  ::close(master);
  // Waits at most 400 * 5 ms, two seconds, and goes on as soon as the hang-up is reported.
  for (int wait = 0; wait < 400 && !woken; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(woken) << "the monitor did not report the hang-up";
  link.SendToPort(kHandshakeRequest);  // fails as well: the same failure
  link.SendToPort(kHandshakeRequest);

  // Taking the errors empties the list. The check after the next failed write relies on this: an
  // empty list there means that no new box was made.
  std::vector<std::string> boxes = link.TakePortErrors();
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].rfind("Die Verbindung zum Bondrucker ist unterbrochen", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("Adapter eingesteckt"), std::string::npos) << boxes[0];
  // The system's reason is the text after the last line feed.
  const std::string lastLine = boxes[0].substr(boxes[0].rfind('\n') + 1);
  EXPECT_EQ(lastLine,
            "Grund: die Leitung wurde getrennt (das Ger\xE4t wurde entfernt oder seine Gegenstelle geschlossen) "
            "(poll())");
  EXPECT_EQ(boxes[0].find("WARNING"), std::string::npos);
  link.SendToPort(kHandshakeRequest);
  EXPECT_TRUE(link.TakePortErrors().empty());

  // The transfer ends; the next one that meets the dead line is told again.
  ResetLink();
  // A new transfer makes the failure reportable again. This time the failed write is met first, so
  // the box has the text for sending and the reason of write().
  link.StartReadout();
  ASSERT_EQ(TickOnce(), kHandshakeRequest);
  link.SendToPort(kHandshakeRequest);
  boxes = link.TakePortErrors();
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].rfind("Ein Zeichen konnte nicht an den Bondrucker gesendet werden.", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[0].substr(boxes[0].rfind('\n') + 1), "Grund: Input/output error (write())");
  link.ClosePort();
}

TEST_F(LinkControllerTest, AMacroIsTypedByteByByteWithItsEchoesAndTheClockFollows) {
  const std::string path = folder.Write("fest.tst", "AB\r\nC\nD$\r\nnot sent");
  // Three wrong echoes make the link send B four times in all, which gives the ABBBB in the bytes
  // received.
  reg.wrongEchoes['B'] = 3;
  link.StartMacroSend(path, 2);
  ASSERT_EQ(TickOnce(), kHandshakeRequest);
  ASSERT_EQ(LinkState(), link_state::kFirstMacroByte);
  // TickOnce returns the A alone; each right echo brings the next byte, so the whole macro has
  // gone through when it returns.
  EXPECT_EQ(TickOnce(), 'A');
  EXPECT_EQ(reg.received, AsBytes("#ABBBBC\nD$"))
      << "a carriage return and the byte after it are skipped, a lone line feed is sent";
  EXPECT_EQ(LinkState(), link_state::kIdle);
  EXPECT_EQ(panel.transferLines.front(), "Programmierung gestartet.");

  EXPECT_EQ(TicksUntilSent(30), 20) << "the clock follows at the next 20-tick boundary";
  EXPECT_TRUE(panel.transferLines.empty());
  // The clock runs from seconds to hours, then the date: 14:05:09 on 03.03. gives 9, 5, 14, 3, 3,
  // with 54 as the last byte.
  EXPECT_EQ(reg.clock, (Bytes{9, 5, 14, 3, 3, 54}));
  EXPECT_EQ(reg.received.back(), 54);
  EXPECT_EQ(TransferPhase(), kPhaseIdle);
  EXPECT_EQ(TicksUntilSent(100), 101);
  EXPECT_TRUE(std::filesystem::exists(path)) << "a file that was sent as it is stays";
}

TEST_F(LinkControllerTest, TheClockSettingSendsThePcClockWhateverTheRegisterShows) {
  // A macro played on the simulated register cleared its clock, which then
  // stays behind the PC's until the register saves its clock again.
  WriteTripleU32(SystemBytes(sys::kClock), sys::kEarliestClock);
  // Nothing here may bring the register's clock up to date before the setting is sent. The bytes
  // expected below are those of the PC's time, not of kEarliestClock.
  gImage.run.clockSaveTimer = 200;
  link.StartMacroSend(folder.Write("kopf.tst", "l$"), 2);
  TickOnce();  // "#"
  TickOnce();  // "l", and through its echo "$"
  EXPECT_EQ(TicksUntilSent(30), 20);
  EXPECT_EQ(reg.clock, (Bytes{9, 5, 14, 3, 3, 54}));
}

TEST_F(LinkControllerTest, AMacroStartingWithTheEndByteSendsOnlyThatAndNoClock) {
  link.StartMacroSend(folder.Write("kurz.tst", "$AB"), 2);
  EXPECT_EQ(TickOnce(), kHandshakeRequest);
  EXPECT_EQ(TickOnce(), kMacroEnd);
  EXPECT_EQ(LinkState(), link_state::kIdle);
  // 60 quiet ticks pass several times the 20 after which the clock would follow, so it is left out
  // and not merely late.
  EXPECT_EQ(TicksUntilSent(60), 61);
  EXPECT_EQ(reg.received, AsBytes("#$"));
}

TEST_F(LinkControllerTest, AMacroWithNothingToSendEndsAfterTheHandshake) {
  // A carriage return is skipped together with the byte after it, so the second content has as
  // little to send as the empty one.
  for (const char* content : {"", "\r\n\r\n"}) {
    // Without a macro byte the register stays in Accepted after the handshake; the second round
    // needs one that is Idle.
    reg = FakeRegister{};
    link.StartMacroSend(folder.Write("leer.tst", content), 2);
    EXPECT_EQ(TickOnce(), kHandshakeRequest);
    EXPECT_EQ(TickOnce(), std::nullopt);
    EXPECT_EQ(LinkState(), link_state::kIdle);
  }
}

TEST_F(LinkControllerTest, TheProgrammingMacroIsWrittenSentAndDeletedWhenTheSettingsSaySo) {
  ProgramArticle(3, {.key = 3, .name = "COLA", .prices = {250, kNoPrice, kNoPrice}, .counter = 3});
  FinishProgramming();
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "LOESCHE_TST on" : "LOESCHE_TST off");
    reg = FakeRegister{};
    session.Settings().hideMacroFiles = hide;
    // With 1 the macro is written from the programming, unlike 2, which sends an existing file.
    // Its name keeps the part before the first dot, so fest.neu.fer becomes fest.tst.
    link.StartMacroSend(folder.Path("fest.neu.fer"), 1);
    ASSERT_EQ(link.MacroPath(), folder.Path("fest.tst"));
    std::string expected;
    // Read before the first tick, because with hideMacroFiles the file is gone once it has been
    // typed.
    const std::string written = folder.Read("fest.tst");
    // Leaves out each carriage return and the byte after it, the same way the link does, to get
    // the keystrokes expected on the line.
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i] == '\r')
        ++i;
      else
        expected += written[i];
    }
    ASSERT_NE(expected.find("D COLAe2.50eee1e3ee"), std::string::npos);
    TickOnce();  // "#"
    TickOnce();  // the first byte, and through the echoes all others
    EXPECT_EQ(reg.received, AsBytes("#" + expected));
    EXPECT_EQ(std::filesystem::exists(folder.Path("fest.tst")), !hide);
    EXPECT_EQ(TicksUntilSent(30), 20);
    EXPECT_EQ(reg.clock.size(), 6u);
  }
  std::filesystem::remove(folder.Path("fest.tst"));
  // A macro whose name the system cannot take starts no transfer, and the
  // message list says why.
  const std::string unusable = folder.Path(std::string(256, 'x'));
  // Cleared first so that the value checked below comes from this call.
  errno = 0;
  EXPECT_FALSE(link.StartMacroSend(unusable, 1));
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_TRUE(link.MacroPath().empty());
  EXPECT_EQ(LinkState(), link_state::kIdle);
  EXPECT_EQ(panel.messages, (std::vector<std::string>{"Das Makro " + unusable + ".tst kann nicht geschrieben werden:",
                                                      std::strerror(ENAMETOOLONG)}));
  // A path of any length that the system takes is used.
  const std::string deep =
      folder.Path(std::string(110, 'a') + "/" + std::string(110, 'b') + "/" + std::string(110, 'c'));
  // Three folder names of 110 characters stay below the limit for one name, while the whole path
  // is longer than 330. A fixed buffer of 256 would cut it off.
  std::filesystem::create_directories(deep);
  EXPECT_TRUE(link.StartMacroSend(deep + "/fest.fer", 1));
  EXPECT_EQ(link.MacroPath(), deep + "/fest.tst");
  EXPECT_TRUE(std::filesystem::exists(deep + "/fest.tst"));
}

TEST_F(LinkControllerTest, AFileThatIsNoMacroIsNotSent) {
  ProgramArticle(3, {.key = 3, .name = "COLA", .prices = {250, kNoPrice, kNoPrice}});
  FinishProgramming();
  ASSERT_EQ(session.SaveFile(folder.Path("kasse.fer")), 0);
  // The .GOBD file contains "l$", which would pass as a macro, so it is refused by its name. The
  // copy needs its explicit length because a zero byte would end the string; positions count from
  // 0, so l and 1 are 0 and 1 and the zero byte is at 2.
  const std::pair<std::string, std::string> cases[] = {
      {folder.Path("kasse.fer"), "Sie enth\xE4lt Programmierdaten (.fer)."},
      {folder.Write("SOMMERFEST_20240303.GOBD", "l$"), "Sie ist ein Datenabzug (.GOBD)."},
      {folder.Write("kopie.tst", std::string("l1\0\xFF", 4)), "Das Byte 0x00 an Stelle 2 ist keine Taste."},
      {folder.Path("fehlt.tst"), "Sie kann nicht gelesen werden."},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    reg = FakeRegister{};
    session.ClearMessages();
    EXPECT_FALSE(link.StartMacroSend(path, 2));
    EXPECT_EQ(LinkState(), link_state::kIdle);
    // No "#" either: the file is refused before the register hears of a transfer.
    EXPECT_EQ(TicksUntilSent(30), 31);
    EXPECT_TRUE(reg.received.empty());
    ASSERT_EQ(panel.messages.size(), 4u);
    EXPECT_EQ(panel.messages[0], "Die Datei " + path + " ist kein Tastaturmakro.");
    EXPECT_EQ(panel.messages[1], reason);
    EXPECT_EQ(panel.messages[3],
              "daten \xFC"
              "bertr\xE4"
              "gt \"Programmiere Kasse\".");
    EXPECT_TRUE(panel.messagesShown);
  }
}

TEST_F(LinkControllerTest, AMacroIsSentUnderTheNameItWasChosenBy) {
  // A file with the shortened name is laid beside the chosen one. If the name were cut at its
  // first dot, as for a written macro, A would be sent instead of B.
  folder.Write("fest.tst", "A$");
  EXPECT_TRUE(link.StartMacroSend(folder.Write("fest.v2.tst", "B$"), 2));
  EXPECT_EQ(link.MacroPath(), folder.Path("fest.v2.tst"));
  TickOnce();
  TickOnce();
  EXPECT_EQ(reg.received, AsBytes("#B$"));
}

TEST_F(LinkControllerTest, WhatTheProgrammingMacroLeavesOutIsShownBeforeTheTyping) {
  // The "$" is the byte that ends a macro. Typed as part of a text, it would end the programming
  // in the middle, so it is left out and reported.
  SetDeviceText(LandlordText(0), prog::kTextSize, "PREIS IN $ UND #1");
  SaveArea(Area::SystemBlock);
  EXPECT_TRUE(link.StartMacroSend(folder.Path("fest.fer"), 1));
  ASSERT_EQ(panel.messageBoxes.size(), 1u);
  EXPECT_EQ(panel.messageBoxes[0],
            "Nicht alles kann an der Kasse eingegeben werden:\n"
            "Vermietertext 1: Zeichen \"$\" ausgelassen, die Kasse kann es nicht eingeben");
  // The box has appeared although no tick has run yet, so nothing has been typed at this point.
  EXPECT_EQ(LinkState(), link_state::kStartRequested);
  const std::string macro = folder.Read("fest.tst");
  // The first "$" in the file is its end byte, third from the end with two more bytes after it. An
  // earlier one would come from the text.
  EXPECT_EQ(macro.find('$'), macro.size() - 3);
}

TEST_F(LinkControllerTest, BytesWhileIdleAreIgnored) {
  // The bytes include both sides of a handshake, which must not open a transfer that the PC did
  // not start.
  for (const uint8_t b : {uint8_t{'#'}, kHandshakeAnswer, uint8_t{'A'}, uint8_t{0}, uint8_t{0xFF}}) {
    EXPECT_EQ(link.ReceiveChar(b), std::nullopt);
  }
  EXPECT_EQ(TicksUntilSent(100), 101);
  EXPECT_EQ(LinkState(), link_state::kIdle);
  EXPECT_TRUE(panel.messages.empty());
}

TEST_F(LinkControllerTest, ResetOnTheRegisterAbandonsATransfer) {
  const Bytes stream = ProgrammedFullStream();
  OpenReadout();
  Receive(stream, 0, 500);
  // The key for Reset goes to the simulated register on the PC, not to the one on the line, which
  // goes on sending.
  session.FeedKeyCode('l');
  EXPECT_EQ(LinkState(), link_state::kIdle);
  EXPECT_EQ(TransferPhase(), kPhaseIdle);
  EXPECT_FALSE(ReceiveFileOpen());
  // Bytes of the abandoned stream that still arrive are dropped. The file keeps its 500 bytes,
  // which shows that none of them were written.
  Receive(stream, 500, 1000);
  EXPECT_EQ(TicksUntilSent(100), 101);
  EXPECT_TRUE(panel.messages.empty()) << "no timeout notice after a Reset";
  EXPECT_EQ(folder.Read(kTemporaryName).size(), 500u);

  // The abandoned file does not stand in the way of the next readout.
  OpenReadout();
  // The whole stream is sent again from its first byte; the acknowledgement shows that the 500 old
  // bytes did not get into the new file.
  Receive(stream, 0, stream.size());
  EXPECT_EQ(link.Tick(), stream.back());
}

}  // namespace
}  // namespace ferli::test
