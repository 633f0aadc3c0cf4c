/*
 * Makes image files byte by byte, runs them through Load, SaveBitmap and WriteBitmap, and checks
 * the pixels, surface fields, file names and log lines that result. Pictures are painted from
 * Pattern, so SamePicture can work out the expected colour of a pixel again instead of keeping a
 * reference copy. The fixtures pair a yFakeGfx, whose depth the loaded surfaces are expected to
 * take on, with a yTestDir for the files; the saving tests run inside that folder and use bare
 * names. Where a log line is checked, the yTestLog is created before the call it watches. A last
 * fixture repeats the conversion checks against a real SDL video mode.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "gfx/ySurface_SDL.h"
#include "gfx/ySurface_Software.h"
#include "resources/ySTF.h"
#include "ySTFWriter.h"
#include "yFakeGfx.h"
#include "yImageBytes.h"
#include "yTestDir.h"
#include "yTestLog.h"

namespace {

// True for anything stat can reach, folders included. stat follows links, so a link to nowhere
// counts as missing. Relative names depend on the working directory.
bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The bytes of a file; "" when it cannot be read.
std::string ReadAll(const char* path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        // A short read is kept with its true length n, and the loop ends at the first read that
        // gives nothing, which is the end of the file or an error. An error midway therefore
        // returns the bytes read so far.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Compares a loaded surface with the picture it was made from; alpha only when asked.
::testing::AssertionResult SamePicture(ySurface& s, int w, int h, bool withAlpha, bool compareAlpha) {
    // The size is settled before any pixel is read, so the loops below cannot ask for a pixel
    // outside the surface.
    if (s.width != w || s.height != h)
        return ::testing::AssertionFailure() << "size " << s.width << "x" << s.height << ", expected " << w << "x" << h;
    if (!s.Lock(YLOCK_READ)) return ::testing::AssertionFailure() << "cannot lock";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t c[4] = {};
            s.GetPixel32(int16_t(x), int16_t(y), c);
            const yTestPixel p = Pattern(x, y, withAlpha);
            // Colour always counts; alpha counts only with compareAlpha, for surfaces that do not
            // keep the picture's alpha. The first difference ends the comparison.
            if (c[0] != p.r || c[1] != p.g || c[2] != p.b || (compareAlpha && c[3] != p.a)) {
                // The early return must release the lock too, or the caller would go on with a
                // surface left locked.
                s.Unlock();
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << "): expected " << int(p.r) << "," << int(p.g) << "," << int(p.b)
                       << "," << int(p.a) << " got " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]) << ","
                       << int(c[3]);
            }
        }
    s.Unlock();
    return ::testing::AssertionSuccess();
}

// A 1 x 1 GIF picture.
std::string TinyGif() {
    // The pieces with zero bytes carry their length, because a string built from a bare literal
    // would stop at the first zero. The parts add up to 6 + 7 + 6 + 1 + 9 + 5 + 1 = 35 bytes, the
    // last being the ';' trailer.
    return std::string("GIF89a") + std::string("\x01\x00\x01\x00\x80\x00\x00", 7) +
           std::string("\x00\x00\x00\xFF\xFF\xFF", 6) + "," + std::string("\x00\x00\x00\x00\x01\x00\x01\x00\x00", 9) +
           std::string("\x02\x02\x44\x01\x00", 5) + ";";
}

class yImageLoad : public ::testing::Test {
protected:
    yFakeGfx gfx{1024, 768, 32};
    yTestDir dir;

    // Writes the bytes into the test's folder and returns the path to hand to Load. The check is
    // an EXPECT because an ASSERT can only be used in a function returning void; after a failed
    // write the test goes on with a path that may not exist.
    std::string Put(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(dir.Write(name, bytes));
        return dir.File(name);
    }
};

TEST_F(yImageLoad, FormatsByTheirEndingInAnyLetterCase) {
    const int w = 5, h = 3;
    const std::string bmp = MakeBmp24(w, h, TestPicture(w, h, false));
    const std::string tga = MakeTga32(w, h, TestPicture(w, h, true));
    const std::string png = MakePng(w, h, TestPicture(w, h, true), true);
    // bytes is a reference, so the ten cases share the three strings above, which must outlive the
    // array.
    struct Case {
        const char* name;
        const std::string& bytes;
        bool alpha;
    } cases[] = {
        {"a.bmp", bmp, false}, {"b.BMP", bmp, false}, {"c.bMp", bmp, false}, {"d.tga", tga, true},
        {"e.TGA", tga, true},  {"f.Tga", tga, true},  {"g.png", png, true},  {"h.PNG", png, true},
        {"i.pNg", png, true},  {"bitmap-without-ending", bmp, false},
    };
    for (const Case& c : cases) {
        ySurface_SDL s;
        yTestLog log;
        // Put has to finish before Load runs, and log already exists by then, so Dump shows what
        // the loader reported when a case fails.
        ASSERT_TRUE(s.Load(Put(c.name, c.bytes).c_str())) << c.name << "\n" << log.Dump();
        // The alpha flag serves twice: it picks the pattern the file was made with and says
        // whether alpha is compared. The BMP cases pass false for both.
        EXPECT_TRUE(SamePicture(s, w, h, c.alpha, c.alpha)) << c.name;
        EXPECT_EQ(s.hasAlpha, c.alpha) << c.name;
        EXPECT_EQ(s.bitsPerPixel, 32) << c.name << ": converted to the display's depth";
        EXPECT_EQ(s.bytesPerPixel, 4) << c.name;
        // The surface's own pitch must agree with the one SDL chose, since code that walks the
        // rows by it would otherwise drift from row to row.
        EXPECT_EQ(s.pitch, uint32_t(s.GetSDLSurface()->pitch)) << c.name;
    }
}

TEST_F(yImageLoad, TheEndingChoosesTheDecoderForPicturesWithoutSignature) {
    // A TGA does not begin with a signature, so its content alone does not tell what it is. The
    // same bytes are loaded under two names, and only the ending differs.
    const std::string tga = MakeTga32(4, 4, TestPicture(4, 4, true));
    ySurface_SDL s;
    EXPECT_TRUE(s.Load(Put("pic.TGA", tga).c_str()));
    yTestLog log;
    EXPECT_FALSE(s.Load(Put("pic.img", tga).c_str())) << "without the ending nothing detects a TGA";
    EXPECT_TRUE(log.Has("ySurface_SDL:Load, failed to create surface '" + dir.File("pic.img") + "'")) << log.Dump();
}

// The 1 x 1 GIF with the width of its image cut to 0 and no trailer: 34 bytes on which
// SDL_image's GIF decoder writes through a null row.
std::string BrokenGif() {
    std::string gif = TinyGif();
    gif[23] = gif[24] = '\0';  // image width
    return gif.substr(0, 34);
}

// Without a known ending the first bytes decide: PNG and BMP are recognised and decoded, while
// GIF, JPEG, PCX, PNM, XPM, a cursor file and noise are turned away.
TEST_F(yImageLoad, OtherEndingsTakeOnlyPicturesWhoseSignatureIsVetted) {
    ySurface_SDL s;
    EXPECT_TRUE(s.Load(Put("tiny.dat", MakePng(2, 2, TestPicture(2, 2, true), true)).c_str()));
    EXPECT_EQ(s.width, 2);
    EXPECT_FALSE(s.hasAlpha) << "only a decode chosen by the ending marks the picture as having alpha";
    EXPECT_TRUE(s.Load(Put("picture", MakeBmp24(3, 2, TestPicture(3, 2, false))).c_str()));
    EXPECT_TRUE(SamePicture(s, 3, 2, false, false)) << "a BMP without ending";
    // Formats the system does not ship reach no decoder, whatever the name says.
    const std::string cut = MakePng(16, 16, TestPicture(16, 16, true), true);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"tiny.gif", TinyGif()},
        {"tiny.GIF", TinyGif()},
        {"tiny-gif.dat", TinyGif()},
        {"tiny-gif", TinyGif()},
        {"jpeg.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20)},
        {"pcx.pcx", std::string("\x0A\x05\x01\x08\x00\x00\x00\x00\x00\x00\x00\x00", 12) + std::string(116, '\0')},
        {"pnm.ppm", "P6\n1 1\n255\n\x01\x02\x03"},
        {"xpm.xpm", "/* XPM */\nstatic char* x[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};\n"},
        {"cursor.cur", std::string("\x00\x00\x02\x00\x01\x00", 6) + std::string(40, '\0')},
        {"cut-png.dat", cut.substr(0, cut.size() / 2)},
        {"no-ending-noise", std::string(64, '\x55')},
        {"dot.", TinyGif()},
    };
    // One surface serves all the cases. It still holds the 3 x 2 BMP when the loop starts, so the
    // null surface checked below also shows that a refused load does not leave the previous
    // picture behind.
    for (const Case& c : cases) {
        yTestLog log;
        const std::string path = Put(c.name, c.bytes);
        EXPECT_FALSE(s.Load(path.c_str())) << c.name;
        EXPECT_TRUE(log.Has("ySurface_SDL:Load, failed to create surface '" + path + "'"))
            << c.name << ": expected the log line, got\n" << log.Dump();
        EXPECT_EQ(s.GetSDLSurface(), nullptr) << c.name;
    }
}

