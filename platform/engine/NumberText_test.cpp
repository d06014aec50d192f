/*
 * Checks the text of floats and 32-bit integers, from signed zero to values that must be rounded
 * to seven digits.
 */
#include "platform/engine/NumberText.h"

#include <gtest/gtest.h>

namespace qb::platform {
namespace {

// 0.016666668f gives "0.01666667", because the zeros before the first 1 are not significant
// digits.
TEST(NumberText, GeneralFormatWithSevenSignificantDigits) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},       {-0.0f, "0"},         {9.0f, "9"},          {8.8f, "8.8"},
      {0.5f, "0.5"},     {4.0f, "4"},          {1.0f / 3, "0.3333333"}, {123.456f, "123.456"},
      {-2.25f, "-2.25"}, {30.0f, "30"},        {1234567.0f, "1234567"}, {0.016666668f, "0.01666667"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_text(c.value), c.text) << c.value;
  EXPECT_EQ(to_text(std::int32_t{-7}), "-7");
  EXPECT_EQ(to_text(std::int32_t{20}), "20");
}

}  // namespace
}  // namespace qb::platform
