/*
 * Fixes the curve settings before each font test and frees records and font buffers before the
 * session ends.
 */
#include "tests/fonts/FontFixtures.h"

#include "platform/Geometry.h"

namespace vumo::test {

void FontTest::SetUp() {
    SessionTest::SetUp();
    Geo.CurveQuality = 10;
    Geo.ArcResolution = 26;
    out_ = TRecordArray{};
}

void FontTest::TearDown() {
    FreeRecordArray(out_);
    FreeFontBuffers();
    SessionTest::TearDown();
}

void FontTest::PutFont(const std::string& name, RawFont& font) {
    WriteFile(name, font.Image());
    FreeFontBuffers();
}

void FontTest::AnswerBox() {
    // The key is scripted, so call this before the code that opens the box.
    Host().ScriptKey(Key(13, 28));
}

} // namespace vumo::test