// A broken picture under any name is refused; it never takes the process down.
TEST_F(yImageLoad, ABrokenGifUnderAnyNameIsRefusedAndCrashesNothing) {
    const std::string gif = BrokenGif();
    // Guards the test's own input: a change to TinyGif that alters the length stops here instead
    // of quietly testing other bytes.
    ASSERT_EQ(gif.size(), 34u);
    // The endings cover both ways into the loader: .bmp, .png and .tga name a decoder, while .gif,
    // .dat and no ending leave the choice to the signature.
    for (const char* name : {"broken.gif", "broken.dat", "broken", "broken.GIF", "broken.bmp", "broken.png",
                             "broken.tga"}) {
        const std::string path = Put(name, gif);
        // The load runs in a child process, so a crash there fails this case and the other names
        // are still tried. Exit code 0 means refused and logged, 1 means either part was missing,
        // and death by a signal is not an exit at all. The log is created in the child because the
        // parent does not see what is logged there. _Exit skips destructors and exit handlers, so
        // the child does not clean up objects it shares with the parent.
        EXPECT_EXIT(
            {
                yTestLog log;
                ySurface_SDL shot;
                const bool loaded = shot.Load(path.c_str());
                const bool logged = log.Has("ySurface_SDL:Load, failed to create surface '" + path + "'");
                std::_Exit(!loaded && logged ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << name << ": expected a refusal with the log line";
    }
}

TEST_F(yImageLoad, RunLengthCodedTga) {
    ySurface_SDL s;
    ASSERT_TRUE(s.Load(Put("rle.tga", MakeTgaRle24(6, 2, TestPicture(6, 2, false))).c_str()));
    EXPECT_TRUE(SamePicture(s, 6, 2, false, false));
}

TEST_F(yImageLoad, RunLengthCodedBmp) {
    ySurface_SDL s;
    // A run's length is one byte in this coding, at most 255, so a row of 300 pixels needs at
    // least two runs.
    ASSERT_TRUE(s.Load(Put("rle.bmp", MakeBmpRle8(300, 3, 77)).c_str()));
    EXPECT_EQ(s.width, 300);
    ASSERT_TRUE(s.Lock(YLOCK_READ));
    uint8_t c[3];
    // The last pixel of a row lies beyond what the first run can reach. One pixel is enough for
    // the colour, as the whole picture has the same grey.
    s.GetPixel24(299, 2, c);
    s.Unlock();
    const uint8_t grey[3] = {77, 77, 77};
    EXPECT_TRUE(SameRGB(c, grey));
}

TEST_F(yImageLoad, PictureWithAlphaKeepsItsLayoutAndAlpha) {
    ySurface_SDL s;
    ASSERT_TRUE(s.Load(Put("alpha.png", MakePng(4, 4, TestPicture(4, 4, true), true)).c_str()));
    EXPECT_TRUE(s.hasAlpha);
    const SDL_PixelFormat* f = s.GetSDLSurface()->format;
    // Alpha sits in the top byte, then red, green and blue: a pixel with r 1, g 2, b 3, a 4 is the
    // value 0x04010203. The PNG stores its channels in the order r, g, b, a, so the loader has to
    // rearrange them.
    EXPECT_EQ(f->Amask, 0xFF000000u);
    EXPECT_EQ(f->Rmask, 0x00FF0000u) << "the 32-bit layout the texture upload copies unchanged";
    EXPECT_EQ(f->Bmask, 0x000000FFu);
    EXPECT_TRUE(SamePicture(s, 4, 4, true, true));
}

TEST_F(yImageLoad, OnASixteenBitDisplayTransparencyBecomesAMagentaKey) {
    // Takes the place of the fixture's 32-bit display for this test. It is declared before the
    // surface, so it is destroyed after it.
    yFakeGfx sixteen(640, 480, 16);
    std::vector<yTestPixel> px = TestPicture(3, 2, true);
    // Pixels are stored row by row, so (x, y) is at y * 3 + x and index 1 is (1, 0).
    px[1].a = 0;  // pixel (1, 0) fully transparent
    // Made fully opaque, so that this neighbour has to keep its colour and can serve as the
    // counterexample below.
    px[0].a = 255;
    ySurface_SDL s;
    ASSERT_TRUE(s.Load(Put("key.png", MakePng(3, 2, px, true)).c_str()));
    // The two ways of transparency exclude each other here: with the key set, the surface must no
    // longer claim to have alpha.
    EXPECT_FALSE(s.hasAlpha);
    EXPECT_TRUE(s.colorKeySet);
    EXPECT_EQ(s.colorKey[0], 255);
    EXPECT_EQ(s.colorKey[1], 0);
    EXPECT_EQ(s.colorKey[2], 255);
    EXPECT_EQ(s.bitsPerPixel, 16);
    ASSERT_TRUE(s.Lock(YLOCK_READ));
    uint8_t c[3];
    s.GetPixel24(1, 0, c);
    // Each channel of the key is either 0 or full, so nothing is lost when it is reduced to 16
    // bits, and it can be compared with the plain 8-bit values.
    const uint8_t magenta[3] = {255, 0, 255};
    EXPECT_TRUE(SameRGB(c, magenta)) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    s.GetPixel24(0, 0, c);
    EXPECT_FALSE(SameRGB(c, magenta));
    s.Unlock();
    // The fields above are the surface's own record; this flag is what makes SDL leave out the key
    // colour when it blits.
    EXPECT_TRUE(s.GetSDLSurface()->flags & SDL_SRCCOLORKEY);
}

TEST_F(yImageLoad, MissingFileIsLogged) {
    ySurface_SDL s;
    // Gives the surface a size and storage first; on an empty one, the checks for width 0 and a
    // null surface would prove nothing.
    ASSERT_TRUE(s.Init(4, 4, 0));
    yTestLog log;
    const std::string name = dir.File("nothing.png");
    EXPECT_FALSE(s.Load(name.c_str()));
    EXPECT_TRUE(log.Has("ySurface_SDL:Load, failed to open '" + name + "'")) << log.Dump();
    EXPECT_EQ(s.width, 0) << "Load empties the surface first";
    EXPECT_EQ(s.GetSDLSurface(), nullptr);
    // A null name is refused with false as well, without reaching for a file.
    EXPECT_FALSE(s.Load(nullptr));
}

// Overwrites the 32-bit little-endian value at offset.
std::string Patch32(std::string s, size_t offset, uint32_t v) {
    // Lowest byte first: 60000 is 0xEA60 and becomes 60 EA 00 00. The string is a copy, so calls
    // can be nested and the caller's picture stays whole. offset + 4 must not pass the end of the
    // string.
    for (int i = 0; i < 4; ++i) s[offset + i] = char((v >> (8 * i)) & 0xFF);
    return s;
}
std::string Patch16(std::string s, size_t offset, uint16_t v) {
    // As in Patch32, low byte first: 7 becomes 07 00. offset + 2 must lie within the string.
    s[offset] = char(v & 0xFF);
    s[offset + 1] = char(v >> 8);
    return s;
}

TEST_F(yImageLoad, BrokenPicturesAreRefusedWithTheLogLine) {
    const std::string bmp = MakeBmp24(16, 16, TestPicture(16, 16, false));
    const std::string png = MakePng(16, 16, TestPicture(16, 16, true), true);
    const std::string tga = MakeTga32(16, 16, TestPicture(16, 16, true));
    const std::string rle = MakeTgaRle24(16, 16, TestPicture(16, 16, false));
    const std::string rleBmp = MakeBmpRle8(40, 20, 9);
    // The fixed seed gives the same noise on every run, so a failing case can be repeated.
    std::mt19937 random(1234);
    std::string noise(4096, '\0');
    for (char& c : noise) c = char(random());
    // The patched offsets are header fields: in a BMP 10 is the start of the pixels, 18 the width,
    // 22 the height and 28 the bits per pixel; in a TGA 12 is the width and 14 the height. 60000 x
    // 60000 fits 16 bits a side, but needs 10.8 billion bytes at 3 a pixel, more than 32 bits can
    // count. 100000 and 70000 would wrap to 34464 and 4464 in 16 bits. The 12 bytes cut from the
    // PNG are its closing IEND chunk. Whole pictures under another format's ending are refused
    // too.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut.png", png.substr(0, png.size() / 2)},
        {"cut-in-signature.png", png.substr(0, 6)},
        {"cut-before-end.png", png.substr(0, png.size() - 12)},
        {"cut.bmp", bmp.substr(0, bmp.size() / 2)},
        {"cut-header.bmp", bmp.substr(0, 20)},
        {"huge.bmp", Patch32(Patch32(bmp, 18, 60000), 22, 60000)},
        {"over-16-bit.bmp", Patch32(Patch32(bmp, 18, 100000), 22, 100000)},
        {"negative-width.bmp", Patch32(bmp, 18, uint32_t(-16))},
        {"zero-height.bmp", Patch32(bmp, 22, 0)},
        {"pixels-past-the-end.bmp", Patch32(bmp, 10, uint32_t(bmp.size() + 10))},
        {"bad-depth.bmp", Patch16(bmp, 28, 7)},
        {"huge.png", MakePngClaiming(60000, 60000)},
        {"zero.png", MakePngClaiming(0, 16)},
        {"over-16-bit.png", MakePngClaiming(70000, 2)},
        {"cut.tga", tga.substr(0, tga.size() - 100)},
        {"huge.tga", Patch16(Patch16(tga, 12, 65535), 14, 65535)},
        {"cut-rle.tga", rle.substr(0, rle.size() / 3)},
        {"header-only.tga", tga.substr(0, 10)},
        {"cut-rle.bmp", rleBmp.substr(0, rleBmp.size() - 9)},
        {"huge-rle.bmp", Patch32(Patch32(rleBmp, 18, 65535), 22, 65535)},
        {"noise.png", noise},
        {"noise.bmp", noise},
        {"noise.tga", noise},
        {"noise.dat", noise},
        {"text.png", "not a picture at all\n"},
        {"png-data.bmp", png},
        {"bmp-data.png", bmp},
        {"gif-data.png", TinyGif()},
        {"gif-data.bmp", TinyGif()},
        {"empty.bmp", ""},
    };
    for (const Case& c : cases) {
        // Surface and log are new for each case, so neither a picture nor a log line from an
        // earlier case can satisfy the checks.
        ySurface_SDL s;
        yTestLog log;
        const std::string path = Put(c.name, c.bytes);
        EXPECT_FALSE(s.Load(path.c_str())) << c.name;
        EXPECT_TRUE(log.Has("ySurface_SDL:Load, failed to create surface '" + path + "'"))
            << c.name << ": expected the log line, got\n"
            << log.Dump();
        EXPECT_EQ(s.width, 0) << c.name;
        EXPECT_EQ(s.GetSDLSurface(), nullptr) << c.name;
    }
}

// Pictures inside the resource archive load like disk files.
TEST(yImageArchive, PicturesComeFromTheResourceArchive) {
    yFakeGfx gfx;
    yTestDir dir(true);  // no loose "data" folder beside the archive
    // The names added below are found under this prefix: "gfx/pic.bmp" is loaded as
    // "data/gfx/pic.bmp".
    ySTFWriter writer("data");
    ASSERT_TRUE(writer.AddFile("gfx/Pic.PNG", MakePng(6, 4, TestPicture(6, 4, true), true)));
    ASSERT_TRUE(writer.AddFile("gfx/pic.bmp", MakeBmp24(3, 5, TestPicture(3, 5, false))));
    // 40 bytes hold the 8-byte signature, the 25-byte IHDR chunk and 7 bytes of what follows. The
    // picture's size is thus readable, but its pixels are missing.
    ASSERT_TRUE(writer.AddFile("gfx/broken.png", MakePng(6, 4, TestPicture(6, 4, true), true).substr(0, 40)));
    ASSERT_TRUE(writer.WriteTo(dir.File("resource.dat")));
    ySTF archive;
    ASSERT_TRUE(archive.Load("resource.dat", 0));
    // From here to the reset at the end, file lookups depend on this local archive. The checks in
    // between have to stay EXPECTs: a failing ASSERT would return at once and leave the instance
    // pointing at a destroyed object.
    ySTF::SetInstance(&archive);

    ySurface_SDL png, bmp, broken;
    EXPECT_TRUE(png.Load("data\\gfx\\pic.png")) << "archive names compare without letter case";
    EXPECT_TRUE(SamePicture(png, 6, 4, true, true));
    EXPECT_TRUE(png.hasAlpha);
    EXPECT_TRUE(bmp.Load("data/gfx/pic.bmp"));
    EXPECT_TRUE(SamePicture(bmp, 3, 5, false, false));
    yTestLog log;
    // The two failures must be told apart: a file that is found but does not decode says "failed
    // to create surface", and a name the archive lacks says "failed to open".
    EXPECT_FALSE(broken.Load("data/gfx/broken.png"));
    EXPECT_TRUE(log.Has("ySurface_SDL:Load, failed to create surface 'data/gfx/broken.png'")) << log.Dump();
    EXPECT_FALSE(broken.Load("data/gfx/none.png"));
    EXPECT_TRUE(log.Has("ySurface_SDL:Load, failed to open 'data/gfx/none.png'")) << log.Dump();
    ySTF::SetInstance(nullptr);
}

// --- writing ---------------------------------------------------------------------------

class yImageSave : public ::testing::Test {
protected:
    // The size matters to the screen tests, which expect the saved screen to be 40 x 30.
    yFakeGfx gfx{40, 30, 32};
    yTestDir dir{true};  // entered: names are relative to it

    // Fills a surface with the opaque Pattern that SamePicture expects when withAlpha is false. It
    // takes the base class, so SDL and software surfaces are painted alike. A failed lock returns
    // from Paint only, and the calling test goes on.
    static void Paint(ySurface& s) {
        ASSERT_TRUE(s.Lock(YLOCK_WRITE));
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const yTestPixel p = Pattern(x, y, false);
                const uint8_t c[3] = {p.r, p.g, p.b};
                s.SetPixel24(int16_t(x), int16_t(y), c);
            }
        s.Unlock();
    }
};

TEST_F(yImageSave, WritesTheNameAsGivenAndReadsBackTheSamePixels) {
    ySurface_SDL s;
    ASSERT_TRUE(s.Init(5, 4, 0));
    Paint(s);
    ASSERT_TRUE(s.SaveBitmap("plain.bmp", false));
    ySurface_SDL back;
    ASSERT_TRUE(back.Load("plain.bmp"));
    EXPECT_TRUE(SamePicture(back, 5, 4, false, false));
}

TEST_F(yImageSave, NumberingTakesTheFirstFreeNumber) {
    // Only the presence of the file counts, so one byte will do.
    ASSERT_TRUE(dir.Write("shot0000.bmp", "x"));
    ASSERT_TRUE(dir.Write("shot0001.bmp", "x"));
    ySurface_SDL s;
    ASSERT_TRUE(s.Init(3, 3, 0));
    Paint(s);
    ASSERT_TRUE(s.SaveBitmap("shot.bmp", true));
    EXPECT_TRUE(FileExists("shot0002.bmp"));
    EXPECT_FALSE(FileExists("shot.bmp"));
    ySurface_SDL back;
    ASSERT_TRUE(back.Load("shot0002.bmp"));
    EXPECT_TRUE(SamePicture(back, 3, 3, false, false));
    // The save above has taken number 2, so the same call must now move on to 3 and not overwrite
    // the earlier picture.
    ASSERT_TRUE(s.SaveBitmap("shot.bmp", true));
    EXPECT_TRUE(FileExists("shot0003.bmp"));
}

TEST_F(yImageSave, NumberingOfANameWithoutEnding) {
    ySurface_SDL s;
    ASSERT_TRUE(s.Init(2, 2, 0));
    // The surface is not painted because only the name is checked: the number and the missing
    // ".bmp" are both added.
    ASSERT_TRUE(s.SaveBitmap("shot", true));
    EXPECT_TRUE(FileExists("shot0000.bmp"));
}

TEST_F(yImageSave, NumberingNames) {
    // The dot in the folder's name must not be taken for the start of an ending; otherwise the
    // number would land in the folder part, as in "my0000.pictures/shot".
    ASSERT_TRUE(dir.MakeDir("my.pictures"));
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"pic.bmp", "pic0000.bmp"},
        {"pic", "pic0000.bmp"},
        {"a.b.bmp", "a.b0000.bmp"},
        {".hidden", ".hidden0000.bmp"},
        {"my.pictures/shot", "my.pictures/shot0000.bmp"},
        {"my.pictures/shot.bmp", "my.pictures/shot0000.bmp"},
    };
    // Asking for a name creates no file, which is why "pic.bmp" and "pic" can both be given number
    // 0000. The ending starts at the last dot, and a leading dot as in ".hidden" does not start
    // one.
    for (const Case& c : cases)
        EXPECT_EQ(ySurface_SDL::BitmapFileName(c.name, true), c.expected) << c.name;
    EXPECT_EQ(ySurface_SDL::BitmapFileName("pic.bmp", false), "pic.bmp");
}

