// Reading the chart document from disk: a missing file is a first start, an unreadable one says
// why and is set aside whole under a dated name, never read as an empty chart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chart/cht_document.h"
#include "util/date_time.h"

using namespace chart;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

const std::string kGood =
    "O;Route;to the bay\nP;  -23.900000;  46.300000;start\nP;  -23.750000;  45.350000;\n\n"
    "O;Circle;ring;  10.000000; 170.000000;   2.500000;4\n";

// Puts a zero byte after each character, which makes UTF-16 little-endian of ASCII input; those
// zero bytes are what the reader is expected to report.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

class NavDocumentFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so the template has to be a writable
    // array.
    char tmpl[] = "/tmp/nav_document_file_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // One test takes the write right off this folder, and without it remove_all could not delete
    // the entries inside.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(NavDocumentFile, UnreadableFilesSayWhyAndAreSetAsideWhole) {
  std::string cut = kGood;
  cut.resize(kGood.find("45.35"));
  std::string badDigit = kGood;
  // Offset 2 from the minus sign is the digit 3, so the latitude becomes -2x.750000.
  badDigit[badDigit.find("-23.75") + 2] = 'x';
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"one bad digit", badDigit, "Error in line 3: invalid point format."},
      {"a cut line", cut + "\n", "Error in line 3: invalid point format."},
      {"UTF-16", Utf16(kGood), "NUL bytes"},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "NUL bytes"},
      {"text of another kind", "[TARV]\nOdometer=12\n", "no line of it is a chart object"},
      {"latitude 91", "O;Route;r\nP;91;0\nP;1;1\n", "position outside the globe"},
      {"a folder", "", "it is a folder"},
      {"mode 000", kGood, "Permission denied"},
  };
  const TDateTime when = EncodeDateTime(2027, 1, 3, 10, 35, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "mode 000" && ::geteuid() == 0) continue;  // root reads it anyway
    // Every case shares one moment and so one set-aside name; the folder is emptied so that the
    // file kept by the case before is not in the way.
    fs::remove_all(dir / "case");
    fs::create_directory(dir / "case");
    const fs::path file = dir / "case" / "tarv.nav";
    if (std::string(c.what) == "a folder") {
      fs::create_directory(file);
    } else {
      std::ofstream(file, std::ios::binary) << c.bytes;
      if (std::string(c.what) == "mode 000") fs::permissions(file, fs::perms::none);
    }
    const TNavFileRead r = ReadNavDesktopFile(file.string(), nullptr);
    ASSERT_EQ(r.State, TNavFileRead::Unreadable);
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << r.Reason;
    // The first point of a damaged route is well formed, yet no part of the route may come back.
    EXPECT_TRUE(r.Document.Routes.empty() && r.Document.Objetos.empty());
    // Starts at the opposite of the expected answer, so the check shows that the call set it.
    bool saveAllowed = false;
    const std::string message = SetUnreadableDocumentAside(file.string(), r.Reason, when, saveAllowed);
    EXPECT_TRUE(saveAllowed);
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(r.Reason), std::string::npos) << message;
    const fs::path kept = dir / "case" / "tarv.nav.unreadable-20270103-103500";
    EXPECT_NE(message.find(kept.string()), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(file));
    // The folder case has no bytes to compare. A file of mode 000 keeps that mode when renamed, so
    // the read right is given back first.
    if (!c.bytes.empty()) {
      fs::permissions(kept, fs::perms::owner_read, fs::perm_options::add);
      EXPECT_EQ(ReadAll(kept), c.bytes);
    }
  }
}

TEST_F(NavDocumentFile, AMissingFileIsAFirstStartAndAGoodOneReads) {
  EXPECT_EQ(ReadNavDesktopFile((dir / "tarv.nav").string(), nullptr).State, TNavFileRead::Missing);
  std::ofstream(dir / "tarv.nav") << kGood;
  // Blank lines alone count as a valid empty document, unlike text in which no line is a chart
  // object.
  std::ofstream(dir / "empty.nav") << "\n\n";
  const TNavFileRead r = ReadNavDesktopFile((dir / "tarv.nav").string(), nullptr);
  ASSERT_EQ(r.State, TNavFileRead::Read) << r.Reason;
  EXPECT_EQ(r.Document.Routes.size(), 1u);
  EXPECT_EQ(r.Document.Objetos.size(), 1u);
  EXPECT_EQ(ReadNavDesktopFile((dir / "empty.nav").string(), nullptr).State, TNavFileRead::Read);
}

TEST_F(NavDocumentFile, AFileThatCannotBeMovedAsideForbidsSavingOverIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "root renames in a read-only folder";
  const fs::path file = dir / "tarv.nav";
  std::ofstream(file) << "garbage\0";
  // A rename needs the write right on the folder, not on the file, so leaving read and execute
  // makes the move fail.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  bool saveAllowed = true;
  const std::string message = SetUnreadableDocumentAside(file.string(), "it holds NUL bytes", 0, saveAllowed);
  EXPECT_FALSE(saveAllowed);
  EXPECT_NE(message.find("nothing will be saved over it"), std::string::npos) << message;
}

TEST_F(NavDocumentFile, SavingWritesThroughALinkAndKeepsTheFilesMode) {
  fs::create_directory(dir / "sync");
  std::ofstream(dir / "sync" / "tarv.nav") << kGood;
  fs::permissions(dir / "sync" / "tarv.nav", fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read);
  // The target is resolved from the link's own folder. A save that renamed a new file onto the
  // link's path would replace the link and leave the file in sync unchanged.
  fs::create_symlink("sync/tarv.nav", dir / "tarv.nav");
  TNavFileRead r = ReadNavDesktopFile((dir / "tarv.nav").string(), nullptr);
  ASSERT_EQ(r.State, TNavFileRead::Read);
  // Dropping the route changes the saved text, so the absence of its name below shows that the
  // write reached the link's target.
  r.Document.Routes.clear();
  SaveNavDesktopFile(r.Document, (dir / "tarv.nav").string());
  EXPECT_TRUE(fs::is_symlink(dir / "tarv.nav"));
  EXPECT_EQ(fs::status(dir / "sync" / "tarv.nav").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ReadAll(dir / "sync" / "tarv.nav").find("to the bay"), std::string::npos);
  // A new document is private.
  SaveNavDesktopFile(r.Document, (dir / "new.nav").string());
  // Mode 0600; under a common umask of 022 a plainly created file would get 0644 and be readable
  // by others.
  EXPECT_EQ(fs::status(dir / "new.nav").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
