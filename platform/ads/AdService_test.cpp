/*
 * Checks that the consent answer survives a restart through its file, that a broken file counts as
 * no answer, and that the banner waits for initialisation. The file tests work in a directory of
 * their own.
 */
#include "platform/ads/AdService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"

namespace qb::platform {
namespace {

// A directory that lives as long as one test. The test's name is part of the path, so tests in one
// run do not share files.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("qb-ads-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same seed may have left, which could otherwise look like
    // a stored answer.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(AdService, ConsentIsKeptInItsOwnFileAcrossStarts) {
  TempDir dir;
  Log log("ads");
  const std::string file = (dir.path / "ads.json").string();
  {
    AdService ads(log, file);
    EXPECT_FALSE(ads.consent_set());
    // A refusal is the telling case: consent() is false by default too, so only consent_set()
    // shows that it was stored.
    ads.set_consent(false);
  }
  AdService again(log, file);
  EXPECT_TRUE(again.consent_set());
  EXPECT_FALSE(again.consent());
}

TEST(AdService, BannerShowsOnceInitialisedAndHides) {
  Log log("ads");
  AdService ads(log, "");
  ads.show_banner();
  EXPECT_FALSE(ads.banner_visible()) << "not initialised yet";
  ads.initialize();
  EXPECT_TRUE(ads.banner_visible());
  ads.hide_banner();
  EXPECT_FALSE(ads.banner_visible());
  ASSERT_EQ(ads.history().size(), 3u);
  EXPECT_EQ(ads.history()[2].call, AdService::Call::HideBanner);
}

TEST(AdService, CorruptConsentFileAsksAgain) {
  TempDir dir;
  Log log("ads");
  const auto file = dir.path / "ads.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // service reads it.
  std::ofstream(file) << "{not json";
  AdService ads(log, file.string());
  EXPECT_FALSE(ads.consent_set());
  EXPECT_TRUE(log.contains("unreadable"));
}

}  // namespace
}  // namespace qb::platform
