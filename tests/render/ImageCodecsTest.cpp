/*
 * Checks that TGA, PNG and JPEG data decode to the same in-memory layout, top row first with blue
 * in the lowest byte, and that bad input is refused with the expected log lines or none. Inputs
 * come from the image maker, from libpng and libjpeg directly, or from bytes written by hand. They
 * mostly go through load(), and pixelAt() turns a decoded pixel into one number to compare. The
 * last tests cover the image buffer's own conversions and saving to files.
 */
#include "ImageMaker.h"
#include "core/stream/MemoryStream.h"
#include "render/image/ImageBuffer.h"
#include "render/image/ImageCodecs.h"
#include "render/image/JpegCodec.h"
#include "render/image/PngCodec.h"
#include "render/image/TgaCodec.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <fstream>
#include <jpeglib.h>

namespace qm {
namespace {

using image::Texels;
using ::testing::Contains;

// Gives 0xAARRGGBB, or 0x00RRGGBB for a three-byte image, so expected values for opaque images
// must have their alpha masked off. The pixels must be expanded first: run-length data has no
// fixed row stride.
uint32_t pixelAt(const ImageBuffer& image, int32_t x, int32_t y)
{
    const uint8_t* p = image.pixels() + size_t(y) * size_t(image.rowBytes()) + size_t(x) * size_t(image.bytesPerPixel());
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    if (image.bytesPerPixel() == 4)
        v |= uint32_t(p[3]) << 24;
    return v;
}

// The caller names no format, so a false result means that no decoder accepted the bytes, not just
// the one under test.
bool load(const std::vector<uint8_t>& bytes, ImageBuffer& image, bool withAlpha = false)
{
    return loadImageFromMemory(uint32_t(bytes.size()), image, bytes.data(), withAlpha);
}

// Pixels vary with position, red with the column and green with the row, so swapped rows or
// channels show up in a comparison.
Texels gradient(uint32_t w, uint32_t h, uint32_t color = 0xFF000040u)
{
    Texels t;
    t.width = w;
    t.height = h;
    t.color = color;
    t.gradient = true;
    return t;
}

// A PNG of any libpng layout, written by libpng itself.
std::vector<uint8_t> rawPng(uint32_t w, uint32_t h, int depth, int type, const std::vector<uint8_t>& rows,
                            bool withPalette = false)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands over its output in pieces; the callback finds the vector through the io pointer
    // and appends each one. No flush function is needed for memory.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
    // The palette has to be set before png_write_info, which writes it out ahead of the image
    // data. Index 0 is red and index 1 is blue.
    if (withPalette)
        png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    // Rows must be packed without padding and h must not be zero: 48 bytes over 4 rows give 12
    // bytes a row, four RGB pixels.
    const size_t rowBytes = rows.size() / h;
    for (uint32_t y = 0; y < h; ++y)
        png_write_row(png, rows.data() + y * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> cmykJpeg()
{
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    // Starting from null makes jpeg_mem_dest allocate the buffer itself, so it has to be released
    // with free() after the copy.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults are derived from in_color_space, so that field must be set first.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    // 8 pixels of 4 components make 32 bytes, and the same row is written eight times.
    std::vector<uint8_t> row(32, 100);
    while (c.next_scanline < 8) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // Buffer and size are final only after jpeg_finish_compress, so the copy can't be made
    // earlier.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    free(buffer);
    return out;
}

TEST(TgaCodec, BottomUpRowsBecomeTopDown)
{
    image::TgaOptions o;
    o.bottomUp = true;
    const auto bytes = image::makeTga(gradient(2, 2), o);
    // Bit 0x20 of the descriptor byte marks top-down rows; clear means the file starts with the
    // bottom row.
    ASSERT_EQ(bytes[17] & 0x20, 0);
    ImageBuffer image;
    ASSERT_TRUE(load(bytes, image));
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(image.bytesPerPixel(), 3);
    // The file has no alpha, so the expected colour is cut to its low 24 bits.
    EXPECT_EQ(pixelAt(image, 0, 0), gradient(2, 2).at(0, 0) & 0xFFFFFF);
    EXPECT_EQ(pixelAt(image, 1, 1), gradient(2, 2).at(1, 1) & 0xFFFFFF);
    // The file's first stored row is the image's last.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.begin() + 24),
              std::vector<uint8_t>(image.pixels() + 6, image.pixels() + 12));
}

TEST(TgaCodec, RunLengthPacketRepeatsItsPixel)
{
    // 0x83: a run of four of the pixel that follows.
    std::vector<uint8_t> bytes = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 0, 24, 0x20, 0x83, 1, 2, 3};
    ImageBuffer image;
    ASSERT_TRUE(load(bytes, image));
    EXPECT_TRUE(image.runLength()); // top-down run-length data is kept encoded
    // Pixels can be addressed by position only after this call, which turns the four packet bytes
    // into 4 * 3 = 12.
    image.decodeRLE();
    ASSERT_EQ(image.pixelByteCount(), 12);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixelAt(image, x, 0), 0x030201u);
    // Bottom-up run-length data is expanded and flipped at once.
    bytes[17] = 0;
    ImageBuffer flipped;
    ASSERT_TRUE(load(bytes, flipped));
    EXPECT_FALSE(flipped.runLength());
    EXPECT_EQ(pixelAt(flipped, 3, 0), 0x030201u);
}

