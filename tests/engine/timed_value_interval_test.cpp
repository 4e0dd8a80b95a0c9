/*
 * Evaluates curves of keys over time, for floats and colours, and compares them with hand-computed
 * numbers. Keys go in through addValue or straight into mValues, together with mLinesCount and
 * mSingleLine. getValue then answers from samples 4 apart, while computeLineValue works on the
 * keys themselves, so the two can differ around a step. Further tests cover curves built from
 * bounds, copies that must own their keys, and the fatal error for a line other than 0.
 */
#include "timed_value_interval.h"

#include "support/fatal_answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using FloatCurve = ZK::TimedValueInterval<float>;
using ColorCurve = ZK::TimedValueInterval<ZK::Color>;

// A line of keys built directly (addValue builds line 0 only).
template <class T>
typename ZK::TimedValueInterval<T>::Line line(std::vector<std::pair<int, T>> keys)
{
    // Each call allocates new keys, so curves built from equal lists share no key pointer.
    typename ZK::TimedValueInterval<T>::Line result;
    for (const auto& [time, value] : keys)
        result.push_back(new typename ZK::TimedValueInterval<T>::timevalue(time, value));
    return result;
}

// A curve of one line with the given keys.
void keys(FloatCurve& curve, std::vector<std::pair<int, float>> values)
{
    for (const auto& [time, value] : values)
        curve.addValue(0, time, value);
}

// One byte sets all four channels, alpha included. The cast drops higher bits, so v has to lie
// within 0 to 255.
ZK::Color gray(int v)
{
    return ZK::Color(static_cast<unsigned char>(v));
}

TEST(TimedValueIntervalTest, FloatCurvesEvaluateThroughTheSampleCache)
{
    struct Case
    {
        const char* what;
        std::function<void(FloatCurve&)> build;
        int t;
        float expected;
    };
    auto ramp = [](FloatCurve& c) { keys(c, {{0, 0.0f}, {100, 10.0f}}); };
    // With both keys at 50, the samples at 48 and 52 read 1 and 3. Blending gives 1 + 2/4 * 2 = 2
    // at t 50 and 1 + 1/4 * 2 = 1.5 at t 49, so the step comes out as a slope.
    auto step = [](FloatCurve& c) { keys(c, {{50, 1.0f}, {50, 3.0f}}); };
    auto held = [](FloatCurve& c) { keys(c, {{20, 4.0f}, {60, 8.0f}}); };
    auto single = [](FloatCurve& c) { keys(c, {{30, 7.0f}}); };
    auto threeLines = [](FloatCurve& c) {
        c.mValues = {line<float>({{0, 6.0f}}), line<float>({{0, 100.0f}}), line<float>({{0, 200.0f}})};
        c.mLinesCount = 3;
        c.mSingleLine = true;
    };
    auto twoLines = [](FloatCurve& c) {
        c.mValues = {line<float>({{0, 6.0f}, {100, 6.0f}}), line<float>({{0, 100.0f}})};
        c.mLinesCount = 2;
    };
    // The ramp reads t / 10 at a sample. 98 and 100 both get the last sample, 9.6 at 96, while -4
    // extends the first segment backwards to -0.4. Bounds 0 and 5 give 2.5 at both times tried. A
    // count of 0 or below evaluates to 0 even when keys are present, as the count of -4 shows.
    const Case cases[] = {
        {"ramp", ramp, 50, 5.0f},
        {"ramp, the sample at 96 from 96 on", ramp, 98, 9.6f},
        {"ramp", ramp, 100, 9.6f},
        {"ramp", ramp, 2, 0.2f},
        {"ramp, negative t blends past the first sample", ramp, -4, -0.4f},
        {"two keys at 50", step, 50, 2.0f},
        {"two keys at 50", step, 49, 1.5f},
        {"held before the first key", held, 0, 4.0f},
        {"held after the last key", held, 80, 8.0f},
        {"one key", single, 0, 7.0f},
        {"one key", single, 100, 7.0f},
        {"single line of three", threeLines, 50, 6.0f},
        {"two file lines read line 0", twoLines, 40, 6.0f},
        {"bounds (1, 0, 5)", [](FloatCurve& c) { c = FloatCurve(1, 0.0f, 5.0f); }, 0, 2.5f},
        {"bounds (1, 0, 5)", [](FloatCurve& c) { c = FloatCurve(1, 0.0f, 5.0f); }, 63, 2.5f},
        {"bounds (1, 0, 100)", [](FloatCurve& c) { c = FloatCurve(1, 0.0f, 100.0f); }, 100, 50.0f},
        {"no line at all", [](FloatCurve&) {}, 50, 0.0f},
        {"line count 0", [](FloatCurve& c) { c.mLinesCount = 0; }, 50, 0.0f},
        {"negative line count with keys", [](FloatCurve& c) { keys(c, {{0, 3.0f}}), c.mLinesCount = -4; }, 10, 0.0f},
    };
    for (const Case& c : cases) {
        FloatCurve curve;
        c.build(curve);
        float value = curve.getValue(c.t);
        EXPECT_FALSE(std::isnan(value)) << c.what << " t=" << c.t;
        EXPECT_NEAR(value, c.expected, 1e-5f) << c.what << " t=" << c.t;
    }
}

