// The exposure value as the time it means: the page shows the time, the window the number too.
#include "model/exposure_time.h"

#include <gtest/gtest.h>

namespace lumora::model {
namespace {

struct ExposureCase {
  int value;
  const char* time;
};

class ExposureTime : public ::testing::TestWithParam<ExposureCase> {};

TEST_P(ExposureTime, IsTwoToThePowerOfTheValueInSeconds) {
  EXPECT_EQ(ExposureTimeText(GetParam().value), GetParam().time);
  EXPECT_EQ(ExposureValueText(GetParam().value),
            std::to_string(GetParam().value) + " " + GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(Exposure, ExposureTime,
                         ::testing::Values(ExposureCase{-13, "(1/8192 s)"},
                                           ExposureCase{-11, "(1/2048 s)"},
                                           ExposureCase{-7, "(1/128 s)"},
                                           ExposureCase{-5, "(1/32 s)"}, ExposureCase{0, "(1 s)"},
                                           ExposureCase{1, "(2 s)"}, ExposureCase{2, "(4 s)"},
                                           ExposureCase{10, "(1024 s)"}),
                         [](const auto& test) {
                           const int v = test.param.value;
                           return (v < 0 ? "Minus" : "") + std::to_string(v < 0 ? -v : v);
                         });

}  // namespace
}  // namespace lumora::model