TEST(TgaCodec, BottomUpRunLengthRowsAreExpandedThenReversed)
{
    // 2 x 3, bottom-up: stored rows A A (a run), B C (raw), D D (a run), last row first.
    const std::vector<uint8_t> bytes = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0, 24, 0,
                                        0x81, 0xA, 0xA, 0xA, 0x01, 0xB, 0xB, 0xB, 0xC, 0xC, 0xC, 0x81, 0xD, 0xD, 0xD};
    ImageBuffer image;
    ASSERT_TRUE(load(bytes, image));
    EXPECT_FALSE(image.runLength());
    ASSERT_EQ(image.pixelByteCount(), 18);
    // Only the order of rows changes: B stays left of C in the middle row, so pixels are not
    // mirrored within a row.
    const uint32_t expected[3][2] = {{0x0D0D0D, 0x0D0D0D}, {0x0B0B0B, 0x0C0C0C}, {0x0A0A0A, 0x0A0A0A}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(pixelAt(image, x, y), expected[y][x]) << x << "," << y;
}

TEST(TgaCodec, RunLengthTruncatedOrOverlongStaysInsideTheImage)
{
    // Runs claiming more pixels than the image has, then data cut inside a pixel.
    const std::vector<uint8_t> bytes = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20, 0xFF, 9, 9, 9, 0x05, 1};
    ImageBuffer image;
    ASSERT_TRUE(load(bytes, image));
    image.decodeRLE();
    // The size comes from the header, 2 * 1 * 3 bytes, not from what the packets claim.
    EXPECT_EQ(image.pixelByteCount(), 6);
    EXPECT_EQ(pixelAt(image, 1, 0), 0x090909u);
}

TEST(TgaCodec, RefusedHeaders)
{
    struct Case {
        const char* what;
        image::TgaOptions options;
    };
    image::TgaOptions grey, id, shortData, depth16, depth8;
    grey.grey = true;
    id.imageId = true;
    shortData.shortData = true;
    depth16.depth = 16;
    depth8.depth = 8;
    for (const Case& c : std::vector<Case>{{"grey", grey}, {"image id", id}, {"short", shortData},
                                           {"16 bits", depth16}, {"8 bits", depth8}}) {
        // A fresh capture for each case shows that both refusals are silent.
        test::LogCapture log;
        const auto bytes = image::makeTga(gradient(3, 3), c.options);
        ImageBuffer image;
        EXPECT_FALSE(TgaCodec::loadTGA(bytes.data(), uint32_t(bytes.size()), image)) << c.what;
        EXPECT_FALSE(load(bytes, image)) << c.what; // then not a JPEG either
        EXPECT_TRUE(log.texts().empty()) << c.what;
    }
    // Raw and run-length data are both tried, since a zero width must be caught whichever way the
    // pixels are stored.
    for (const bool runLength : {false, true}) {
        auto empty = image::makeTga(gradient(3, 3), {.bottomUp = true, .runLength = runLength});
        // Bytes 12 and 13 are the low and high halves of the width; the height stays 3.
        empty[12] = empty[13] = 0; // no columns
        ImageBuffer image;
        EXPECT_FALSE(TgaCodec::loadTGA(empty.data(), uint32_t(empty.size()), image)) << runLength;
    }
}

