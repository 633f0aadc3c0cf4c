// The shrinking JPEG decoder on its own: how far it reduces for a place, what a reduced
// decode gives against the full picture averaged, the pictures it refuses, and the
// element in a real pipeline.

#include <gtest/gtest.h>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "capture/CGStreamer.h"
#include "capture/CJpegDecoder.h"
#include "yTestLog.h"

namespace {

// A JPEG picture of w x h pixels made by libjpeg from pixels of components channels in
// space (JCS_RGB, JCS_GRAYSCALE or JCS_CMYK), at quality, every channel at full
// resolution unless subsampled (2 x 2 for the colour of a YCbCr picture).
std::vector<uint8_t> Encode(const std::vector<uint8_t>& pixels, int w, int h, int components, J_COLOR_SPACE space,
                            int quality = 95, bool subsampled = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (space == JCS_RGB) {
        const int factor = subsampled ? 2 : 1;
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = factor;
        for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&pixels[size_t(info.next_scanline) * w * components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> jpeg(out, out + size);
    jpeg_destroy_compress(&info);
    free(out);
    return jpeg;
}

// A smooth scene with large blocks of colour: little for the compression to lose, so
// that what differs is the decoding.
std::vector<uint8_t> Scene(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            const bool block = ((x / 160) + (y / 120)) % 3 == 0;
            p[0] = block ? 200 : uint8_t(x * 255 / (w - 1));
            p[1] = block ? 40 : uint8_t(y * 255 / (h - 1));
            p[2] = block ? 90 : uint8_t(255 - (x + y) * 255 / (w + h - 2));
        }
    }
    return rgb;
}

// Decodes at shift into BGRx of the reduced size; empty when Decode refuses.
std::vector<uint8_t> DecodeAt(const std::vector<uint8_t>& jpeg, int w, int h, int shift) {
    const int rw = CJpegDecoder::ReducedSide(w, shift), rh = CJpegDecoder::ReducedSide(h, shift);
    std::vector<uint8_t> bgrx(size_t(rw) * rh * 4);
    if (!CJpegDecoder::Decode(jpeg.data(), jpeg.size(), w, h, shift, bgrx.data(), size_t(rw) * 4)) return {};
    return bgrx;
}

TEST(JpegDecoder, ReducesAsFarAsThePictureStaysAtLeastItsPlace) {
    struct Case {
        const char* name;
        int w, h, placeW, placeH;
        int shift;
    };
    const Case cases[] = {
        {"1920 x 1080 into 800 x 450: a half", 1920, 1080, 800, 450, 1},
        {"1920 x 1080 stretched over 800 x 600: 540 rows would be too few", 1920, 1080, 800, 600, 0},
        {"1280 x 720 into 800 x 450: less than twice", 1280, 720, 800, 450, 0},
        {"1600 x 1200 into 800 x 600: exactly twice", 1600, 1200, 800, 600, 1},
        {"1599 x 1199 into 800 x 600: halves rounded up are enough", 1599, 1199, 800, 600, 1},
        {"1598 x 1200 into 800 x 600: 799 columns are not", 1598, 1200, 800, 600, 0},
        {"3840 x 2160 into 800 x 450: a quarter", 3840, 2160, 800, 450, 2},
        {"12800 x 9600 into 800 x 600: an eighth at most", 12800, 9600, 800, 600, 3},
        {"no size", 0, 1080, 800, 450, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(CJpegDecoder::Reduction(k.w, k.h, k.placeW, k.placeH), k.shift) << k.name;
    EXPECT_EQ(CJpegDecoder::ReducedSide(1080, 1), 540);
    EXPECT_EQ(CJpegDecoder::ReducedSide(1081, 1), 541);
    EXPECT_EQ(CJpegDecoder::ReducedSide(1081, 3), 136);
}

TEST(JpegDecoder, AReducedPictureIsTheFullPictureAveraged) {
    // Each pixel of a half-size decode against the mean of the 2 x 2 pixels of the
    // full decode it stands for, for pictures with full and with subsampled colour and
    // for a size that does not halve evenly (the last row and column stand for one
    // source row or column). The scaled decode filters: it differs from the average by
    // a little everywhere, and with subsampled colour by more along sharp edges of
    // colour, which the full decode smooths in its own way.
    struct Case {
        const char* name;
        int w, h;
        bool subsampled;
        int farShare;  // at most one value in farShare is further off than 8
    };
    const Case cases[] = {
        {"1920 x 1080, full colour", 1920, 1080, false, 1000},
        {"1920 x 1080, colour of 2 x 2 pixels (it differs where colour changes sharply)", 1920, 1080, true, 20},
        {"1601 x 1201, odd", 1601, 1201, false, 1000},
    };
    for (const Case& k : cases) {
        const std::vector<uint8_t> jpeg = Encode(Scene(k.w, k.h), k.w, k.h, 3, JCS_RGB, 95, k.subsampled);
        const std::vector<uint8_t> full = DecodeAt(jpeg, k.w, k.h, 0);
        const std::vector<uint8_t> half = DecodeAt(jpeg, k.w, k.h, 1);
        ASSERT_FALSE(full.empty()) << k.name;
        ASSERT_FALSE(half.empty()) << k.name;
        const int hw = CJpegDecoder::ReducedSide(k.w, 1), hh = CJpegDecoder::ReducedSide(k.h, 1);
        double total = 0;
        int worst = 0, far = 0;
        for (int y = 0; y < hh; ++y) {
            for (int x = 0; x < hw; ++x) {
                for (int c = 0; c < 3; ++c) {
                    int sum = 0, n = 0;
                    for (int sy = 2 * y; sy < std::min(2 * y + 2, k.h); ++sy)
                        for (int sx = 2 * x; sx < std::min(2 * x + 2, k.w); ++sx, ++n)
                            sum += full[(size_t(sy) * k.w + sx) * 4 + c];
                    const int d = std::abs(half[(size_t(y) * hw + x) * 4 + c] - (sum + n / 2) / n);
                    total += d;
                    worst = std::max(worst, d);
                    far += d > 8;
                }
            }
        }
        EXPECT_LT(total / (double(hw) * hh * 3), 1.0) << k.name;
        EXPECT_LT(far, hw * hh * 3 / k.farShare) << k.name << ": worst " << worst;
        // In the picture surface's byte order: a pixel inside the first block of colour
        // (red 200, green 40, blue 90) as blue, green, red.
        const uint8_t* block = &half[(size_t(30) * hw + 40) * 4];
        EXPECT_NEAR(block[0], 90, 6) << k.name;
        EXPECT_NEAR(block[1], 40, 6) << k.name;
        EXPECT_NEAR(block[2], 200, 6) << k.name;
        // The fourth byte of every pixel is opaque.
        for (size_t i = 3; i < half.size(); i += 4) ASSERT_EQ(half[i], 0xFF) << k.name;
    }
}

TEST(JpegDecoder, RefusesWhatIsNotThePictureItWasToldOf) {
    // Without crashing and without writing past the rows it was given.
    const int w = 320, h = 240;
    const std::vector<uint8_t> good = Encode(Scene(w, h), w, h, 3, JCS_RGB);
    std::vector<uint8_t> cmykPixels(size_t(w) * h * 4, 0x40);
    std::vector<uint8_t> noise(4096);
    std::mt19937 random(7);
    for (uint8_t& b : noise) b = uint8_t(random());
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int w, h, shift;
        size_t stride;
    };
    const Case cases[] = {
        {"no data", {}, w, h, 1, size_t(w) * 4},
        {"random bytes", noise, w, h, 1, size_t(w) * 4},
        {"the header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100), w, h, 1, size_t(w) * 4},
        {"wider than said", good, w - 1, h, 1, size_t(w) * 4},
        {"higher than said", good, w, h + 1, 1, size_t(w) * 4},
        {"CMYK, which has no conversion to BGRx", Encode(cmykPixels, w, h, 4, JCS_CMYK), w, h, 1, size_t(w) * 4},
        {"rows too short", good, w, h, 0, size_t(w) * 4 - 4},
        {"a reduction past an eighth", good, w, h, 4, size_t(w) * 4},
        {"a negative reduction", good, w, h, -1, size_t(w) * 4},
    };
    for (const Case& k : cases) {
        // A guard after the rows: nothing may be written into it.
        const size_t rows = size_t(std::max(1, CJpegDecoder::ReducedSide(k.h, std::max(0, k.shift))));
        std::vector<uint8_t> out(k.stride * rows + 64, 0xA5);
        EXPECT_FALSE(CJpegDecoder::Decode(k.data.empty() ? nullptr : k.data.data(), k.data.size(), k.w, k.h, k.shift,
                                          out.data(), k.stride))
            << k.name;
        for (size_t i = k.stride * rows; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << k.name;
    }
}

TEST(JpegDecoder, DamagedAndGreyPicturesDecodeAsFarAsTheyGo) {
    // A picture whose end is missing (a frame cut off in transfer) shows its top as the
    // whole picture does; a grey picture comes as grey BGRx.
    const int w = 640, h = 480;
    const std::vector<uint8_t> good = Encode(Scene(w, h), w, h, 3, JCS_RGB);
    const std::vector<uint8_t> whole = DecodeAt(good, w, h, 1);
    const std::vector<uint8_t> cut = DecodeAt(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), w, h, 1);
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(cut.empty());
    const size_t topRows = size_t(w / 2) * 4 * 40;
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + topRows, cut.begin()));

    std::vector<uint8_t> grey(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) grey[size_t(y) * w + x] = uint8_t(x * 255 / (w - 1));
    const std::vector<uint8_t> decoded = DecodeAt(Encode(grey, w, h, 1, JCS_GRAYSCALE), w, h, 1);
    ASSERT_FALSE(decoded.empty());
    const uint8_t* middle = &decoded[(size_t(120) * (w / 2) + 160) * 4];
    EXPECT_EQ(middle[0], middle[1]);
    EXPECT_EQ(middle[1], middle[2]);
    EXPECT_NEAR(middle[0], 128, 3);
}

// ---- the element ---------------------------------------------------------------------------

// A place of 800 x 450 for every picture, or none.
bool Place800x450(void* context, int, int, int, int, int* w, int* h) {
    if (context) return false;
    *w = 800;
    *h = 450;
    return true;
}

TEST(JpegDecoder, WantsOnlyFixedJpegPicturesItReduces) {
    ASSERT_TRUE(CGStreamer::Init());
    struct Case {
        const char* caps;
        bool wanted;
    };
    const Case cases[] = {
        {"image/jpeg,width=1920,height=1080,framerate=30/1", true},
        {"image/jpeg,width=1920,height=1080,interlace-mode=progressive", true},
        {"image/jpeg,width=1280,height=720", false},
        {"image/jpeg,width=1920,height=1080,interlace-mode=interleaved", false},
        {"image/jpeg,width=[1,4000],height=1080", false},
        {"image/jpeg", false},
        {"video/x-raw,format=YUY2,width=1920,height=1080", false},
    };
    for (const Case& k : cases) {
        GstCaps* caps = gst_caps_from_string(k.caps);
        ASSERT_NE(caps, nullptr) << k.caps;
        EXPECT_EQ(CJpegDecoder::WantsCaps(caps, &Place800x450, nullptr), k.wanted) << k.caps;
        // Without a place nothing is wanted.
        EXPECT_FALSE(CJpegDecoder::WantsCaps(caps, &Place800x450, &caps)) << k.caps;
        gst_caps_unref(caps);
    }
}

TEST(JpegDecoder, TheElementGivesReducedFramesWithTheSourcesSizeAndDropsBadOnes) {
    // appsrc ! the decoder ! appsink: three frames, the second one noise. The good ones
    // come at 960 x 540 BGRx, with the source's size, rate and time stamps; the bad one
    // is dropped and logged once.
    ASSERT_TRUE(CGStreamer::Init());
    yTestLog log;
    const int w = 1920, h = 1080;
    const std::vector<uint8_t> jpeg = Encode(Scene(w, h), w, h, 3, JCS_RGB);
    const std::vector<uint8_t> expected = DecodeAt(jpeg, w, h, 1);
    ASSERT_FALSE(expected.empty());

    GstElement* pipeline = gst_pipeline_new("test");
    GstElement* src = gst_element_factory_make("appsrc", "src");
    GstElement* decoder = CJpegDecoder::MakeElement(&Place800x450, nullptr);
    GstElement* sink = gst_element_factory_make("appsink", "sink");
    ASSERT_TRUE(pipeline && src && decoder && sink);
    gst_bin_add_many(GST_BIN(pipeline), src, decoder, sink, nullptr);
    ASSERT_TRUE(gst_element_link_many(src, decoder, sink, nullptr));
    GstCaps* caps = gst_caps_from_string("image/jpeg,width=1920,height=1080,framerate=25/1,pixel-aspect-ratio=1/1");
    g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    g_object_set(sink, "sync", FALSE, nullptr);
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

    const std::vector<uint8_t> noise(20000, 0x5A);
    const std::vector<uint8_t>* frames[] = {&jpeg, &noise, &jpeg};
    for (int i = 0; i < 3; ++i) {
        GstBuffer* b = gst_buffer_new_memdup(frames[i]->data(), frames[i]->size());
        GST_BUFFER_PTS(b) = GstClockTime(i) * 40 * GST_MSECOND;
        ASSERT_EQ(gst_app_src_push_buffer(GST_APP_SRC(src), b), GST_FLOW_OK);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(src));

    std::vector<GstClockTime> times;
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        int fw = 0, fh = 0, sw = 0, sh = 0, num = 0, den = 0;
        EXPECT_STREQ(gst_structure_get_string(s, "format"), "BGRx");
        EXPECT_TRUE(gst_structure_get_int(s, "width", &fw) && gst_structure_get_int(s, "height", &fh));
        EXPECT_EQ(fw, 960);
        EXPECT_EQ(fh, 540);
        EXPECT_TRUE(gst_structure_get_int(s, CJpegDecoder::kSourceWidthField, &sw) &&
                    gst_structure_get_int(s, CJpegDecoder::kSourceHeightField, &sh));
        EXPECT_EQ(sw, w);
        EXPECT_EQ(sh, h);
        EXPECT_TRUE(gst_structure_get_fraction(s, "framerate", &num, &den) && num == 25 && den == 1);
        GstBuffer* b = gst_sample_get_buffer(sample);
        times.push_back(GST_BUFFER_PTS(b));
        GstMapInfo map;
        ASSERT_TRUE(gst_buffer_map(b, &map, GST_MAP_READ));
        EXPECT_EQ(map.size, expected.size());
        EXPECT_TRUE(map.size == expected.size() && std::memcmp(map.data, expected.data(), map.size) == 0);
        gst_buffer_unmap(b, &map);
        gst_sample_unref(sample);
    }
    EXPECT_EQ(times, (std::vector<GstClockTime>{0, 80 * GST_MSECOND}));
    EXPECT_EQ(log.Count("CJpegDecoder:Transform, a frame that cannot be decoded is dropped!"), 1) << log.Dump();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

TEST(JpegDecoder, ASourceOfWhichNothingDecodesEndsWithAnError) {
    // Nine bad frames in a row are dropped and the stream goes on to its end; the tenth
    // ends it with a decode error from the element (which the capture manager tells as
    // a source that cannot play), so that a broken source does not leave a silent black
    // picture.
    ASSERT_TRUE(CGStreamer::Init());
    const std::vector<uint8_t> noise(20000, 0x5A);
    for (const int bad : {9, 10}) {
        yTestLog log;
        GstElement* pipeline = gst_pipeline_new("test");
        GstElement* src = gst_element_factory_make("appsrc", "src");
        GstElement* decoder = CJpegDecoder::MakeElement(&Place800x450, nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", "sink");
        ASSERT_TRUE(pipeline && src && decoder && sink);
        gst_bin_add_many(GST_BIN(pipeline), src, decoder, sink, nullptr);
        ASSERT_TRUE(gst_element_link_many(src, decoder, sink, nullptr));
        GstCaps* caps = gst_caps_from_string("image/jpeg,width=1920,height=1080,framerate=25/1");
        g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
        gst_caps_unref(caps);
        ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        for (int i = 0; i < bad; ++i) {
            GstBuffer* b = gst_buffer_new_memdup(noise.data(), noise.size());
            GST_BUFFER_PTS(b) = GstClockTime(i) * 40 * GST_MSECOND;
            gst_app_src_push_buffer(GST_APP_SRC(src), b);
        }
        gst_app_src_end_of_stream(GST_APP_SRC(src));
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* m = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND,
                                                   GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        ASSERT_NE(m, nullptr) << bad;
        if (bad < 10) {
            EXPECT_EQ(GST_MESSAGE_TYPE(m), GST_MESSAGE_EOS) << bad;
        } else {
            EXPECT_EQ(GST_MESSAGE_TYPE(m), GST_MESSAGE_ERROR) << bad;
            EXPECT_EQ(GST_MESSAGE_SRC(m), GST_OBJECT(decoder));
            EXPECT_TRUE(log.Has("CJpegDecoder:Transform, 10 frames in a row cannot be decoded: the stream ends!"))
                << log.Dump();
        }
        EXPECT_EQ(log.Count("CJpegDecoder:Transform, a frame that cannot be decoded is dropped!"), 1) << log.Dump();
        gst_message_unref(m);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
}

}  // namespace