// A numbered name is free only when nothing at all stands there: a FIFO would hold the
// save up, a link would take the picture elsewhere.
TEST_F(yImageSave, NumberingSkipsNamesTakenByAnythingOnDisk) {
    ASSERT_EQ(mkfifo(dir.File("odd0000.bmp").c_str(), 0600), 0);
    // The target does not exist, so a test that follows links, as FileExists does, would report
    // this name as free.
    ASSERT_TRUE(dir.Link("odd0001.bmp", "nowhere"));
    ASSERT_TRUE(dir.MakeDir("odd0002.bmp"));
    EXPECT_EQ(ySurface_SDL::BitmapFileName("odd.bmp", true), "odd0003.bmp");
}

TEST_F(yImageSave, AllThousandNumbersTakenFallsBackToTheName) {
    // Takes full0000.bmp to full0999.bmp. The search ends at 999 although four digits could count
    // further, and the name then comes back without a number.
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "full%04d.bmp", i);
        ASSERT_TRUE(dir.Write(name, "x"));
    }
    EXPECT_EQ(ySurface_SDL::BitmapFileName("full.bmp", true), "full.bmp");
}

TEST_F(yImageSave, SoftwareSurfaceSavesThroughASurfaceOfTheDisplaysKind) {
    ySurface_Software s;
    ASSERT_TRUE(s.Init(4, 2, 0));
    Paint(s);
    ASSERT_TRUE(s.SaveBitmap("soft.bmp", false));
    ySurface_SDL back;
    ASSERT_TRUE(back.Load("soft.bmp"));
    EXPECT_TRUE(SamePicture(back, 4, 2, false, false));
}