TEST(TimedValueIntervalTest, KeysAreFoundByTimeWithoutTheCache)
{
    FloatCurve step;
    keys(step, {{50, 1.0f}, {50, 3.0f}});
    // Of two keys at the same time, the first holds up to that time and the last one from it on.
    EXPECT_EQ(step.computeLineValue(0, 49), 1.0f);
    EXPECT_EQ(step.computeLineValue(0, 50), 3.0f);
    EXPECT_EQ(step.getLineValue(0, 48), 1.0f);
    EXPECT_EQ(step.getLineValue(0, 52), 3.0f);

    // Keys need not be sorted.
    FloatCurve unsorted;
    keys(unsorted, {{100, 10.0f}, {0, 0.0f}, {50, 0.0f}});
    // 75 lies between the keys at 50 and 100, giving 25/50 * 10 = 5. Pairing the keys in the order
    // they were added would blend 100 with 0 and give 7.5.
    EXPECT_FLOAT_EQ(unsorted.computeLineValue(0, 75), 5.0f);
    EXPECT_FLOAT_EQ(unsorted.computeLineValue(0, 25), 0.0f);

    FloatCurve singleLine;
    singleLine.mLinesCount = 3;
    singleLine.mSingleLine = true;
    // The flag overrides the count without changing it, so clearing the flag brings back 3.
    EXPECT_EQ(singleLine.getLinesCount(), 1);
    singleLine.mSingleLine = false;
    EXPECT_EQ(singleLine.getLinesCount(), 3);
}

TEST(TimedValueIntervalTest, ColorCurvesUseTheColourProductAndWrappingSum)
{
    struct Case
    {
        const char* what;
        std::function<void(ColorCurve&)> build;
        int t;
        ZK::Color expected;
    };
    auto white = [](ColorCurve& c) { c.addValue(0, 0, ZK::Color(255, 255, 255, 255)); };
    auto twoLines200 = [](ColorCurve& c) {
        c.mValues = {line<ZK::Color>({{0, gray(200)}}), line<ZK::Color>({{0, gray(200)}})};
        c.mLinesCount = 2;
    };
    // A channel product a * b >> 8 loses a little even at full weight: 200 * 255 >> 8 is 199.
    // Halfway between samples each 254 is weighted by 127, which gives 126, and the two add up to
    // 252.
    const Case cases[] = {
        {"white only: 255 * 255 >> 8", white, 0, gray(254)},
        {"white only, halfway between samples", white, 2, gray(252)},
        {"white only", white, 100, gray(254)},
        {"one line keyed 200", [](ColorCurve& c) { c.addValue(0, 0, gray(200)); }, 0, gray(199)},
        {"two lines keyed 200 give line 0's value", twoLines200, 0, gray(199)},
        {"no lines, line count 0", [](ColorCurve& c) { c.mLinesCount = 0; }, 0, ZK::Color()},
        {"no lines, line count 0", [](ColorCurve& c) { c.mLinesCount = 0; }, 110, ZK::Color()},
        {"no line at all", [](ColorCurve&) {}, 50, ZK::Color()},
        {"an empty line 0", [](ColorCurve& c) { c.mValues.resize(1); }, 50, ZK::Color()},
    };
    for (const Case& c : cases) {
        ColorCurve curve;
        c.build(curve);
        EXPECT_EQ(curve.getValue(c.t).getValue(), c.expected.getValue()) << c.what << " t=" << c.t;
    }
}

