// The regional separator the driver starts with: read from the environment as
// the C library reads it, without ever touching the process's global locale.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "reactance/number_text.hpp"

#if !defined(_WIN32)
#include <locale.h>
#endif

namespace reactance {
namespace {

#if !defined(_WIN32)

// The one locale these tests need; it must be generated on the machine for newlocale to find it.
constexpr const char* kRussian = "ru_RU.UTF-8";

// Sets the locale variables for one test and restores them after it.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    // newlocale probes for the locale without changing any locale in use.
    const locale_t probe = newlocale(LC_NUMERIC_MASK, kRussian, static_cast<locale_t>(nullptr));
    if (probe == static_cast<locale_t>(nullptr)) {
      const char* ci = std::getenv("CI");
      // Where CI is "true" a missing locale fails instead of skipping, so the tests cannot quietly
      // stop running there.
      if (ci && std::string(ci) == "true") FAIL() << kRussian << " is not generated here";
      GTEST_SKIP() << kRussian << " is not generated here";
    }
    freelocale(probe);
    // Unset variables are saved as nullopt, so TearDown unsets them again rather than setting them
    // empty.
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) Set(name.c_str(), value ? value->c_str() : nullptr);
  }
  static void Set(const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  static void Environment(const char* all, const char* numeric, const char* lang) {
    Set("LC_ALL", all);
    Set("LC_NUMERIC", numeric);
    Set("LANG", lang);
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// LC_ALL wins over LC_NUMERIC, which wins over LANG. With none set, or with a locale that does not
// exist, the result is '.'.
TEST_F(LocaleEnvironment, FollowsLcAllThenLcNumericThenLang) {
  struct Case {
    const char *all, *numeric, *lang;
    char16_t separator;
  };
  const Case cases[] = {
      {kRussian, nullptr, nullptr, u','},     {nullptr, kRussian, "C", u','},
      {nullptr, nullptr, kRussian, u','},     {"C", kRussian, kRussian, u'.'},
      {nullptr, "C", kRussian, u'.'},         {nullptr, nullptr, nullptr, u'.'},
      {"xx_NO.SUCH", nullptr, nullptr, u'.'},
  };
  for (const Case& c : cases) {
    Environment(c.all, c.numeric, c.lang);
    EXPECT_EQ(RegionalDecimalSeparator(), c.separator)
        << (c.all ? c.all : "-") << " " << (c.numeric ? c.numeric : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST_F(LocaleEnvironment, NeverTouchesTheGlobalLocaleNotEvenForAMoment) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  Environment(kRussian, nullptr, nullptr);
  // Another thread watches the global numeric conventions all along.
  std::atomic<bool> done{false};
  std::atomic<int> changes{0};
  // Counts every moment the global decimal point is not '.'; a setlocale inside
  // RegionalDecimalSeparator, however brief, could show up here.
  std::thread watcher([&] {
    while (!done.load()) {
      if (std::strcmp(std::localeconv()->decimal_point, ".") != 0) ++changes;
    }
  });
  // Many calls widen the window in which a brief change could be seen.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(RegionalDecimalSeparator(), u',');
  done = true;
  watcher.join();
  EXPECT_EQ(changes.load(), 0);
  // Both the numeric and the whole global locale are still C afterwards.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

#endif

}  // namespace
}  // namespace reactance