TEST_F(yImageSave, TheScreenSurfaceSavesThePictureLastShown) {
    gfx.screenPattern = true;
    // Remembered before saving, because the capture swaps another surface in for a while. The
    // pointer must be the same afterwards.
    SDL_Surface* own = gfx.screen.GetSDLSurface();
    ASSERT_TRUE(gfx.screen.SaveBitmap("screen.bmp", false));
    EXPECT_EQ(gfx.screen.GetSDLSurface(), own) << "the screen's own surface is put back";
    ySurface_SDL back;
    ASSERT_TRUE(back.Load("screen.bmp"));
    ASSERT_EQ(back.width, 40);
    ASSERT_EQ(back.height, 30);
    ASSERT_TRUE(back.Lock(YLOCK_READ));
    // Samples every 7th row and 9th column. The capture encodes the position as red x, green y and
    // blue x + y, so pixel (9, 7) must read 9, 7, 16, and a flipped or shifted picture shows up at
    // once. The largest sum, 36 + 28 = 64, fits a byte.
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 9) {
            uint8_t c[3];
            back.GetPixel24(int16_t(x), int16_t(y), c);
            EXPECT_EQ(c[0], x);
            EXPECT_EQ(c[1], y);
            EXPECT_EQ(c[2], x + y);
        }
    back.Unlock();
}

