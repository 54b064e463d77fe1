// The file helpers every save of user data goes through: the atomic replace (modes, links, the
// temporaries of killed saves), the dated move aside of an unreadable file, and the saves at quit.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util/date_time.h"
#include "util/move_aside.h"
#include "util/replace_file.h"
#include "util/save_steps.h"

namespace {

namespace fs = std::filesystem;

class FileSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/file_safety_XXXXXX";
    // mkdtemp writes the final name into the array, which is why tmpl is no pointer to a literal.
    // The ASSERT keeps the test body from running without a folder, where Path would give names
    // relative to the working directory.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Drops the file type bits and keeps the permissions. If stat fails, the zeroed struct gives
    // 0, which no test expects.
    return st.st_mode & 07777;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting allows comparison with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

TEST_F(FileSafety, ReplaceKeepsAnExistingModeAndCreatesNewFilesPrivate) {
  int err = 0;
  const std::string fresh = Path("fresh.nav");
  ASSERT_TRUE(ReplaceFileContents(fresh, "one", kPrivateFileMode, err)) << err;
  EXPECT_EQ(Mode(fresh), 0600u);
  const std::string shared = Path("shared.nav");
  Write(shared, "old");
  ::chmod(shared.c_str(), 0640);
  // The private mode is passed here too, yet 0640 must survive: by default the mode argument
  // counts only for a file that does not exist yet.
  ASSERT_TRUE(ReplaceFileContents(shared, "new", kPrivateFileMode, err)) << err;
  EXPECT_EQ(Read(shared), "new");
  EXPECT_EQ(Mode(shared), 0640u);
  // A secret gets its mode whatever the old file had.
  ::chmod(shared.c_str(), 0644);
  // With Exactly, the argument wins over the existing mode, so 0644 becomes 0600.
  ASSERT_TRUE(ReplaceFileContents(shared, "key", 0600, err, TFileModeRule::Exactly)) << err;
  EXPECT_EQ(Mode(shared), 0600u);
}

TEST_F(FileSafety, ReplaceWritesThroughSymbolicLinks) {
  fs::create_directory(dir / "real");
  const std::string target = Path("real/tarv.nav");
  Write(target, "old");
  // The target is relative to the folder of the link, not to the working directory of the process,
  // and must be resolved that way.
  fs::create_symlink("real/tarv.nav", dir / "tarv.nav");   // relative
  fs::create_symlink(dir / "tarv.nav", dir / "link2.nav");  // a link to the link
  // The folder exists but the file does not: the replace has to create real/new.nav.
  fs::create_symlink("real/new.nav", dir / "dangling.nav");
  int err = 0;
  ASSERT_TRUE(ReplaceFileContents(Path("link2.nav"), "through two links", 0600, err)) << err;
  ASSERT_TRUE(ReplaceFileContents(Path("dangling.nav"), "made by the link", 0600, err)) << err;
  // A rename onto the link's own name would turn the link into a plain file and leave the target
  // old.
  EXPECT_TRUE(fs::is_symlink(dir / "tarv.nav"));
  EXPECT_TRUE(fs::is_symlink(dir / "link2.nav"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.nav"));
  EXPECT_EQ(Read(target), "through two links");
  EXPECT_EQ(Read(Path("real/new.nav")), "made by the link");
}

TEST_F(FileSafety, ReplaceRemovesTheTemporariesOfKilledSavesButNotOfRunningOnes) {
  const std::string file = Path("tarv.nav");
  // Six characters follow "saving-", and no one holds a lock on the file: that marks it as left
  // over. "notmine" below has seven characters and must be left alone.
  Write(Path("tarv.nav.saving-AbC123"), std::string(1000, 'x'));  // a killed save's
  Write(Path("tarv.nav.saving-Zz9999"), "held");                  // a save running now
  // A flock belongs to the open file description, so even within this process a second open of the
  // file finds it locked. The descriptor therefore stands in for another running save and must
  // stay open until the replace has returned.
  const int held = ::open(Path("tarv.nav.saving-Zz9999").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Write(Path("tarv.nav.saving-notmine"), "not of the pattern");
  Write(Path("tarv.nav.backup"), "the user's own");
  int err = 0;
  ASSERT_TRUE(ReplaceFileContents(file, "whole", 0600, err)) << err;
  ::close(held);
  EXPECT_EQ(Names(), (std::vector<std::string>{"tarv.nav", "tarv.nav.backup", "tarv.nav.saving-Zz9999",
                                               "tarv.nav.saving-notmine"}));
}

TEST_F(FileSafety, AFailedReplaceLeavesTheOldFileAndNoTemporary) {
  const std::string file = Path("tarv.nav");
  Write(file, "old");
  fs::create_directory(dir / "folder.nav");
  int err = 0;
  EXPECT_FALSE(ReplaceFileContents(Path("folder.nav"), "x", 0600, err));
  EXPECT_EQ(err, EISDIR);
  EXPECT_FALSE(ReplaceFileContents(Path("missing/tarv.nav"), "x", 0600, err));
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(Read(file), "old");
  // The complete list of names would also show a temporary left by the refused replace of the
  // folder.
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder.nav", "tarv.nav"}));
}

TEST_F(FileSafety, MoveAsideKeepsEveryByteUnderADatedNameNeverOverAnother) {
  const TDateTime when = EncodeDateTime(2027, 1, 3, 10, 35, 0);
  // The length is given because the text contains a zero byte: 15 characters, the zero and 0xFF
  // make 17. Without it the string would end at 15.
  const std::string bytes("O;Route;a\nP;1;2\0\xff", 17);
  int err = 0;
  // The time is the same in each pass, so the dated name is already taken from the second pass on
  // and the suffix has to grow to -2 and -3.
  for (const char* expected : {"tarv.nav.unreadable-20270103-103500", "tarv.nav.unreadable-20270103-103500-2",
                               "tarv.nav.unreadable-20270103-103500-3"}) {
    Write(Path("tarv.nav"), bytes + expected);
    EXPECT_EQ(MoveAsideWithDatedName(Path("tarv.nav"), when, err), Path(expected));
    EXPECT_EQ(Read(Path(expected)), bytes + expected);
  }
  EXPECT_FALSE(fs::exists(dir / "tarv.nav"));
  // The last pass moved the file away, so there is nothing left to move: the result is an empty
  // name and the reason is in err.
  EXPECT_EQ(MoveAsideWithDatedName(Path("tarv.nav"), when, err), "");
  EXPECT_EQ(err, ENOENT);
}

TEST(SaveSteps, EverySaveRunsAndEachFailureIsReported) {
  std::vector<std::string> ran;
  // One step for each way to end: a standard exception, a thrown value of another type, success as
  // an empty string, and failure as a returned text. The return after a throw is never reached; it
  // gives the lambda its std::string result type.
  const auto failed = RunEverySave({
      {"window state", [&] { ran.push_back("state"); throw std::runtime_error("Unable to write to state.ini"); return std::string(); }},
      {"regatta", [&] { ran.push_back("regatta"); throw 42; return std::string(); }},
      {"chart", [&] { ran.push_back("chart"); return std::string(); }},
      {"desktop", [&] { ran.push_back("desktop"); return std::string("disk full"); }},
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"state", "regatta", "chart", "desktop"}));
  // "chart" is missing because its empty result means success. The thrown 42 carries no text, so
  // its step is reported simply as "failed".
  EXPECT_EQ(failed, (std::vector<std::string>{"window state: Unable to write to state.ini",
                                              "regatta: failed", "desktop: disk full"}));
}

}  // namespace