TEST(TgaCodec, SavedTgaReadsBack)
{
    Texels t = gradient(5, 3, 0x80000011u);
    const auto bytes = image::makeTga(t, {.alpha = true});
    ImageBuffer image;
    ASSERT_TRUE(load(bytes, image));
    EXPECT_TRUE(image.hasAlpha());
    MemoryStream out(true);
    ASSERT_TRUE(encodeImage(IMAGE_TGA, image, 0, out));
    // An 18-byte header and 15 pixels of 4 bytes: 78 bytes, with nothing after the pixels.
    ASSERT_EQ(out.size(), 18 + 5 * 3 * 4);
    EXPECT_EQ(out.data()[2], 2);
    EXPECT_EQ(out.data()[16], 32);
    // 0x20 for top-down rows plus 8 alpha bits. Type 2, checked above, is uncompressed true
    // colour.
    EXPECT_EQ(out.data()[17], 0x28);
    ImageBuffer back;
    ASSERT_TRUE(loadImageFromMemory(uint32_t(out.size()), back, out.data(), false));
    EXPECT_EQ(pixelAt(back, 4, 2), t.at(4, 2));
}

TEST(PngCodec, ColourAndAlphaLayouts)
{
    // 8-bit RGB, 16-bit RGB, a palette, 1-bit grey.
    const auto rgb = rawPng(2, 1, 8, PNG_COLOR_TYPE_RGB, {10, 20, 30, 40, 50, 60});
    // PNG stores 16-bit samples high byte first, so these are 10, 20 and 30 in the high bytes,
    // which is what the 8-bit result keeps.
    const auto rgb16 = rawPng(1, 1, 16, PNG_COLOR_TYPE_RGB, {10, 0, 20, 0, 30, 0});
    const auto palette = rawPng(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1}, true);
    // 0xA0 is 1010 0000 in binary, and the leftmost pixel is the highest bit: white, black, white,
    // then five black.
    const auto grey1 = rawPng(8, 1, 1, PNG_COLOR_TYPE_GRAY, {0xA0});
    // One image takes all four loads, so each must replace the size and pixels of the one before.
    ImageBuffer image;
    ASSERT_TRUE(load(rgb, image));
    EXPECT_EQ(pixelAt(image, 1, 0), 0x28323Cu);
    ASSERT_TRUE(load(rgb16, image));
    EXPECT_EQ(pixelAt(image, 0, 0), 0x0A141Eu);
    ASSERT_TRUE(load(palette, image));
    EXPECT_EQ(pixelAt(image, 0, 0), 0xFF0000u);
    EXPECT_EQ(pixelAt(image, 1, 0), 0x0000FFu);
    ASSERT_TRUE(load(grey1, image));
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(pixelAt(image, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(image, 1, 0), 0u);
    EXPECT_EQ(pixelAt(image, 2, 0), 0xFFFFFFu);
}

TEST(PngCodec, GreyPngBecomesAlphaAndKeepsTheColour)
{
    ImageBuffer image;
    ASSERT_TRUE(load(image::makeJpeg(gradient(4, 4, 0xFF000000u), 100), image));
    // JPEG is lossy, so the colour is taken from the decoded image rather than from the gradient.
    const uint32_t colour = pixelAt(image, 2, 1);
    const auto alpha = rawPng(4, 4, 8, PNG_COLOR_TYPE_GRAY, std::vector<uint8_t>(16, 0x5A));
    ASSERT_TRUE(loadAlphaFromPNG(image, alpha.data(), uint32_t(alpha.size())));
    EXPECT_EQ(image.bytesPerPixel(), 4);
    EXPECT_TRUE(image.hasAlpha());
    // Alpha lands in the top byte and the lower 24 bits stay as they were, while the pixel grows
    // from 3 to 4 bytes.
    EXPECT_EQ(pixelAt(image, 2, 1), colour | 0x5A000000u);
}

TEST(PngCodec, AlphaRefusals)
{
    test::LogCapture log;
    ImageBuffer image;
    ASSERT_TRUE(load(image::makeJpeg(gradient(4, 4), 90), image));
    const auto other = rawPng(2, 2, 8, PNG_COLOR_TYPE_GRAY, std::vector<uint8_t>(4, 1));
    EXPECT_FALSE(loadAlphaFromPNG(image, other.data(), uint32_t(other.size())));
    EXPECT_FALSE(image.hasAlpha());
    // A refused alpha picture must leave the image at three bytes a pixel, not widened with no
    // alpha to fill it.
    EXPECT_EQ(image.bytesPerPixel(), 3);
    const auto rgb = rawPng(4, 4, 8, PNG_COLOR_TYPE_RGB, std::vector<uint8_t>(48, 1));
    EXPECT_FALSE(loadAlphaFromPNG(image, rgb.data(), uint32_t(rgb.size())));
    // An image without a size can't match 4 x 4, so this gives the same message as the 2 x 2
    // picture above.
    ImageBuffer empty;
    const auto grey = rawPng(4, 4, 8, PNG_COLOR_TYPE_GRAY, std::vector<uint8_t>(16, 1));
    EXPECT_FALSE(loadAlphaFromPNG(empty, grey.data(), uint32_t(grey.size())));
    EXPECT_THAT(log.texts(), ::testing::ElementsAre(
                                 "\t\t[popFromPNG] Can't load alpha. Picture's coordinates are unequal",
                                 "\t\t[popFromPNG] Can't load alpha from PNG",
                                 "\t\t[popFromPNG] Can't load alpha. Picture's coordinates are unequal"));
}