TEST_F(yImageSave, AScreenThatCannotBeReadIsNotSaved) {
    gfx.screenPattern = false;  // the screen's picture cannot be read
    SDL_Surface* own = gfx.screen.GetSDLSurface();
    // Both ways of naming are tried, since a refusal must leave no file under either name, as
    // checked after the loop.
    for (bool numbered : {false, true}) {
        yTestLog log;
        EXPECT_FALSE(gfx.screen.SaveBitmap("screen.bmp", numbered)) << "numbered " << numbered;
        EXPECT_TRUE(log.Has("ySurface_SDL:SaveBitmap, could not read the screen!")) << log.Dump();
        EXPECT_EQ(gfx.screen.GetSDLSurface(), own) << "the screen's own surface is put back";
    }
    EXPECT_FALSE(FileExists("screen.bmp"));
    EXPECT_FALSE(FileExists("screen0000.bmp"));
}

TEST_F(yImageSave, UnwritablePlaceIsReported) {
    ySurface_SDL s;
    ASSERT_TRUE(s.Init(2, 2, 0));
    yTestLog log;
    EXPECT_FALSE(s.SaveBitmap("no/such/folder/x.bmp", false));
    // Only the start of the message is checked, so its remaining words are left open.
    EXPECT_TRUE(log.HasSubstring("ySurface_SDL:SaveBitmap")) << log.Dump();
    // Never initialised, so there is nothing to save: the call must fail without leaving an empty
    // file.
    ySurface_SDL empty;
    EXPECT_FALSE(empty.SaveBitmap("empty.bmp", false));
    EXPECT_FALSE(FileExists("empty.bmp"));
}

