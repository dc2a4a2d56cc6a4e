/*
 * Checks each fixed-size ZX-family format row against its engine, one engine per registry.
 * ExpectRowHolds builds a zero-filled file of exactly the row's size, lays any header bytes over
 * its start, names it with the row's first extension, then detects and decodes it. It then repeats
 * detection on the same file grown by one byte and expects nothing to claim it. The test runs
 * every row in turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/QoAspect.h"
#include "platforms/ElementZX/QoOpenPlatformElementZX.h"
#include "platforms/ScorpionGMX/QoOpenPlatformScorpionGMX.h"
#include "platforms/Timex/QoOpenPlatformTimex.h"
#include "platforms/ZxSpectrum/QoOpenPlatformZxSpectrumMulticolor.h"
#include "support/QoEngineChecks.h"

namespace {

// A row of the ZX-family sized formats holds if its engine claims a file of exactly the
// row's size under the row's default name, draws from it, without reading past its end,
// the picture the row states, offers the row's pixel shape, and declines a byte more.
// lead: the header a row told by both its size and a header needs.
template <class Engine, class Format>
void ExpectRowHolds(const Format& row, const std::vector<uint8_t>& lead = {}) {
  SCOPED_TRACE(row.ClassName);
  TQoEngineRegistry registry;
  // Only the engine under test is registered, so another format of the same size cannot take the
  // file and First() can only be this engine.
  registry.RegisterEngine(QoEngineClassOf<Engine>());
  std::vector<uint8_t> file(row.Size);
  // The lead bytes overwrite the start of the zeros, so a lead must be no longer than the row's
  // size.
  std::copy(lead.begin(), lead.end(), file.begin());
  // Naming the file with the row's own extension is what lets the extension flag be expected
  // below.
  const std::string name = "picture" + std::string(row.Extensions.First());
  auto detected = QoDetectIn(registry, name, file);
  ASSERT_NE(nullptr, detected->First());
  TQoSourceEngine& engine = *detected->First();
  EXPECT_EQ(kQoDetectSize | kQoDetectExtension,
            engine.DetectFlags & (kQoDetectSize | kQoDetectExtension));
  // The signature flag must be set exactly for rows told by both size and header; rows told by
  // size alone must not report it.
  EXPECT_EQ(row.ToldBy == tbBoth, (engine.DetectFlags & kQoDetectSignature) != 0);
  EXPECT_EQ(row.Extensions.First(), engine.DefaultExtension);
  // The row's aspect must be among those the engine offers and must also be its default.
  EXPECT_NE(0u, engine.AspectMask & QoAspectBit(row.AspectIndex));
  EXPECT_EQ(row.AspectIndex, engine.AspectIndex);
  const auto bmp = engine.Decode();
  ASSERT_NE(nullptr, bmp);
  EXPECT_EQ(row.Width, bmp->Width);
  EXPECT_EQ(row.Height, bmp->Height);
  // Growing the file by a single byte must make detection fail, which shows the size match is
  // exact and not a minimum.
  file.push_back(0);
  EXPECT_EQ(nullptr, QoDetectIn(registry, name, file)->First());
}

}  // namespace

TEST(QoZxSizedFormatTest, EveryRowClaimsItsSizeAndDrawsThePictureItStates) {
  ExpectRowHolds<TQoZxSpectrumBWEngine>(qo::rows::TQoZxSpectrumBWEngine);
  ExpectRowHolds<TQoZxSpectrumFlashColorEngine>(qo::rows::TQoZxSpectrumFlashColorEngine);
  ExpectRowHolds<TQoZxSpectrumColorInterlacedEngine>(qo::rows::TQoZxSpectrumColorInterlacedEngine);
  ExpectRowHolds<TQoZxSpectrumAtrEngine>(qo::rows::TQoZxSpectrumAtrEngine);
  ExpectRowHolds<TQoZxSpectrumTricolorEngine>(qo::rows::TQoZxSpectrumTricolorEngine);
  ExpectRowHolds<TQoZxSpectrumBscEngine>(qo::rows::TQoZxSpectrumBscEngine);
  ExpectRowHolds<TQoZxSpectrumMulticolorMLTEngine>(qo::rows::TQoZxSpectrumMulticolorMLTEngine);
  ExpectRowHolds<TQoZxSpectrumMulticolorMCEngine>(qo::rows::TQoZxSpectrumMulticolorMCEngine);
  ExpectRowHolds<TQoZxSpectrumMulticolor2Engine>(qo::rows::TQoZxSpectrumMulticolor2Engine);
  ExpectRowHolds<TQoZxSpectrumMulticolorMTLEngine>(qo::rows::TQoZxSpectrumMulticolorMTLEngine);
  ExpectRowHolds<TQoZxSpectrumMulticolor2AFLEngine>(qo::rows::TQoZxSpectrumMulticolor2AFLEngine);
  ExpectRowHolds<TQoZxSpectrumBmc4Engine>(qo::rows::TQoZxSpectrumBmc4Engine);
  ExpectRowHolds<TQoZxSpectrumMc4Engine>(qo::rows::TQoZxSpectrumMc4Engine);
  ExpectRowHolds<TQoZxSpectrumGigaEngine>(qo::rows::TQoZxSpectrumGigaEngine);
  ExpectRowHolds<TQoZxSpectrumStlEngine>(qo::rows::TQoZxSpectrumStlEngine);
  ExpectRowHolds<TQoZxSpectrumBWGigaEngine>(qo::rows::TQoZxSpectrumBWGigaEngine);
  ExpectRowHolds<TQoElementZXTimexHiColorEngine>(qo::rows::TQoElementZXTimexHiColorEngine);
  ExpectRowHolds<TQoElementZXRadastanEngine>(qo::rows::TQoElementZXRadastanEngine);
  ExpectRowHolds<TQoTimexEngine>(qo::rows::TQoTimexEngine);
  ExpectRowHolds<TQoTimexInterlacedEngine>(qo::rows::TQoTimexInterlacedEngine);
  ExpectRowHolds<TQoTimexBWEngine>(qo::rows::TQoTimexBWEngine);
  ExpectRowHolds<TQoTimexBWGigaEngine>(qo::rows::TQoTimexBWGigaEngine);
  ExpectRowHolds<TQoScorpiorGMX640Engine>(qo::rows::TQoScorpiorGMX640Engine);
  // This row alone is told by both size and header, so its file starts with these header bytes;
  // every other row stays all zeros.
  ExpectRowHolds<TQoScorpiorGMX160Engine>(qo::rows::TQoScorpiorGMX160Engine,
                                          {'G', 'M', 'X', 0x0F, 0});
}
