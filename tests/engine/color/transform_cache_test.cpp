// The run's colour transforms: made once per profile and format, shared by
// threads, never shared between profiles that merely share a hash.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/color/cms_transform.h"
#include "engine/color/transform_cache.h"

namespace {

using engine::TransformCache;
using engine::TransformKey;

// A stand-in transform that remembers which making it came from.
struct Made {
  int serial;
};

struct Counter {
  std::atomic<int> calls{0};
  TransformCache<Made>::Make make() {
    return [this] { return std::make_unique<Made>(Made{++calls}); };
  }
};

TEST(TransformCache, EachFieldOfTheKeyTellsTransformsApart) {
  const TransformKey base{{1, 2, 3}, 1, 10, 20, 30};
  TransformKey otherBytes = base, otherIntent = base, otherInput = base, otherOutput = base, otherFlags = base;
  otherBytes.profile[2] = 4;
  otherIntent.intent = 0;
  otherInput.inputFormat = 11;
  otherOutput.outputFormat = 21;
  otherFlags.flags = 31;
  TransformCache<Made> cache(16);
  Counter counter;
  const auto first = cache.get(base, counter.make());
  EXPECT_EQ(cache.get(TransformKey(base), counter.make()), first);  // equal key, another copy of it
  EXPECT_EQ(counter.calls, 1);
  for (const TransformKey& k : {otherBytes, otherIntent, otherInput, otherOutput, otherFlags})
    EXPECT_NE(cache.get(k, counter.make()), first);
  EXPECT_EQ(counter.calls, 6);
  EXPECT_EQ(cache.size(), 6u);
}

TEST(TransformCache, ProfilesWithTheSameHashKeepTheirOwnTransforms) {
  TransformCache<Made> cache(16, [](std::span<const uint8_t>) -> uint64_t { return 7; });
  Counter counter;
  const auto a = cache.get({{1, 2, 3}, 0, 0, 0, 0}, counter.make());
  const auto b = cache.get({{1, 2, 4}, 0, 0, 0, 0}, counter.make());
  EXPECT_NE(a, b);
  EXPECT_EQ(cache.get({{1, 2, 3}, 0, 0, 0, 0}, counter.make()), a);
  EXPECT_EQ(cache.get({{1, 2, 4}, 0, 0, 0, 0}, counter.make()), b);
  EXPECT_EQ(counter.calls, 2);
}

TEST(TransformCache, ThreadsAskingAtOnceGetOneTransformMadeOnce) {
  TransformCache<Made> cache(16);
  std::atomic<int> calls{0};
  auto slowMake = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::make_unique<Made>(Made{++calls});
  };
  std::vector<std::shared_ptr<const Made>> got(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] { got[i] = cache.get({{9}, 0, 0, 0, 0}, slowMake); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(calls, 1);
  for (const auto& g : got) EXPECT_EQ(g, got[0]);
}

TEST(TransformCache, KeepsFailuresAndDropsTheLeastRecentlyUsedWhenFull) {
  TransformCache<Made> cache(2);
  int failures = 0;
  auto fail = [&]() -> std::unique_ptr<Made> {
    ++failures;
    return nullptr;
  };
  EXPECT_EQ(cache.get({{0}, 0, 0, 0, 0}, fail), nullptr);
  EXPECT_EQ(cache.get({{0}, 0, 0, 0, 0}, fail), nullptr);
  EXPECT_EQ(failures, 1);  // an unusable profile is tried once

  Counter counter;
  const auto a = cache.get({{1}, 0, 0, 0, 0}, counter.make());
  cache.get({{0}, 0, 0, 0, 0}, fail);                           // now {1} is the one used longest ago
  const auto b = cache.get({{2}, 0, 0, 0, 0}, counter.make());  // full: drops {1}
  EXPECT_EQ(cache.size(), 2u);
  cache.get({{0}, 0, 0, 0, 0}, fail);
  EXPECT_EQ(failures, 1);   // kept: it was used recently
  EXPECT_EQ(a->serial, 1);  // a dropped transform lives on with its holders
  const auto again = cache.get({{1}, 0, 0, 0, 0}, counter.make());
  EXPECT_EQ(again->serial, 3);  // made anew
  EXPECT_EQ(b->serial, 2);
}

std::vector<uint8_t> srgbProfileBytes() {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

TEST(CmsTransform, EqualProfileBytesShareOneTransformPerSampleSize) {
  const std::vector<uint8_t> profile = srgbProfileBytes(), copy = profile;
  const auto a = engine::CmsTransform::create(engine::CmsTransform::Source::Rgb, profile, 4);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(engine::CmsTransform::create(engine::CmsTransform::Source::Rgb, copy, 4), a);
  EXPECT_NE(engine::CmsTransform::create(engine::CmsTransform::Source::Rgb, profile, 2), a);
  // An RGB profile is no CMYK one, however often it is offered.
  EXPECT_EQ(engine::CmsTransform::create(engine::CmsTransform::Source::Cmyk, profile, 1), nullptr);
  EXPECT_EQ(engine::CmsTransform::create(engine::CmsTransform::Source::Lab, {}, 1),
            engine::CmsTransform::create(engine::CmsTransform::Source::Lab, {}, 1));
}

// Documents converted side by side share their transform: applied from
// several threads at once it gives each the pixels it gives alone, runs of
// equal pixels (which LittleCMS's one-pixel cache serves) included.
TEST(CmsTransform, OneTransformAppliedByManyThreadsAtOnceGivesEachItsOwnPixels) {
  const auto lab = engine::CmsTransform::create(engine::CmsTransform::Source::Lab, {}, 1);
  ASSERT_NE(lab, nullptr);
  constexpr size_t kPixels = 1 << 16;
  std::vector<std::vector<uint8_t>> inputs(4, std::vector<uint8_t>(kPixels * 3));
  for (size_t t = 0; t < inputs.size(); ++t)
    for (size_t i = 0; i < inputs[t].size(); ++i) inputs[t][i] = static_cast<uint8_t>((i / (3 * (t + 1) * 7)) * 37 + t);
  std::vector<std::vector<uint8_t>> alone(inputs.size(), std::vector<uint8_t>(kPixels * 3));
  for (size_t t = 0; t < inputs.size(); ++t) lab->apply(inputs[t].data(), alone[t].data(), kPixels);
  std::vector<std::vector<uint8_t>> together(inputs.size(), std::vector<uint8_t>(kPixels * 3));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < inputs.size(); ++t)
    threads.emplace_back([&, t] {
      for (size_t at = 0; at < kPixels; at += 1024) lab->apply(&inputs[t][at * 3], &together[t][at * 3], 1024);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(together, alone);
}

}  // namespace