// Into a stream opened by the caller the same bytes go as into the file SaveBitmap opens
// by name, for every kind of saving: an SDL surface, a software surface (through one of
// the display's kind) and the screen (its capture). The stream stays the caller's: open,
// and positioned after the picture.
TEST_F(yImageSave, AnOpenStreamGetsTheFileSavedByName) {
    gfx.screenPattern = true;
    ySurface_SDL plain;
    ASSERT_TRUE(plain.Init(5, 4, 0));
    Paint(plain);
    ySurface_Software soft;
    ASSERT_TRUE(soft.Init(4, 2, 0));
    Paint(soft);
    struct Case {
        const char* name;
        ySurface* surface;
    };
    const Case cases[] = {{"an SDL surface", &plain}, {"a software surface", &soft}, {"the screen", &gfx.screen}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.surface->SaveBitmap("named.bmp", false)) << c.name;
        std::FILE* out = std::fopen("streamed.bmp", "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(c.surface->WriteBitmap(out)) << c.name;
        const std::string named = ReadAll("named.bmp");
        // Measured before anything else is written: the position has to equal the size of the file
        // saved by name.
        EXPECT_EQ(std::ftell(out), long(named.size())) << c.name;
        // The extra character shows that the stream still accepts output and lands right behind
        // the picture, as the last comparison confirms.
        EXPECT_EQ(std::fputs("+", out), 1) << c.name << ": the stream was closed";
        // Closing flushes the buffer; reading the file earlier could miss its last bytes.
        ASSERT_EQ(std::fclose(out), 0) << c.name;
        // 54 bytes are the two BMP headers, 14 + 40, so a larger file also holds pixels. Without
        // this, two equally empty files would pass as the same.
        EXPECT_GT(named.size(), 54u) << c.name;
        EXPECT_EQ(ReadAll("streamed.bmp"), named + "+") << c.name;
    }
}