TEST(PngCodec, BrokenDataIsLoggedFromLibpng)
{
    test::LogCapture log;
    auto bytes = image::makePng(gradient(16, 16), false, true);
    // Half the file keeps the signature and header intact, so decoding starts and fails only while
    // the rows are read.
    bytes.resize(bytes.size() / 2);
    ImageBuffer image;
    EXPECT_FALSE(load(bytes, image));
    EXPECT_THAT(log.texts(), Contains("\t\t[loadPNGdata] Error during read_image"));
    // These three bytes are correct, but a PNG signature has eight, so the check runs out of data
    // instead of finding a mismatch.
    const std::vector<uint8_t> shortSignature = {137, 80, 78};
    MemoryStream s(shortSignature.data(), 3);
    EXPECT_FALSE(loadAlphaFromPNG(image, shortSignature.data(), 3));
    EXPECT_THAT(log.texts(), Contains("\t\t[isPNG] File could not be read"));
}

TEST(PngCodec, RgbaRoundTripAndAlphaOnlyWriting)
{
    const Texels t = gradient(3, 2, 0x7F000000u);
    ImageBuffer image;
    ASSERT_TRUE(load(image::makePng(t, false, true), image));
    ASSERT_EQ(image.bytesPerPixel(), 4);
    EXPECT_EQ(pixelAt(image, 2, 1), t.at(2, 1));
    ImageBuffer grey;
    ASSERT_TRUE(load(image::makePng(t, true, true), grey));
    // The grey picture holds the gradient's alpha, 0x7F, which decoding spreads over all three
    // colour channels.
    EXPECT_EQ(pixelAt(grey, 0, 0), 0x7F7F7Fu);
    test::LogCapture log;
    ImageBuffer opaque;
    // false means no alpha channel, so asking to write only the alpha must fail and log.
    opaque.setSize(false, 1, 1);
    PngImage png;
    EXPECT_FALSE(PngCodec::pushToPNG(opaque, png, true));
    EXPECT_THAT(log.texts(), Contains("\t\t[pushToPNG] Trying to read empty alpha chennel"));
}

TEST(JpegCodec, DecodesToBgrWithOptionalAlpha)
{
    const Texels t = gradient(16, 16, 0xFF000000u);
    const auto bytes = image::makeJpeg(t, 100);
    ImageBuffer image;
    ASSERT_TRUE(load(bytes, image, true));
    EXPECT_EQ(image.bytesPerPixel(), 4);
    // Even at quality 100 JPEG changes values slightly, hence the tolerance of 6 around column 9
    // and row 3. Alpha is filled in by the decoder and must be exactly 255.
    const uint32_t p = pixelAt(image, 9, 3);
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(double((p >> 16) & 0xFF), 9.0, 6.0); // red holds the column
    EXPECT_NEAR(double((p >> 8) & 0xFF), 3.0, 6.0);  // green the row
}