TEST(TimedValueIntervalTest, BoundsBuildOneConstantLine)
{
    FloatCurve floats(1, 0.0f, 5.0f);
    ASSERT_EQ(floats.mValues.size(), 1u);
    ASSERT_EQ(floats.mValues[0].size(), 2u);
    EXPECT_EQ(floats.mValues[0][0]->time, 0);
    EXPECT_EQ(floats.mValues[0][1]->time, 100);
    EXPECT_EQ(floats.mValues[0][0]->value, 2.5f);

    // Half of (white - transparent black) per channel, truncated: 127; the
    // colour product with the key weights then reads 126 at the first key.
    ColorCurve colors(1, ZK::Color(), ZK::Color(255, 255, 255, 255));
    ASSERT_EQ(colors.mValues.size(), 1u);
    ASSERT_EQ(colors.mValues[0].size(), 2u);
    EXPECT_EQ(colors.mValues[0][0]->value, gray(127));
    EXPECT_EQ(colors.mValues[0][1]->value, gray(127));
    // 127 * 255 >> 8 is 126, so evaluation reads one less than the key stores.
    EXPECT_EQ(colors.computeLineValue(0, 0), gray(126));
    EXPECT_EQ(colors.getValue(100), colors.getLineValue(0, 100));

    // The default curve has one counted line, no keys, bounds 0 and 100.
    ColorCurve plain;
    EXPECT_EQ(plain.mLinesCount, 1);
    EXPECT_TRUE(plain.mValues.empty());
    EXPECT_EQ(plain.mMaxValue, gray(100));
    EXPECT_EQ(FloatCurve().mMaxValue, 100.0f);
}

TEST(TimedValueIntervalTest, CopiesOwnEveryLineOfTheSource)
{
    // A file curve holding three lines while counting one.
    FloatCurve source;
    source.mValues = {line<float>({{0, 1.0f}, {100, 9.0f}}), line<float>({{0, 5.0f}}), line<float>({{10, 2.0f}})};
    source.mLinesCount = 1;
    source.mMinValue = -3.0f;
    source.mSingleLine = true;
    source.getValue(50);  // fills the source's cache

    FloatCurve copy;
    copy = source;
    // Three lines arrive although the count is 1, because copying goes by the lines held.
    ASSERT_EQ(copy.mValues.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(copy.mValues[i].size(), source.mValues[i].size());
        for (size_t k = 0; k < copy.mValues[i].size(); ++k) {
            EXPECT_NE(copy.mValues[i][k], source.mValues[i][k]);
            EXPECT_EQ(copy.mValues[i][k]->time, source.mValues[i][k]->time);
            EXPECT_EQ(copy.mValues[i][k]->value, source.mValues[i][k]->value);
        }
    }
    EXPECT_EQ(copy.mLinesCount, 1);
    EXPECT_EQ(copy.mMinValue, -3.0f);
    EXPECT_TRUE(copy.mSingleLine);
    // This has to be checked before the loop below, since getValue fills the cache.
    EXPECT_TRUE(copy.mCacheDirty);
    for (int t = -10; t <= 110; ++t)
        EXPECT_EQ(copy.getValue(t), source.getValue(t)) << t;

    // Changing the copy's keys leaves the source alone.
    copy.mValues[0][0]->value = 100.0f;
    // The source may still answer from the cache it filled earlier, so a new copy is evaluated to
    // see what the source's keys say now.
    FloatCurve fresh(source);
    EXPECT_EQ(fresh.getValue(0), 1.0f);
    EXPECT_EQ(source.mValues[0][0]->value, 1.0f);

    // A count far above the lines held copies the lines held; a negative
    // count copies them too and evaluates to 0.
    FloatCurve counted;
    counted.mLinesCount = 2000000000;
    counted.mValues = {line<float>({{0, 4.0f}})};
    // A copy loop bounded by mLinesCount would run far past the single line held here.
    FloatCurve countedCopy(counted);
    EXPECT_EQ(countedCopy.mValues.size(), 1u);
    EXPECT_EQ(countedCopy.getValue(0), counted.getValue(0));
    FloatCurve negative;
    negative.mLinesCount = -2;
    negative.mValues = {line<float>({{0, 4.0f}})};
    FloatCurve negativeCopy(negative);
    EXPECT_EQ(negativeCopy.mValues.size(), 1u);
    EXPECT_EQ(negativeCopy.getValue(0), 0.0f);

    // Assigning a curve to itself keeps its keys.
    copy = *&copy;
    EXPECT_EQ(copy.mValues[1].size(), 1u);
}

using TimedValueIntervalDeathTest = testing::Test;

// EXPECT_EXIT runs each block in a child process, so the exit ends that child alone. The block has
// to set the answer to the fatal error before making the call that raises it.
TEST_F(TimedValueIntervalDeathTest, OnlyLineZeroTakesKeys)
{
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            FloatCurve curve;
            curve.addValue(1, 0, 1.0f);
        },
        testing::ExitedWithCode(255), "\\[TimedValueInterval\\] Only one line supported");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ColorCurve curve(2, ZK::Color(), ZK::Color(255, 255, 255, 255));
        },
        testing::ExitedWithCode(255), "\\[TimedValueInterval\\] Only one line supported");
}

} // namespace