// A screen whose picture cannot be read puts nothing into the stream; a stream that
// cannot take the bytes (a full disk) and a surface without storage give false.
TEST_F(yImageSave, AStreamThatGetsNoPictureSaysSo) {
    gfx.screenPattern = false;
    std::FILE* out = std::fopen("screen.bmp", "wb");
    ASSERT_NE(out, nullptr);
    yTestLog log;
    EXPECT_FALSE(gfx.screen.WriteBitmap(out));
    EXPECT_TRUE(log.Has("ySurface_SDL:WriteBitmap, could not read the screen!")) << log.Dump();
    ySurface_SDL empty;
    EXPECT_FALSE(empty.WriteBitmap(out));
    // Checked after both refusals: neither the unreadable screen nor the empty surface may have
    // moved the stream.
    EXPECT_EQ(std::ftell(out), 0L);
    std::fclose(out);
    EXPECT_EQ(ReadAll("screen.bmp"), "");

    ySurface_SDL s;
    ASSERT_TRUE(s.Init(2, 2, 0));
    EXPECT_FALSE(s.WriteBitmap(nullptr));
    // This device opens normally but fails writes as a full disk does. A 2 x 2 picture fits in the
    // stream's buffer, so the error appears only when the buffer is flushed, and WriteBitmap has
    // to notice it before it returns.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr) << "no /dev/full";
    // Drops the lines from the refusals above, so that the next check sees only this write.
    log.Clear();
    EXPECT_FALSE(s.WriteBitmap(full));
    EXPECT_TRUE(log.Has("ySurface_SDL:WriteBitmap, failed to write the picture!")) << log.Dump();
    std::fclose(full);
}