TEST(JpegCodec, GreyExpandsCmykAndBadStartsAreRefused)
{
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = 3;
    c.image_height = 1;
    // One component a pixel makes this a grey file, so the three-byte row below is three pixels.
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    uint8_t row[3] = {200, 200, 200};
    JSAMPROW r = row;
    jpeg_write_scanlines(&c, &r, 1);
    jpeg_finish_compress(&c);
    std::vector<uint8_t> grey(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    free(buffer);

    ImageBuffer image;
    ASSERT_TRUE(load(grey, image));
    EXPECT_EQ(image.width(), 3);
    for (int x = 0; x < 3; ++x)
        EXPECT_NEAR(double(pixelAt(image, x, 0) & 0xFF), 200.0, 2.0);
    // Blue and red must match exactly, whatever the compression loss, because both are copies of
    // one grey sample.
    EXPECT_EQ(pixelAt(image, 2, 0) & 0xFF, (pixelAt(image, 2, 0) >> 16) & 0xFF);

    // Capture starts after the good load; the three refusals below must log nothing.
    test::LogCapture log;
    EXPECT_FALSE(load(cmykJpeg(), image));
    // A JPEG starts with FF D8; here the second byte is wrong. The call with length 1 has too
    // little data for even that marker.
    const std::vector<uint8_t> notJpeg = {0xFF, 0xD9, 1, 2, 3};
    EXPECT_FALSE(JpegCodec::loadJPEG(image, notJpeg.data(), uint32_t(notJpeg.size()), false));
    EXPECT_FALSE(JpegCodec::loadJPEG(image, notJpeg.data(), 1, false));
    EXPECT_TRUE(log.texts().empty());
}

TEST(JpegCodec, TruncatedFileDecodesAsFarAsItGoes)
{
    auto bytes = image::makeJpeg(gradient(64, 64), 90);
    // Losing a third of the data still counts as success, and the image keeps its full height; the
    // missing rows' content is not checked.
    bytes.resize(bytes.size() * 2 / 3);
    ImageBuffer image;
    EXPECT_TRUE(load(bytes, image));
    EXPECT_EQ(image.height(), 64);
}

TEST(JpegCodec, OutputBufferIsFixedAtItsStartSize)
{
    ImageBuffer tiny;
    tiny.setSize(false, 1, 1);
    // One pixel needs only 3 bytes but gets 1024, while 40 x 30 pixels of 4 bytes get their full
    // 4800.
    EXPECT_EQ(JpegCodec::outputBufferSize(tiny), 1024u);
    ImageBuffer big;
    big.setSize(true, 40, 30);
    EXPECT_EQ(JpegCodec::outputBufferSize(big), 4800u);
    MemoryStream out(true);
    EXPECT_TRUE(writeJpegToStream(tiny, JpegCodec::kSaveGameQuality, out));
    EXPECT_GT(out.size(), 0);
    // The encoded picture must fit the starting size, headers included.
    EXPECT_LE(out.size(), 1024);
}

TEST(ImageBufferTest, AlphaChannelWidensAndNarrowsInPlace)
{
    ImageBuffer image;
    image.setSize(false, 2, 2);
    for (int i = 0; i < 12; ++i)
        image.pixels()[i] = uint8_t(i);
    image.setAlphaChannel(true, 0xEE);
    EXPECT_EQ(image.pixelByteCount(), 16);
    // Pixel 3 moves from bytes 9-11 to bytes 12-15. A front-to-back walk in one buffer would write
    // pixel 2 over bytes 8-11 first and destroy it, so this pixel shows that the order is right.
    EXPECT_EQ(pixelAt(image, 1, 1), 0xEE0B0A09u);
    image.setAlphaChannel(false, 0);
    EXPECT_EQ(image.pixelByteCount(), 12);
    EXPECT_EQ(pixelAt(image, 1, 1), 0x0B0A09u);
    ImageBuffer copy;
    copy.setSize(true, 1, 1);
    copy.convertFrom(ImageBuffer()); // empty source: unchanged
    EXPECT_EQ(copy.bytesPerPixel(), 4);
    // The source has four bytes a pixel again, which shows that convertFrom drops the alpha and
    // takes over the source's size as well.
    image.setAlphaChannel(true, 1);
    copy.convertFrom(image);
    EXPECT_EQ(copy.bytesPerPixel(), 3);
    EXPECT_FALSE(copy.hasAlpha());
    EXPECT_EQ(pixelAt(copy, 1, 1), 0x0B0A09u);
}

TEST(ImageFiles, SaveAppendsTheKindsExtension)
{
    test::TempFolder folder;
    ImageBuffer image;
    image.setSize(false, 2, 2);
    ASSERT_TRUE(saveImageFile(IMAGE_PNG, image, folder.engine("shot"), 0));
    // Both saves use the same base name and don't collide, since the kind adds .png or .jpg.
    ASSERT_TRUE(saveImageFile(IMAGE_JPEG, image, folder.engine("shot"), 60));
    std::ifstream png(folder.native("shot.png"), std::ios::binary);
    std::ifstream jpg(folder.native("shot.jpg"), std::ios::binary);
    EXPECT_TRUE(png.good());
    EXPECT_TRUE(jpg.good());
    // The first byte shows that the content matches the extension: 137 opens a PNG signature and
    // 0xFF a JPEG marker. get() returns bytes as 0 to 255, so 137 does not turn negative.
    EXPECT_EQ(png.get(), 137);
    EXPECT_EQ(jpg.get(), 0xFF);
}

} // namespace
} // namespace qm
