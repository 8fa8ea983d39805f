/*
 * Checks the capture output by reading the finished files back from a temporary folder. Expected
 * log lines come from hashing the test's own buffers, PNGs are decoded with libpng or compared
 * byte for byte, and WAV headers are picked apart field by field. Since frames are written by
 * workers, the frame tests call close() before they look at a file. The synthetic frames depend on
 * their number alone, which makes runs repeatable and neighbouring frames different.
 */
#include "host/capture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/fnv_hash.h"
#include "host/indexed_png.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string, so the size or content checks of the caller fail.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each char passes through uint8_t first, as a signed char above 127 would otherwise smear ones
// over the higher bytes. The bytes 22 56 00 00 (hex) give 22050. The caller makes sure that four
// bytes exist at the offset.
uint32_t le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
         uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) {
  return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

// A frame whose pixels and palette differ per frame number.
struct TestFrame {
  // info points into these vectors, so it is valid only while the frame lives, and a copied
  // TestFrame would still point at the source's buffers. Edits made in place show through info at
  // once.
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> dac;
  pc::FrameInfo info;
  TestFrame(uint64_t number, int width, const char* program)
      : pixels(size_t(width) * 400), dac(768) {
    for (size_t i = 0; i < pixels.size(); ++i) {
      // Column plus three times the row plus the number, wrapped at 256: in frame 7 at width 320
      // the last dot is 319 + 1197 + 7 = 1523, stored as 243.
      pixels[i] = uint8_t(i % size_t(width) + i / size_t(width) * 3 + number);
    }
    // The mask keeps each component in the DAC's six-bit range, 0 to 63.
    for (size_t i = 0; i < dac.size(); ++i) dac[i] = uint8_t((i + number) & 63);
    info.number = number;
    // The extra 123 is less than a microsecond, so a log line must cut it off.
    info.time = pc::Time(number) * 14268 * pc::kMicrosecond + 123;
    info.program = program;
    info.width = width;
    info.height = 400;
    info.pixels = pixels.data();
    info.dac = dac.data();
  }
};

// A folder path of its own for each test and process, so parallel runs don't collide. SetUp
// removes leftovers but does not create the folder: FrameCapture::open() does that itself, while
// the tests that write there directly create it first.
struct TempDir : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lumenf-host-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

// Published FNV-1a results pin the hash itself; the other tests use the same function on both
// sides and would not notice a change in it. Zero bytes give the starting value.
TEST(FnvHash, KnownVectors) {
  EXPECT_EQ(hex64(fnv1a64(nullptr, 0)), "cbf29ce484222325");
  const uint8_t a[] = {'a'};
  EXPECT_EQ(hex64(fnv1a64(a, 1)), "af63dc4c8601ec8c");
  const uint8_t foobar[] = {'f', 'o', 'o', 'b', 'a', 'r'};
  EXPECT_EQ(hex64(fnv1a64(foobar, 6)), "85944171f73967e8");
}

TEST(FrameLog, LineHoldsNumberTimeProgramAndHashes) {
  // An empty program name must appear as "-", so the line keeps its five columns.
  TestFrame f(7, 320, "");
  std::string line = frameLogLine(f.info);
  std::string pixels = hex64(fnv1a64(f.pixels.data(), f.pixels.size()));
  std::string dac = hex64(fnv1a64(f.dac.data(), 768));
  // 7 frames of 14268 µs plus 123 ns: whole microseconds.
  EXPECT_EQ(line, "7\t99876\t-\t" + pixels + "\t" + dac);
  TestFrame g(7, 320, "lumenf.004");
  EXPECT_EQ(frameLogLine(g.info), "7\t99876\tlumenf.004\t" + pixels + "\t" + dac);
  g.pixels[320 * 399 + 319] ^= 1;  // the very last dot
  EXPECT_NE(frameLogLine(g.info), frameLogLine(f.info));
}

TEST(FrameLog, PngNamesHaveSixDigits) {
  EXPECT_EQ(framePngName(0), "frame-000000.png");
  EXPECT_EQ(framePngName(42), "frame-000042.png");
  // A seventh digit widens the name instead of being cut, so long runs don't reuse names.
  EXPECT_EQ(framePngName(1234567), "frame-1234567.png");
}

struct DecodedPng {
  int width = 0, height = 0, colorType = -1, bitDepth = 0;
  png_uint_32 physX = 0, physY = 0;  // pHYs: pixels a unit across and down
  std::vector<png_color> palette;
  // Rows packed without gaps: one palette index a dot, or three bytes a dot for RGB.
  std::vector<uint8_t> pixels;
  // 0xRRGGBB of a dot, through the palette or straight.
  uint32_t colour(int x, int y) const {
    size_t i = size_t(y) * size_t(width) + size_t(x);
    if (colorType == PNG_COLOR_TYPE_RGB) {
      return uint32_t(pixels[i * 3]) << 16 | uint32_t(pixels[i * 3 + 1]) << 8 | pixels[i * 3 + 2];
    }
    // at() throws on an index past the palette, so a short palette fails the test instead of
    // reading stray memory.
    const png_color& c = palette.at(pixels[i]);
    return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
  }
};

// Reads a PNG without any conversion, so tests see the stored indexes and palette. Returns false
// when the file can't be opened or libpng reports an error; `out` may then be partly filled.
bool decodePng(const fs::path& path, DecodedPng& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng jumps back here on a failure, so this must be set before
  // the first read call. The branch releases the reader and the file, which the jump would
  // otherwise leave open.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = int(png_get_image_width(png, info));
  out.height = int(png_get_image_height(png, info));
  out.colorType = png_get_color_type(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  png_colorp pal = nullptr;
  int count = 0;
  // Without a PLTE chunk the palette stays empty, and colour() takes the RGB path.
  if (png_get_PLTE(png, info, &pal, &count)) out.palette.assign(pal, pal + count);
  int unit = 0;
  png_get_pHYs(png, info, &out.physX, &out.physY, &unit);
  size_t rowBytes = png_get_rowbytes(png, info);
  out.pixels.resize(rowBytes * size_t(out.height));
  // One pass over the rows is enough for an image that is not interlaced.
  for (int y = 0; y < out.height; ++y)
    png_read_row(png, &out.pixels[size_t(y) * rowBytes], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

// Image viewers show the dots at the monitor's 4:3 while each stays one pixel.
TEST(IndexedPng, CarriesTheFourToThreePixelAspect) {
  fs::path dir = fs::temp_directory_path() / ("lumenf-phys-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    int w, h;
    png_uint_32 x, y;
  };
  // The counts are dots per unit, so the larger one belongs to the narrower side of a dot. At
  // 320x400 a 4:3 screen makes a dot (4/320) / (3/400) = 5/3 as wide as high, hence 3 across to 5
  // down. 720x400 gives 20/27, hence 27 to 20, and 320x240 has square dots.
  for (Case c : {Case{320, 400, 3, 5}, Case{720, 400, 27, 20}, Case{320, 240, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::vector<uint8_t> pixels(size_t(c.w) * size_t(c.h), 7), dac(768, 21);
    std::string error;
    fs::path file = dir / "f.png";
    ASSERT_TRUE(
        writeIndexedPng(file.string(), {c.w, c.h, pixels.data(), dac.data(), nullptr}, error))
        << error;
    DecodedPng png;
    ASSERT_TRUE(decodePng(file, png));
    EXPECT_EQ(png.physX, c.x);
    EXPECT_EQ(png.physY, c.y);
    // Each dot physX wide and physY high per unit length: 4:3 in all.
    EXPECT_EQ(uint64_t(c.w) * 3 * png.physY, uint64_t(c.h) * 4 * png.physX);
    EXPECT_EQ(png.pixels, pixels) << "the dots themselves are as they were";
  }
  fs::remove_all(dir);
}

TEST(IndexedPng, DacComponentsWidenToEightBits) {
  // The pairs follow v * 4 + v / 16: 16 becomes 64 + 1 = 65, and 63 becomes 252 + 3 = 255, so full
  // brightness stays full. 15 and 16 sit on either side of the first step of the added part.
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0},    {1, 4},    {15, 60}, {16, 65},
                                               {32, 130}, {62, 251}, {63, 255}};
  for (auto [six, eight] : cases) EXPECT_EQ(dacTo8(six), eight) << int(six);
}

using FrameCaptureTest = TempDir;

TEST_F(FrameCaptureTest, RepeatedFramesLogTheHashesTheirPictureHas) {
  // A repeat (nothing changed) that is the first frame the capture sees is
  // hashed; later repeats reuse the hashes and still get a line of their own.
  FrameCapture capture;
  std::string error;
  ASSERT_TRUE(capture.open(dir.string(), PngSelection{}, error)) << error;
  TestFrame f(5, 320, "lumenf.004");
  std::string want = std::string(kFrameLogHeader) + "\n";
  // Frames 5 to 7 carry the same bytes, so their lines differ in number and time but not in
  // hashes. The expected lines are hashed afresh each time, which would expose a stale cached
  // value.
  for (uint64_t n = 5; n < 8; ++n) {
    f.info.number = n;
    f.info.time = pc::Time(n) * 14268 * pc::kMicrosecond;
    f.info.repeat = true;
    capture.frame(f.info);
    f.info.repeat = false;
    want += frameLogLine(f.info) + "\n";
  }
  ASSERT_TRUE(capture.close(error)) << error;
  EXPECT_EQ(readFile(dir / "frames.tsv"), want);
}

TEST_F(FrameCaptureTest, WritesTheLogAndTheChosenFramesAsIndexedPngs) {
  PngSelection png;
  std::string error;
  // Frame 1 is left out of the selection: it must be logged but get no PNG.
  ASSERT_TRUE(PngSelection::parse("2,3", png, error));
  FrameCapture capture;
  ASSERT_TRUE(capture.open(dir.string(), png, error)) << error;
  // The third frame is wider, so the picture size changes in the middle of a run.
  TestFrame f1(1, 320, "lumenf.003"), f2(2, 320, "lumenf.003"), f3(3, 720, "lumenf.001");
  capture.frame(f1.info);
  capture.frame(f2.info);
  capture.frame(f3.info);
  // Waits for the workers; before this the files may be missing or incomplete.
  ASSERT_TRUE(capture.close(error)) << error;

  EXPECT_EQ(readFile(dir / "frames.tsv"), std::string(kFrameLogHeader) + "\n" +
                                              frameLogLine(f1.info) + "\n" + frameLogLine(f2.info) +
                                              "\n" + frameLogLine(f3.info) + "\n");
  EXPECT_FALSE(fs::exists(dir / "frame-000001.png"));
  for (TestFrame* f : {&f2, &f3}) {
    SCOPED_TRACE(f->info.number);
    DecodedPng d;
    ASSERT_TRUE(decodePng(dir / framePngName(f->info.number), d));
    EXPECT_EQ(d.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(d.bitDepth, 8);
    EXPECT_EQ(d.width, f->info.width);
    EXPECT_EQ(d.height, 400);
    // An assertion that stops the test, as the loop below indexes all 256 entries.
    ASSERT_EQ(d.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(d.palette[size_t(i)].red, dacTo8(f->dac[size_t(i) * 3]));
      EXPECT_EQ(d.palette[size_t(i)].green, dacTo8(f->dac[size_t(i) * 3 + 1]));
      EXPECT_EQ(d.palette[size_t(i)].blue, dacTo8(f->dac[size_t(i) * 3 + 2]));
    }
    EXPECT_EQ(d.pixels, f->pixels);
  }
}

// A DAC per scan line: the picture keeps the colours each line was shown in.
TEST_F(FrameCaptureTest, MidFrameDacChangeKeepsEveryLinesColours) {
  struct Case {
    const char* what;
    bool manyColours;  // more than 256 distinct colours on screen
    int colourType;
  };
  const Case cases[] = {{"few colours", false, PNG_COLOR_TYPE_PALETTE},
                        {"many colours", true, PNG_COLOR_TYPE_RGB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases write frame 9, so the first one's PNG must not be there to pass for the second's.
    fs::remove_all(dir);
    TestFrame f(9, 320, "lumenf.004");
    // One index under two DACs shows just two colours, which fit a palette. The untouched gradient
    // uses all 256 indexes in both parts, giving 512 colours, too many for one.
    if (!c.manyColours) std::fill(f.pixels.begin(), f.pixels.end(), 5);
    // Top 150 lines show DAC A, the rest DAC B (every entry changed).
    std::vector<uint8_t> a(768), b(768);
    // Red holds the low six bits of i (reversed in b) and green the high six, so no two entries of
    // a DAC match, and blue, 0 or 63, separates the DACs. Entry 5 is (5, 1, 0) in a and (58, 1,
    // 63) in b.
    for (size_t i = 0; i < 256; ++i) {  // 512 distinct colours
      a[i * 3] = uint8_t(i & 63), a[i * 3 + 1] = uint8_t(i >> 2), a[i * 3 + 2] = 0;
      b[i * 3] = uint8_t(63 - (i & 63)), b[i * 3 + 1] = uint8_t(i >> 2), b[i * 3 + 2] = 63;
    }
    std::vector<const uint8_t*> lines(400);
    for (int y = 0; y < 400; ++y) lines[size_t(y)] = y < 150 ? a.data() : b.data();
    f.info.dac = a.data();
    f.info.lineDac = lines.data();
    PngSelection all;
    all.kind = PngSelection::Kind::All;
    FrameCapture capture;
    std::string error;
    ASSERT_TRUE(capture.open(dir.string(), all, error)) << error;
    capture.frame(f.info);
    ASSERT_TRUE(capture.close(error)) << error;
    DecodedPng d;
    ASSERT_TRUE(decodePng(dir / framePngName(9), d));
    EXPECT_EQ(d.colorType, c.colourType);
    // The first and last lines and the two on either side of the switch, where being off by one
    // line would show.
    for (int y : {0, 149, 150, 399}) {
      for (int x : {0, 1, 17, 319}) {
        const uint8_t* dac = y < 150 ? a.data() : b.data();
        uint8_t v = f.pixels[size_t(y) * 320 + size_t(x)];
        uint32_t want = uint32_t(dacTo8(dac[v * 3])) << 16 | uint32_t(dacTo8(dac[v * 3 + 1])) << 8 |
                        dacTo8(dac[v * 3 + 2]);
        EXPECT_EQ(d.colour(x, y), want) << x << "," << y;
      }
    }
    // The log's DAC hash tells this frame from one shown with DAC A alone.
    pc::FrameInfo plain = f.info;
    // Without line DACs the hash covers just the 768 bytes of info.dac, which is DAC A.
    plain.lineDac = nullptr;
    EXPECT_NE(frameLogLine(f.info), frameLogLine(plain));
  }
}

TEST_F(FrameCaptureTest, UnwritableFolderIsNamed) {
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, leaving a regular file. No folder can
  // be created beneath it, so open() must fail and name the path it was given.
  std::ofstream(dir / "file") << "x";
  FrameCapture capture;
  std::string error;
  EXPECT_FALSE(capture.open((dir / "file" / "rec").string(), {}, error));
  EXPECT_NE(error.find((dir / "file" / "rec").string()), std::string::npos) << error;
}

using AudioCaptureTest = TempDir;

TEST_F(AudioCaptureTest, HeaderIsFixedUpAtClose) {
  fs::create_directories(dir);
  AudioCapture audio((dir / "audio.wav").string());
  audio.configure(22050, 2);
  std::vector<int16_t> samples;
  for (int i = 0; i < 1000; ++i) {
    samples.push_back(int16_t(i * 7 - 3000));
    samples.push_back(int16_t(-i * 5));
  }
  // write() counts stereo frames, so 500 of them use 1000 samples and the second half starts
  // there. Two calls also show that data is appended.
  audio.write(samples.data(), 500);
  audio.write(samples.data() + 1000, 500);
  std::string error;
  ASSERT_TRUE(audio.close(error)) << error;
  EXPECT_TRUE(audio.close(error)) << "closing twice is harmless";
  std::string wav = readFile(dir / "audio.wav");
  // 1000 frames of two 16-bit channels are 4000 bytes after a 44-byte header.
  ASSERT_EQ(wav.size(), 44u + 4000u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  EXPECT_EQ(le32(wav, 4), 36u + 4000u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(wav, 16), 16u);
  EXPECT_EQ(le16(wav, 20), 1u);  // PCM
  EXPECT_EQ(le16(wav, 22), 2u);
  EXPECT_EQ(le32(wav, 24), 22050u);
  // Bytes a second: the rate times 4, the size of one stereo frame checked next.
  EXPECT_EQ(le32(wav, 28), 22050u * 4);
  EXPECT_EQ(le16(wav, 32), 4u);
  EXPECT_EQ(le16(wav, 34), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le32(wav, 40), 4000u);
  for (size_t i = 0; i < samples.size(); ++i)
    ASSERT_EQ(int16_t(le16(wav, 44 + i * 2)), samples[i]) << i;
}

TEST_F(AudioCaptureTest, HeaderCountsTheSoundWithinASecondWhileTheRunGoesOn) {
  // A run that is killed never closes the file: the header on disk must
  // still count all but the last second of what is there.
  fs::create_directories(dir);
  AudioCapture audio((dir / "audio.wav").string());
  audio.configure(8000, 1);
  // At 8000 Hz mono, 2000 samples take 4000 bytes, so twelve writes make three seconds.
  const std::vector<int16_t> samples(2000, 1234);  // a quarter of a second
  for (int quarter = 1; quarter <= 12; ++quarter) {
    audio.write(samples.data(), samples.size());
    const std::string wav = readFile(dir / "audio.wav");
    // Must hold before le32 reads inside the header.
    ASSERT_GE(wav.size(), 44u);
    const uint32_t data = le32(wav, 40);
    SCOPED_TRACE(quarter);
    EXPECT_EQ(le32(wav, 4), 36u + data);
    EXPECT_LE(data, wav.size() - 44) << "counts only bytes that are there";
    // A second is 16000 bytes. It is added on the left because subtracting it on the right would
    // wrap below zero in the early quarters. After the twelfth write the header must count at
    // least 32000 of 48000 bytes.
    EXPECT_GE(uint64_t(data) + 8000 * 2, uint64_t(quarter) * 4000) << "at most a second behind";
  }
  std::string error;
  ASSERT_TRUE(audio.close(error)) << error;
  // Closing brings the count up to the full 48000 bytes.
  EXPECT_EQ(le32(readFile(dir / "audio.wav"), 40), 12u * 4000);
}

TEST_F(AudioCaptureTest, FormatChangeIsConvertedIntoTheFirstFormat) {
  fs::create_directories(dir);
  AudioCapture audio((dir / "audio.wav").string());
  audio.configure(44100, 2);
  const int16_t stereo[] = {100, -100, 200, -200};
  audio.write(stereo, 2);
  audio.configure(22050, 1);  // half the rate, mono
  const int16_t mono[] = {1000, 2000, 3000};
  audio.write(mono, 2);
  // Split from the first two samples so that the step from 2000 to 3000 crosses a call: the 2500
  // in between comes out right only if the converter remembers the last frame.
  audio.write(mono + 2, 1);
  std::string error;
  ASSERT_TRUE(audio.close(error)) << error;
  std::string wav = readFile(dir / "audio.wav");
  EXPECT_EQ(le16(wav, 22), 2u);
  EXPECT_EQ(le32(wav, 24), 44100u);
  std::vector<int16_t> got;
  for (size_t at = 44; at + 1 < wav.size(); at += 2) got.push_back(int16_t(le16(wav, at)));
  // Two stereo frames as they were, then the mono part doubled in rate and
  // duplicated to both channels, linearly interpolated (one input frame
  // behind: 3000 would come with the next write).
  const std::vector<int16_t> want = {100,  -100, 200,  -200, 1000, 1000,
                                     1500, 1500, 2000, 2000, 2500, 2500};
  EXPECT_EQ(got, want);
}

TEST_F(AudioCaptureTest, SilentRunGivesAnEmptyValidFile) {
  fs::create_directories(dir);
  AudioCapture audio((dir / "audio.wav").string());
  std::string error;
  // configure() was never called, so close() itself has to create the file with its header and no
  // data.
  ASSERT_TRUE(audio.close(error)) << error;
  std::string wav = readFile(dir / "audio.wav");
  ASSERT_EQ(wav.size(), 44u);
  EXPECT_EQ(le32(wav, 4), 36u);
  EXPECT_EQ(le32(wav, 40), 0u);
}

TEST_F(FrameCaptureTest, SameInputGivesSameBytes) {
  PngSelection all;
  all.kind = PngSelection::Kind::All;
  // The assertions inside leave only this lambda when they fail, not the test; the comparison
  // below still runs.
  auto run = [&](const fs::path& out) {
    std::string error;
    FrameCapture capture;
    ASSERT_TRUE(capture.open(out.string(), all, error)) << error;
    AudioCapture audio((out / "audio.wav").string());
    audio.configure(48000, 2);
    for (uint64_t n = 0; n < 4; ++n) {
      // The frame is destroyed at the end of each turn, while workers may still be busy with it,
      // so the capture must own a copy. Frame 2 changes the width and frame 3 changes it back.
      TestFrame f(n, n == 2 ? 720 : 320, "lumenf.004");
      capture.frame(f.info);
      std::vector<int16_t> s(960);
      for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(i * n);
      audio.write(s.data(), 480);
    }
    ASSERT_TRUE(capture.close(error)) << error;
    ASSERT_TRUE(audio.close(error)) << error;
  };
  run(dir / "a");
  run(dir / "b");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir / "a")) {
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    // Compares whole files, so a timestamp or an effect of worker timing in any of them would
    // show.
    EXPECT_EQ(readFile(entry.path()), readFile(dir / "b" / entry.path().filename()));
  }
  // Guards against a loop that passed because files were missing.
  EXPECT_EQ(files, 6);  // frames.tsv, audio.wav, four PNGs
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The log and the pictures are made on worker threads from copies: the
// machine reuses its buffers as soon as frame() returns. Frames flagged as
// the machine flags them (a new picture, a repeat, the DAC alone changed, a
// mid-frame DAC change) log what their own bytes hash to and give the PNG
// their own bytes give.
TEST_F(FrameCaptureTest, WorkersSeeEachFrameAsItWasHandedOver) {
  PngSelection png;
  std::string error;
  ASSERT_TRUE(PngSelection::parse("all", png, error));
  FrameCapture capture;
  ASSERT_TRUE(capture.open(dir.string(), png, error)) << error;
  TestFrame f(1, 320, "lumenf.004");
  std::vector<uint8_t> otherDac(768, 9);
  // The entries point into f.dac itself, so later edits to that DAC also reach the upper 200
  // lines.
  std::vector<const uint8_t*> lines(400, f.dac.data());
  for (int y = 200; y < 400; ++y) lines[size_t(y)] = otherDac.data();
  enum Kind { New, Repeat, DacOnly, MidFrameDac };
  // The order mixes the cases: a repeat after a new picture and after a DAC change, a line DAC
  // that comes and goes, and two new pictures in a row. A hash carried over wrongly from one frame
  // to the next would show in the log.
  const Kind kinds[] = {New, Repeat, DacOnly, Repeat, MidFrameDac, New, New, DacOnly};
  std::string want = std::string(kFrameLogHeader) + "\n";
  std::vector<std::vector<uint8_t>> wantPng;
  for (size_t n = 0; n < std::size(kinds); ++n) {
    f.info.number = n;
    f.info.repeat = kinds[n] == Repeat;
    // Set for each kind that leaves the pixels alone, including the mid-frame change, where just
    // the DAC differs.
    f.info.samePixels = kinds[n] == Repeat || kinds[n] == DacOnly || kinds[n] == MidFrameDac;
    f.info.lineDac = kinds[n] == MidFrameDac ? lines.data() : nullptr;
    // The machine draws the next picture into the same buffers.
    if (kinds[n] == New) f.pixels[n * 1000] ^= 0x55;
    // Flips bits 0 and 5, so the component changes but stays within six bits.
    if (kinds[n] == DacOnly) f.dac[n] ^= 0x21;
    // The expected line and PNG are made before the next turn alters the shared buffers. They use
    // the same hashing and encoding code as the capture, so this checks which bytes the workers
    // saw, not the formats.
    want += frameLogLine(f.info) + "\n";
    wantPng.emplace_back();
    ASSERT_TRUE(encodeIndexedPng({320, 400, f.info.pixels, f.info.dac, f.info.lineDac},
                                 wantPng.back(), error));
    capture.frame(f.info);
  }
  ASSERT_TRUE(capture.close(error)) << error;
  EXPECT_EQ(readFile(dir / "frames.tsv"), want);
  for (size_t n = 0; n < wantPng.size(); ++n) {
    SCOPED_TRACE(n);
    std::string got = readFile(dir / framePngName(n));
    // Compared as a plain bool, so a mismatch doesn't print two binary files.
    EXPECT_TRUE(got == std::string(wantPng[n].begin(), wantPng[n].end()));
  }
}

}  // namespace
}  // namespace host