// --- with a real display mode ------------------------------------------------------------

class yImageOnDisplay : public ::testing::Test {
protected:
    // SDL's video stays up to the end of the process: shutting it down unloads libraries
    // that SDL opened, and their one-time allocations would then show up in the leak
    // report without the library names that the suppressions match.
    void SetUp() override {
        // An ASSERT that fails in SetUp skips the test body, so the tests can use video without
        // checking it for null.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        video = SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE);
        ASSERT_NE(video, nullptr) << SDL_GetError();
    }

    yFakeGfx gfx{64, 48, 32};
    yTestDir dir;
    // The display surface belongs to SDL and must not be freed here.
    SDL_Surface* video = nullptr;
};

TEST_F(yImageOnDisplay, PicturesAreConvertedToTheDisplayFormat) {
    ASSERT_TRUE(dir.Write("p.bmp", MakeBmp24(7, 5, TestPicture(7, 5, false))));
    ASSERT_TRUE(dir.Write("p.png", MakePng(7, 5, TestPicture(7, 5, true), true)));
    ySurface_SDL bmp, png;
    ASSERT_TRUE(bmp.Load(dir.File("p.bmp").c_str()));
    // Compared with the mode actually set rather than fixed numbers, since the display decides how
    // its channels are laid out.
    EXPECT_EQ(bmp.GetSDLSurface()->format->BitsPerPixel, video->format->BitsPerPixel);
    EXPECT_EQ(bmp.GetSDLSurface()->format->Rmask, video->format->Rmask);
    EXPECT_TRUE(SamePicture(bmp, 7, 5, false, false));
    ASSERT_TRUE(png.Load(dir.File("p.png").c_str()));
    EXPECT_TRUE(png.hasAlpha);
    // A picture with alpha keeps this fixed layout on a real display too, instead of taking over
    // the display's masks as the BMP does.
    EXPECT_EQ(png.GetSDLSurface()->format->Amask, 0xFF000000u);
    EXPECT_EQ(png.GetSDLSurface()->format->Rmask, 0x00FF0000u);
    EXPECT_TRUE(SamePicture(png, 7, 5, true, true));
}

}  // namespace
