// The shared settings file: what the server saves the client loads, and nobody else reads it.

#include "regatta/regatta_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "regatta/ini_text.h"
#include "regatta/tarv_secret_agent.h"
#include "test_keys.h"

namespace {

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("regatta_settings_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(Path()) << text; }
  std::string Path() const { return RegattaSettingsPath(dir.string()); }
  std::filesystem::path dir;
};

TEST_F(SettingsFile, SaveThenLoadGivesEveryValueBackInAPrivateFile) {
  TRegattaSettings s = TestSettings(Key206());
  s.fHttpsPort = 8443;
  s.fHttpPort = 18080;
  s.fUseHttps = false;
  s.fCACertFile = "/tmp/ca cert.pem";
  s.fWebHost = "www.regatta.test";
  s.fSignaturePrefix = " =";              // a blank at the start and an equals sign
  s.fLineSignatureSuffix = "a\\b;#[x] ";  // backslash, comment marks, trailing blank
  s.Save(Path());

  struct stat st {};
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  TRegattaSettings back;
  back.Load(Path());
  EXPECT_EQ(back.fHost, s.fHost);
  EXPECT_EQ(back.fHttpsPort, 8443);
  EXPECT_EQ(back.fHttpPort, 18080);
  EXPECT_FALSE(back.fUseHttps);
  EXPECT_EQ(back.fCACertFile, s.fCACertFile);
  EXPECT_EQ(back.fWebHost, s.fWebHost);
  EXPECT_EQ(back.fModulus, s.fModulus);
  EXPECT_EQ(back.fPublicExponent, "65537");
  EXPECT_EQ(back.fSignaturePrefix, " =");
  EXPECT_EQ(back.fSignatureSuffix, s.fSignatureSuffix);
  EXPECT_EQ(back.fPositionReportTag, s.fPositionReportTag);
  EXPECT_EQ(back.fPlayRequestTag, s.fPlayRequestTag);
  EXPECT_EQ(back.fDigestSuffix, s.fDigestSuffix);
  EXPECT_EQ(back.fAnswerCheckTag, s.fAnswerCheckTag);
  EXPECT_EQ(back.fLineSignaturePrefix, s.fLineSignaturePrefix);
  EXPECT_EQ(back.fLineSignatureSuffix, "a\\b;#[x] ");
  EXPECT_EQ(back.BaseURL(), "http://regatta.test:18080");

  // Saving again over a file someone widened puts it back to 0600.
  chmod(Path().c_str(), 0644);
  back.Save(Path());
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST_F(SettingsFile, ReadingErrors) {
  TRegattaSettings s;
  EXPECT_THROW(s.Load(Path()), EInOutError) << "no file";
  Write("[regatta]\nhost=a\nthis line has no equals sign\n");
  EXPECT_THROW(s.Load(Path()), EFormatError);
  Write("host=outside any section\n");
  EXPECT_THROW(s.Load(Path()), EFormatError);
  Write("[regatta]\nhttp_port=99999\n");
  EXPECT_THROW(s.Load(Path()), EFormatError);
  Write("[regatta]\nhost=bad\\qescape\n");
  EXPECT_THROW(s.Load(Path()), EFormatError);
  Write("; comment\n[regatta]\n host = spaced.test\nunknown=1\n");
  s.Load(Path());
  EXPECT_EQ(s.fHost, "spaced.test") << "a hand-edited file may put blanks around \"=\"";
  EXPECT_EQ(s.fHttpPort, 8080);
  EXPECT_TRUE(s.fUseHttps);
}

TEST_F(SettingsFile, FreshDeploymentTextsAndServerKeyFile) {
  TRegattaSettings s;
  s.NewProtocolTexts();
  EXPECT_EQ(s.fSignaturePrefix.size(), 2u);
  EXPECT_EQ(s.fDigestSuffix.size(), 4u);
  EXPECT_EQ(s.fLineSignatureSuffix.size(), 10u);
  TRegattaSettings other;
  other.NewProtocolTexts();
  EXPECT_NE(s.fLineSignatureSuffix, other.fLineSignatureSuffix);

  const std::string keyPath = (dir / "server-key.ini").string();
  SaveTARVKeyPair(Key206(), keyPath);
  struct stat st {};
  ASSERT_EQ(stat(keyPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  const TTARVKeyPair back = LoadTARVKeyPair(keyPath);
  EXPECT_EQ(back.sN, Key206().sN);
  EXPECT_EQ(back.sD, Key206().sD);
  std::ofstream(keyPath) << "[key]\ne=65537\nn=12x\nd=5\n";
  EXPECT_THROW(LoadTARVKeyPair(keyPath), ETARVCryptoError);
}

}  // namespace
