/* Test cameras: a GStreamer plugin with a device provider whose cameras are described
 * by a small text file, so that the device monitor, display names, caps, switching and
 * decoding run through GStreamer's own code without any camera of the machine.
 *
 * The environment variable PG_TEST_CAMERAS names the file. Each line that is neither
 * empty nor starts with '#' describes one camera in five fields separated by '|':
 *
 *   name | path | pattern | options | caps
 *
 *   name     the display name
 *   path     the device path property (empty: the camera has none)
 *   pattern  the videotestsrc pattern of its picture (smpte, checkers-8, ball, ...)
 *   options  comma-separated, any of:
 *              pipewire       announce the camera as PipeWire does (object.path
 *                             "v4l2:<path>", api.v4l2.path <path>), not as V4L2 does
 *                             (device.path <path>)
 *              fail-start     the element refuses to start (an error, as a busy device)
 *              error-after=N  after N frames the element posts an error and stops
 *              stall-after=N  after N frames no frame leaves the element any more, and
 *                             nothing says so: a camera that hangs while it runs
 *              stall-while=FILE  no frame leaves the element while FILE exists (a
 *                             path without commas): a test stops and resumes the
 *                             frames by making and removing it
 *              refuse=W       the element cannot deliver the caps of width W that the
 *                             device announces
 *              numbered       each picture carries its frame number (0 for the first
 *                             after each start) as a band of black and white cells,
 *                             drawn over the pattern before encoding (pgframecode.h
 *                             describes the band; 8-bit raw formats, any JPEG)
 *              stamps=FILE    each frame leaving the element appends a line
 *                             "<number> <seconds>" to FILE (seconds of the real-time
 *                             clock), and each start a line "start <seconds>": when the
 *                             frames left the camera, for measuring when they are shown
 *                             (FILE without ',' or '|')
 *              image=FILE     the picture is the binary PPM FILE (P6, maxval 255, no
 *                             comments; a path without commas), its top-left corner at
 *                             the frame's, the pattern showing where the frame is larger:
 *                             a picture a test drew, such as a line at a known angle
 *   caps     the caps the device announces, in GStreamer's caps syntax; structures
 *            separated by ';'. Raw video, or image/jpeg only (the element encodes).
 *
 * The file is read at every probe; while the provider is started (a started device
 * monitor) it is read again about every 100 ms and every camera that appeared or went
 * is announced with device-added / device-removed. A camera is identified by its whole
 * line: changing a line removes the old camera and adds a new one.
 *
 * The provider's action signal "rescan" reads the file at once in the caller's thread
 * (when the provider is started; otherwise it does nothing), so that a test knows the
 * changes are announced when the signal returns. Its read-only properties
 * "devices-alive" and "sources-alive" count the test cameras' device objects and camera
 * elements that exist in the process, for tests that check nothing is kept.
 *
 * Elements: the device provider "pgtestcamprovider" and the camera source
 * "pgtestcamsrc" (a bin: videotestsrc; for an image a BGR capsfilter, where the image
 * is painted into each frame, and videoconvert; jpegenc for JPEG cameras; a capsfilter
 * with the announced caps). Its properties "pattern", "caps", "fail-start",
 * "error-after", "stall-after", "stall-while", "numbered", "stamps" and "image" are
 * the description's; its
 * videotestsrc is the child "pattern", so that a launch line can end the stream
 * ("pattern::num-buffers=50"). */

#include <gst/gst.h>
#include <gst/video/video.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pgframecode.h"

#define PACKAGE "pgtestcam"
#define VERSION "1.0"

/* Device objects and camera elements that exist now. */
static gint pg_devices_alive = 0;
static gint pg_sources_alive = 0;

/* ---- camera descriptions -------------------------------------------------------- */

typedef struct {
  gchar *line;         /* the whole line, the camera's identity */
  gchar *name;         /* display name */
  gchar *path;         /* device path; "" for none */
  gchar *pattern;      /* videotestsrc pattern nick */
  gboolean pipewire;   /* announced in PipeWire's property style */
  gboolean fail_start; /* the element refuses to start */
  gint error_after;    /* frames before a stream error; 0 = never */
  gint stall_after;    /* frames before the frames stop; 0 = never */
  gchar *stall_while;  /* no frames while this file exists; NULL for none */
  gint refuse_width;   /* width of announced caps the element cannot deliver; 0 = none */
  gboolean numbered;   /* pictures carry their frame number */
  gchar *stamps;       /* file of the frames' leaving times; NULL for none */
  gchar *image;        /* PPM file of the picture; NULL = the pattern alone */
  GstCaps *caps;       /* announced caps */
} PgCam;

static void
pg_cam_free (PgCam * cam)
{
  if (!cam)
    return;
  g_free (cam->line);
  g_free (cam->name);
  g_free (cam->path);
  g_free (cam->pattern);
  g_free (cam->stamps);
  g_free (cam->stall_while);
  g_free (cam->image);
  if (cam->caps)
    gst_caps_unref (cam->caps);
  g_free (cam);
}

/* One line into a description; NULL for comments, blank and malformed lines. */
static PgCam *
pg_cam_parse (const gchar * line)
{
  gchar **fields;
  PgCam *cam;
  guint i;

  fields = g_strsplit (line, "|", 5);
  if (g_strv_length (fields) != 5) {
    g_strfreev (fields);
    return NULL;
  }
  for (i = 0; i < 5; ++i)
    g_strstrip (fields[i]);

  cam = g_new0 (PgCam, 1);
  cam->line = g_strdup (line);
  cam->name = g_strdup (fields[0]);
  cam->path = g_strdup (fields[1]);
  cam->pattern = g_strdup (fields[2][0] ? fields[2] : "smpte");
  cam->caps = gst_caps_from_string (fields[4]);
  {
    gchar **options = g_strsplit (fields[3], ",", -1);
    for (i = 0; options[i]; ++i) {
      const gchar *o = g_strstrip (options[i]);
      if (strcmp (o, "pipewire") == 0)
        cam->pipewire = TRUE;
      else if (strcmp (o, "fail-start") == 0)
        cam->fail_start = TRUE;
      else if (g_str_has_prefix (o, "error-after="))
        cam->error_after = atoi (o + strlen ("error-after="));
      else if (g_str_has_prefix (o, "stall-after="))
        cam->stall_after = atoi (o + strlen ("stall-after="));
      else if (g_str_has_prefix (o, "stall-while=") && o[strlen ("stall-while=")] != '\0') {
        g_free (cam->stall_while);
        cam->stall_while = g_strdup (o + strlen ("stall-while="));
      }
      else if (g_str_has_prefix (o, "refuse="))
        cam->refuse_width = atoi (o + strlen ("refuse="));
      else if (strcmp (o, "numbered") == 0)
        cam->numbered = TRUE;
      else if (g_str_has_prefix (o, "stamps=") && o[strlen ("stamps=")] != '\0') {
        g_free (cam->stamps);
        cam->stamps = g_strdup (o + strlen ("stamps="));
      } else if (g_str_has_prefix (o, "image=") && o[strlen ("image=")] != '\0') {
        g_free (cam->image);
        cam->image = g_strdup (o + strlen ("image="));
      }
    }
    g_strfreev (options);
  }
  g_strfreev (fields);
  if (!cam->caps || gst_caps_is_empty (cam->caps) || cam->name[0] == '\0') {
    pg_cam_free (cam);
    return NULL;
  }
  return cam;
}

/* The cameras of the file PG_TEST_CAMERAS names, in file order (PgCam pointers). */
static GPtrArray *
pg_cams_read (void)
{
  GPtrArray *cams = g_ptr_array_new_with_free_func ((GDestroyNotify) pg_cam_free);
  const gchar *file = g_getenv ("PG_TEST_CAMERAS");
  gchar *text = NULL;
  gchar **lines;
  guint i;

  if (!file || !g_file_get_contents (file, &text, NULL, NULL))
    return cams;
  lines = g_strsplit (text, "\n", -1);
  for (i = 0; lines[i]; ++i) {
    gchar *trimmed = g_strstrip (g_strdup (lines[i]));
    if (trimmed[0] != '\0' && trimmed[0] != '#') {
      PgCam *cam = pg_cam_parse (trimmed);
      if (cam)
        g_ptr_array_add (cams, cam);
    }
    g_free (trimmed);
  }
  g_strfreev (lines);
  g_free (text);
  return cams;
}

/* ---- the camera element ----------------------------------------------------------- */

#define PG_TYPE_TEST_CAM_SRC (pg_test_cam_src_get_type ())
G_DECLARE_FINAL_TYPE (PgTestCamSrc, pg_test_cam_src, PG, TEST_CAM_SRC, GstBin)

struct _PgTestCamSrc {
  GstBin parent;
  GstElement *source;    /* videotestsrc */
  GstElement *shape;     /* for an image: capsfilter BGR, where the image is painted */
  GstElement *convert;   /* for an image: videoconvert to what follows */
  GstElement *encoder;   /* jpegenc for JPEG cameras, else NULL */
  GstElement *filter;    /* capsfilter with the caps the element delivers */
  GstPad *ghost;         /* "src" */
  gboolean fail_start;
  gint error_after;
  gint stall_after;      /* frames before the frames stop; 0 = never */
  gchar *stall_while;    /* no frames while this file exists; NULL for none */
  gint frames;           /* frames that left videotestsrc */
  gboolean numbered;     /* draw each frame's number into it */
  gchar *stamps;         /* file of the frames' leaving times; NULL for none */
  /* The streaming thread's own (videotestsrc's thread, which also runs the encoder
   * and the capsfilter: a frame leaves the element before the next one is made). */
  GstVideoInfo raw;      /* the pattern's format, from its caps event */
  gboolean raw_known;    /* raw holds a format the band can be drawn in */
  gboolean warned;       /* told once that the format takes no band */
  gint current;          /* number of the frame on its way through the element */
  FILE *stamps_file;     /* open between start and stop */
  guint8 *image;         /* the image as BGR rows, 3 x image_width bytes each; or NULL */
  gint image_width;
  gint image_height;
};

enum { PROP_0, PROP_PATTERN, PROP_CAPS, PROP_FAIL_START, PROP_ERROR_AFTER,
  PROP_STALL_AFTER, PROP_STALL_WHILE, PROP_NUMBERED, PROP_STAMPS, PROP_IMAGE };

G_DEFINE_TYPE (PgTestCamSrc, pg_test_cam_src, GST_TYPE_BIN);

static GstStaticPadTemplate pg_src_template =
GST_STATIC_PAD_TEMPLATE ("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

/* Whether the band can be drawn in frames of this format: 8 bits in every component,
 * each component's samples at a fixed byte step (planar, semi-planar or packed). */
static gboolean
pg_band_drawable (const GstVideoInfo * info)
{
  const GstVideoFormatInfo *f = info->finfo;
  guint c;
  if (!f || GST_VIDEO_FORMAT_INFO_IS_COMPLEX (f) || GST_VIDEO_FORMAT_INFO_IS_TILED (f)
      || GST_VIDEO_FORMAT_INFO_HAS_PALETTE (f))
    return FALSE;
  for (c = 0; c < GST_VIDEO_FORMAT_INFO_N_COMPONENTS (f); ++c)
    if (GST_VIDEO_FORMAT_INFO_DEPTH (f, c) != 8 || GST_VIDEO_FORMAT_INFO_SHIFT (f, c) != 0
        || GST_VIDEO_FORMAT_INFO_PSTRIDE (f, c) < 1)
      return FALSE;
  return TRUE;
}

/* Draws the band of number n into the frame: white and black cells in every component
 * (video range in YUV, neutral chroma, opaque alpha). */
static void
pg_draw_band (GstVideoFrame * frame, gint n)
{
  const GstVideoFormatInfo *f = frame->info.finfo;
  const gint w = GST_VIDEO_FRAME_WIDTH (frame), h = GST_VIDEO_FRAME_HEIGHT (frame);
  const gboolean yuv = GST_VIDEO_FORMAT_INFO_IS_YUV (f);
  guint c;
  gint i;

  for (c = 0; c < GST_VIDEO_FRAME_N_COMPONENTS (frame); ++c) {
    guint8 *data = GST_VIDEO_FRAME_COMP_DATA (frame, c);
    const gint stride = GST_VIDEO_FRAME_COMP_STRIDE (frame, c);
    const gint step = GST_VIDEO_FRAME_COMP_PSTRIDE (frame, c);
    const gboolean alpha = GST_VIDEO_FORMAT_INFO_HAS_ALPHA (f) && c == GST_VIDEO_COMP_A;
    const gboolean chroma = yuv && (c == GST_VIDEO_COMP_U || c == GST_VIDEO_COMP_V);
    const gint top = GST_VIDEO_FORMAT_INFO_SCALE_HEIGHT (f, c, pg_frame_code_top (h));
    const gint bottom = GST_VIDEO_FORMAT_INFO_SCALE_HEIGHT (f, c, pg_frame_code_bottom (h));
    for (i = 0; i < PG_FRAME_CODE_CELLS; ++i) {
      const gboolean white = pg_frame_code_cell_white (n, i);
      const gint left = GST_VIDEO_FORMAT_INFO_SCALE_WIDTH (f, c, pg_frame_code_cell_left (i, w));
      const gint right = GST_VIDEO_FORMAT_INFO_SCALE_WIDTH (f, c,
          pg_frame_code_cell_left (i + 1, w));
      guint8 value;
      gint x, y;
      if (alpha)
        value = 255;
      else if (chroma)
        value = 128;
      else if (yuv)
        value = white ? 235 : 16;
      else
        value = white ? 255 : 0;
      for (y = top; y < bottom; ++y) {
        guint8 *p = data + (gsize) y * stride + (gsize) left * step;
        for (x = left; x < right; ++x, p += step)
          *p = value;
      }
    }
  }
}

/* Frames as they leave the pattern: numbered, the band drawn when asked, the error of
 * an unplugged camera after error_after frames, and none at all once the camera
 * stalls. */
static GstPadProbeReturn
pg_on_pattern (GstPad * pad, GstPadProbeInfo * info, gpointer user_data)
{
  PgTestCamSrc *self = PG_TEST_CAM_SRC (user_data);
  GstBuffer *buffer;
  gint n;
  (void) pad;

  if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);
    GstCaps *caps = NULL;
    if (GST_EVENT_TYPE (event) == GST_EVENT_CAPS) {
      gst_event_parse_caps (event, &caps);
      self->raw_known = gst_video_info_from_caps (&self->raw, caps)
          && pg_band_drawable (&self->raw);
    }
    return GST_PAD_PROBE_OK;
  }

  n = g_atomic_int_add (&self->frames, 1);
  self->current = n;
  if (self->error_after > 0 && n + 1 >= self->error_after) {
    /* The camera is gone: an error, and the stream stops as a real source's does. */
    GST_ELEMENT_ERROR (self, RESOURCE, READ, ("test camera unplugged"),
        ("after %d frames", self->error_after));
    gst_buffer_unref (GST_PAD_PROBE_INFO_BUFFER (info));
    GST_PAD_PROBE_INFO_FLOW_RETURN (info) = GST_FLOW_ERROR;
    return GST_PAD_PROBE_HANDLED;
  }
  /* A stalled camera: the frame goes nowhere, and no message says so. */
  if ((self->stall_after > 0 && n >= self->stall_after)
      || (self->stall_while && g_file_test (self->stall_while, G_FILE_TEST_EXISTS)))
    return GST_PAD_PROBE_DROP;
  if (!self->numbered)
    return GST_PAD_PROBE_OK;
  if (!self->raw_known) {
    if (!self->warned)
      GST_ELEMENT_WARNING (self, STREAM, FORMAT, ("test camera draws no frame number"),
          ("the pattern's format takes no band"));
    self->warned = TRUE;
    return GST_PAD_PROBE_OK;
  }
  buffer = gst_buffer_make_writable (GST_PAD_PROBE_INFO_BUFFER (info));
  GST_PAD_PROBE_INFO_DATA (info) = buffer;
  {
    GstVideoFrame frame;
    if (gst_video_frame_map (&frame, &self->raw, buffer, GST_MAP_WRITE)) {
      pg_draw_band (&frame, n);
      gst_video_frame_unmap (&frame);
    }
  }
  return GST_PAD_PROBE_OK;
}

/* Frames as they leave the element: the time of each in the stamps file. The frame is
 * the one the pattern probe numbered last, as the whole way runs in one thread. */
static GstPadProbeReturn
pg_on_leaving (GstPad * pad, GstPadProbeInfo * info, gpointer user_data)
{
  PgTestCamSrc *self = PG_TEST_CAM_SRC (user_data);
  (void) pad;
  (void) info;
  if (self->stamps_file) {
    fprintf (self->stamps_file, "%d %.6f\n", self->current, g_get_real_time () / 1e6);
    fflush (self->stamps_file);
  }
  return GST_PAD_PROBE_OK;
}

/* Paints the image into each BGR frame that leaves the shape filter. */
static GstPadProbeReturn
pg_paint_image (GstPad * pad, GstPadProbeInfo * info, gpointer user_data)
{
  PgTestCamSrc *self = PG_TEST_CAM_SRC (user_data);
  GstCaps *caps;
  GstBuffer *buffer;
  GstMapInfo map;
  gint width = 0, height = 0, rows, bytes, y;
  gsize stride;

  if (!self->image)
    return GST_PAD_PROBE_OK;
  caps = gst_pad_get_current_caps (pad);
  if (caps) {
    const GstStructure *s = gst_caps_get_structure (caps, 0);
    gst_structure_get_int (s, "width", &width);
    gst_structure_get_int (s, "height", &height);
    gst_caps_unref (caps);
  }
  if (width <= 0 || height <= 0)
    return GST_PAD_PROBE_OK;
  buffer = gst_buffer_make_writable (GST_PAD_PROBE_INFO_BUFFER (info));
  GST_PAD_PROBE_INFO_DATA (info) = buffer;
  /* Rows of 24-bit video are 3 x width bytes rounded up to 4. */
  stride = GST_ROUND_UP_4 ((gsize) width * 3);
  if (!gst_buffer_map (buffer, &map, GST_MAP_WRITE))
    return GST_PAD_PROBE_OK;
  GST_OBJECT_LOCK (self);
  rows = MIN (height, self->image_height);
  bytes = 3 * MIN (width, self->image_width);
  for (y = 0; y < rows && (gsize) y * stride + bytes <= map.size; ++y)
    memcpy (map.data + (gsize) y * stride, self->image + (gsize) y * 3 * self->image_width, bytes);
  GST_OBJECT_UNLOCK (self);
  gst_buffer_unmap (buffer, &map);
  return GST_PAD_PROBE_OK;
}

/* Reads a binary PPM (P6, maxval 255) into BGR rows; FALSE when it is not one. */
static gboolean
pg_read_ppm (const gchar * file, guint8 ** bgr, gint * width, gint * height)
{
  gchar *text = NULL;
  gsize size = 0, at = 0, pixels, p;
  gint fields[3] = { 0, 0, 0 }, i;
  guint8 *out;

  if (!file || !g_file_get_contents (file, &text, &size, NULL))
    return FALSE;
  if (size < 2 || text[0] != 'P' || text[1] != '6') {
    g_free (text);
    return FALSE;
  }
  at = 2;
  for (i = 0; i < 3; ++i) {
    while (at < size && g_ascii_isspace (text[at]))
      ++at;
    while (at < size && g_ascii_isdigit (text[at]) && fields[i] < 100000)
      fields[i] = fields[i] * 10 + (text[at++] - '0');
  }
  ++at;                         /* the one white-space character before the pixels */
  pixels = (gsize) fields[0] * fields[1];
  if (fields[0] <= 0 || fields[1] <= 0 || fields[2] != 255 || at > size || size - at < 3 * pixels) {
    g_free (text);
    return FALSE;
  }
  out = g_malloc (3 * pixels);
  for (p = 0; p < pixels; ++p) {
    const guint8 *rgb = (const guint8 *) text + at + 3 * p;
    out[3 * p] = rgb[2];
    out[3 * p + 1] = rgb[1];
    out[3 * p + 2] = rgb[0];
  }
  g_free (text);
  *bgr = out;
  *width = fields[0];
  *height = fields[1];
  return TRUE;
}

/* Links the elements there are in their order: the pattern, for an image the shape
 * filter and the converter, the encoder, the announced caps. */
static void
pg_test_cam_src_relink (PgTestCamSrc * self)
{
  GstElement *chain[5];
  guint n = 0, i, j;

  if (!self->source || !self->filter)
    return;
  chain[n++] = self->source;
  if (self->shape && self->convert) {
    chain[n++] = self->shape;
    chain[n++] = self->convert;
  }
  if (self->encoder)
    chain[n++] = self->encoder;
  chain[n++] = self->filter;
  {
    GstElement *all[5] = { self->source, self->shape, self->convert, self->encoder, self->filter };
    for (i = 0; i < 5; ++i)
      for (j = 0; j < 5; ++j)
        if (all[i] && all[j] && i != j)
          gst_element_unlink (all[i], all[j]);
  }
  for (i = 0; i + 1 < n; ++i)
    gst_element_link (chain[i], chain[i + 1]);
}

/* An image makes the shape filter and the converter, once. */
static void
pg_test_cam_src_set_image (PgTestCamSrc * self, const gchar * file)
{
  guint8 *bgr = NULL;
  gint width = 0, height = 0;
  GstPad *pad;

  if (!file || !self->source || !self->filter)
    return;
  if (!pg_read_ppm (file, &bgr, &width, &height)) {
    GST_ELEMENT_WARNING (self, RESOURCE, READ, ("no PPM picture in %s", file), (NULL));
    return;
  }
  GST_OBJECT_LOCK (self);
  g_free (self->image);
  self->image = bgr;
  self->image_width = width;
  self->image_height = height;
  GST_OBJECT_UNLOCK (self);
  if (self->shape)
    return;
  self->shape = gst_element_factory_make ("capsfilter", "shape");
  self->convert = gst_element_factory_make ("videoconvert", "convert");
  if (!self->shape || !self->convert) {
    if (self->shape)
      gst_object_unref (gst_object_ref_sink (self->shape));
    if (self->convert)
      gst_object_unref (gst_object_ref_sink (self->convert));
    self->shape = self->convert = NULL;
    return;
  }
  {
    GstCaps *bgr_caps = gst_caps_new_simple ("video/x-raw", "format", G_TYPE_STRING, "BGR", NULL);
    g_object_set (self->shape, "caps", bgr_caps, NULL);
    gst_caps_unref (bgr_caps);
  }
  gst_bin_add_many (GST_BIN (self), self->shape, self->convert, NULL);
  pad = gst_element_get_static_pad (self->shape, "src");
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, pg_paint_image, self, NULL);
  gst_object_unref (pad);
  pg_test_cam_src_relink (self);
}

static void
pg_test_cam_src_finalize (GObject * object)
{
  PgTestCamSrc *self = PG_TEST_CAM_SRC (object);
  if (self->stamps_file)
    fclose (self->stamps_file);
  g_free (self->stamps);
  g_free (self->stall_while);
  g_free (self->image);
  g_atomic_int_add (&pg_sources_alive, -1);
  G_OBJECT_CLASS (pg_test_cam_src_parent_class)->finalize (object);
}

static void
pg_test_cam_src_init (PgTestCamSrc * self)
{
  GstPad *pad;

  g_atomic_int_inc (&pg_sources_alive);

  self->source = gst_element_factory_make ("videotestsrc", "pattern");
  self->filter = gst_element_factory_make ("capsfilter", "announced");
  self->ghost = gst_ghost_pad_new_no_target_from_template ("src",
      gst_static_pad_template_get (&pg_src_template));
  gst_element_add_pad (GST_ELEMENT (self), self->ghost);
  if (!self->source || !self->filter)
    return;
  g_object_set (self->source, "is-live", TRUE, NULL);
  gst_bin_add_many (GST_BIN (self), self->source, self->filter, NULL);
  gst_element_link (self->source, self->filter);
  pad = gst_element_get_static_pad (self->filter, "src");
  gst_ghost_pad_set_target (GST_GHOST_PAD (self->ghost), pad);
  gst_object_unref (pad);
  pad = gst_element_get_static_pad (self->source, "src");
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
      pg_on_pattern, self, NULL);
  gst_object_unref (pad);
  pad = gst_element_get_static_pad (self->filter, "src");
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, pg_on_leaving, self, NULL);
  gst_object_unref (pad);
}

/* JPEG caps put an encoder between the pattern and the capsfilter. */
static void
pg_test_cam_src_set_caps (PgTestCamSrc * self, const GstCaps * caps)
{
  gboolean jpeg = caps && gst_caps_get_size (caps) > 0 &&
      gst_structure_has_name (gst_caps_get_structure (caps, 0), "image/jpeg");
  if (!self->source || !self->filter)
    return;
  g_object_set (self->filter, "caps", caps, NULL);
  if (jpeg && !self->encoder) {
    self->encoder = gst_element_factory_make ("jpegenc", "encoder");
    if (!self->encoder)
      return;
    gst_bin_add (GST_BIN (self), self->encoder);
    pg_test_cam_src_relink (self);
  }
}

static void
pg_test_cam_src_set_property (GObject * object, guint id, const GValue * value,
    GParamSpec * pspec)
{
  PgTestCamSrc *self = PG_TEST_CAM_SRC (object);
  switch (id) {
    case PROP_PATTERN:
      if (self->source && g_value_get_string (value))
        gst_util_set_object_arg (G_OBJECT (self->source), "pattern",
            g_value_get_string (value));
      break;
    case PROP_CAPS:
      pg_test_cam_src_set_caps (self, gst_value_get_caps (value));
      break;
    case PROP_FAIL_START:
      self->fail_start = g_value_get_boolean (value);
      break;
    case PROP_ERROR_AFTER:
      self->error_after = g_value_get_int (value);
      break;
    case PROP_STALL_AFTER:
      self->stall_after = g_value_get_int (value);
      break;
    case PROP_STALL_WHILE:
      g_free (self->stall_while);
      self->stall_while = g_value_dup_string (value);
      break;
    case PROP_NUMBERED:
      self->numbered = g_value_get_boolean (value);
      break;
    case PROP_STAMPS:
      g_free (self->stamps);
      self->stamps = g_value_dup_string (value);
      break;
    case PROP_IMAGE:
      pg_test_cam_src_set_image (self, g_value_get_string (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, id, pspec);
  }
}

static void
pg_test_cam_src_get_property (GObject * object, guint id, GValue * value,
    GParamSpec * pspec)
{
  PgTestCamSrc *self = PG_TEST_CAM_SRC (object);
  switch (id) {
    case PROP_FAIL_START:
      g_value_set_boolean (value, self->fail_start);
      break;
    case PROP_ERROR_AFTER:
      g_value_set_int (value, self->error_after);
      break;
    case PROP_STALL_AFTER:
      g_value_set_int (value, self->stall_after);
      break;
    case PROP_STALL_WHILE:
      g_value_set_string (value, self->stall_while);
      break;
    case PROP_NUMBERED:
      g_value_set_boolean (value, self->numbered);
      break;
    case PROP_STAMPS:
      g_value_set_string (value, self->stamps);
      break;
    case PROP_CAPS:
      if (self->filter) {
        GstCaps *caps = NULL;
        g_object_get (self->filter, "caps", &caps, NULL);
        g_value_take_boxed (value, caps);
      }
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, id, pspec);
  }
}

static GstStateChangeReturn
pg_test_cam_src_change_state (GstElement * element, GstStateChange transition)
{
  PgTestCamSrc *self = PG_TEST_CAM_SRC (element);
  GstStateChangeReturn ret;
  if (transition == GST_STATE_CHANGE_NULL_TO_READY && self->fail_start) {
    GST_ELEMENT_ERROR (self, RESOURCE, BUSY, ("test camera busy"),
        ("the camera refuses to start"));
    return GST_STATE_CHANGE_FAILURE;
  }
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
    g_atomic_int_set (&self->frames, 0);
    self->warned = FALSE;
    if (self->stamps && !self->stamps_file) {
      self->stamps_file = fopen (self->stamps, "a");
      if (!self->stamps_file) {
        GST_ELEMENT_ERROR (self, RESOURCE, OPEN_WRITE, ("test camera has no stamps file"),
            ("cannot open %s", self->stamps));
        return GST_STATE_CHANGE_FAILURE;
      }
      fprintf (self->stamps_file, "start %.6f\n", g_get_real_time () / 1e6);
      fflush (self->stamps_file);
    }
  }
  ret = GST_ELEMENT_CLASS (pg_test_cam_src_parent_class)->change_state (element,
      transition);
  /* Closed once streaming has stopped: the streaming thread writes no more. */
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY && self->stamps_file) {
    fclose (self->stamps_file);
    self->stamps_file = NULL;
  }
  return ret;
}

static void
pg_test_cam_src_class_init (PgTestCamSrcClass * klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);

  object_class->set_property = pg_test_cam_src_set_property;
  object_class->get_property = pg_test_cam_src_get_property;
  object_class->finalize = pg_test_cam_src_finalize;
  g_object_class_install_property (object_class, PROP_PATTERN,
      g_param_spec_string ("pattern", "Pattern", "videotestsrc pattern nick",
          "smpte", G_PARAM_WRITABLE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property (object_class, PROP_CAPS,
      g_param_spec_boxed ("caps", "Caps", "Caps the camera delivers",
          GST_TYPE_CAPS, G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property (object_class, PROP_FAIL_START,
      g_param_spec_boolean ("fail-start", "Fail start", "Refuse to start",
          FALSE, G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property (object_class, PROP_ERROR_AFTER,
      g_param_spec_int ("error-after", "Error after",
          "Frames before a stream error (0: never)", 0, G_MAXINT, 0,
          G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property (object_class, PROP_STALL_AFTER,
      g_param_spec_int ("stall-after", "Stall after",
          "Frames before the frames stop without a word (0: never)", 0, G_MAXINT, 0,
          G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property (object_class, PROP_STALL_WHILE,
      g_param_spec_string ("stall-while", "Stall while",
          "File while whose existence no frame leaves the element", NULL,
          G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property (object_class, PROP_NUMBERED,
      g_param_spec_boolean ("numbered", "Numbered",
          "Draw each frame's number into it as a band of cells", FALSE,
          G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property (object_class, PROP_STAMPS,
      g_param_spec_string ("stamps", "Stamps",
          "File to which each frame leaving the element appends its number and time",
          NULL, G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property (object_class, PROP_IMAGE,
      g_param_spec_string ("image", "Image", "PPM file of the picture",
          NULL, G_PARAM_WRITABLE | G_PARAM_STATIC_STRINGS));

  element_class->change_state = pg_test_cam_src_change_state;
  gst_element_class_add_static_pad_template (element_class, &pg_src_template);
  gst_element_class_set_static_metadata (element_class, "Test camera source",
      "Source/Video", "A test pattern standing in for a camera", "Pitch Gauge");
}

/* ---- the device ----------------------------------------------------------------- */

#define PG_TYPE_TEST_CAM_DEVICE (pg_test_cam_device_get_type ())
G_DECLARE_FINAL_TYPE (PgTestCamDevice, pg_test_cam_device, PG, TEST_CAM_DEVICE,
    GstDevice)

struct _PgTestCamDevice {
  GstDevice parent;
  gchar *line;          /* identity: the description line */
  gchar *pattern;
  GstCaps *delivered;   /* what the element delivers: the announced caps minus refused */
  gboolean fail_start;
  gint error_after;
  gint stall_after;
  gchar *stall_while;
  gboolean numbered;
  gchar *stamps;
  gchar *image;         /* PPM file of the picture, or NULL */
};

G_DEFINE_TYPE (PgTestCamDevice, pg_test_cam_device, GST_TYPE_DEVICE);

static GstElement *
pg_test_cam_device_create_element (GstDevice * device, const gchar * name)
{
  PgTestCamDevice *self = PG_TEST_CAM_DEVICE (device);
  GstElement *element = g_object_new (PG_TYPE_TEST_CAM_SRC, "name", name,
      "pattern", self->pattern, "caps", self->delivered,
      "fail-start", self->fail_start, "error-after", self->error_after,
      "stall-after", self->stall_after, "stall-while", self->stall_while,
      "numbered", self->numbered, "stamps", self->stamps, NULL);
  if (self->image)
    g_object_set (element, "image", self->image, NULL);
  return element;
}

static void
pg_test_cam_device_finalize (GObject * object)
{
  PgTestCamDevice *self = PG_TEST_CAM_DEVICE (object);
  g_free (self->line);
  g_free (self->pattern);
  g_free (self->stamps);
  g_free (self->stall_while);
  g_free (self->image);
  if (self->delivered)
    gst_caps_unref (self->delivered);
  g_atomic_int_add (&pg_devices_alive, -1);
  G_OBJECT_CLASS (pg_test_cam_device_parent_class)->finalize (object);
}

static void
pg_test_cam_device_init (PgTestCamDevice * self)
{
  (void) self;
  g_atomic_int_inc (&pg_devices_alive);
}

static void
pg_test_cam_device_class_init (PgTestCamDeviceClass * klass)
{
  G_OBJECT_CLASS (klass)->finalize = pg_test_cam_device_finalize;
  GST_DEVICE_CLASS (klass)->create_element = pg_test_cam_device_create_element;
}

/* The announced caps without the structures of the refused width. */
static GstCaps *
pg_delivered_caps (const PgCam * cam)
{
  GstCaps *out = gst_caps_new_empty ();
  guint i;
  for (i = 0; i < gst_caps_get_size (cam->caps); ++i) {
    const GstStructure *s = gst_caps_get_structure (cam->caps, i);
    gint width = 0;
    if (cam->refuse_width > 0 && gst_structure_get_int (s, "width", &width)
        && width == cam->refuse_width)
      continue;
    gst_caps_append_structure (out, gst_structure_copy (s));
  }
  return out;
}

static GstDevice *
pg_device_new (const PgCam * cam)
{
  GstStructure *props = gst_structure_new_empty ("pgtestcam-properties");
  PgTestCamDevice *device;

  if (cam->path[0] != '\0') {
    if (cam->pipewire) {
      gchar *object_path = g_strconcat ("v4l2:", cam->path, NULL);
      gst_structure_set (props, "object.path", G_TYPE_STRING, object_path,
          "api.v4l2.path", G_TYPE_STRING, cam->path,
          "device.api", G_TYPE_STRING, "v4l2", NULL);
      g_free (object_path);
    } else {
      gst_structure_set (props, "device.path", G_TYPE_STRING, cam->path,
          "device.api", G_TYPE_STRING, "v4l2", NULL);
    }
  }
  device = g_object_new (PG_TYPE_TEST_CAM_DEVICE, "display-name", cam->name,
      "caps", cam->caps, "device-class", "Video/Source", "properties", props,
      NULL);
  gst_structure_free (props);
  device->line = g_strdup (cam->line);
  device->pattern = g_strdup (cam->pattern);
  device->delivered = pg_delivered_caps (cam);
  device->fail_start = cam->fail_start;
  device->error_after = cam->error_after;
  device->stall_after = cam->stall_after;
  device->stall_while = g_strdup (cam->stall_while);
  device->numbered = cam->numbered;
  device->stamps = g_strdup (cam->stamps);
  device->image = g_strdup (cam->image);
  return GST_DEVICE (device);
}

/* ---- the provider --------------------------------------------------------------- */

#define PG_TYPE_TEST_CAM_PROVIDER (pg_test_cam_provider_get_type ())
G_DECLARE_FINAL_TYPE (PgTestCamProvider, pg_test_cam_provider, PG,
    TEST_CAM_PROVIDER, GstDeviceProvider)

struct _PgTestCamProvider {
  GstDeviceProvider parent;
  GThread *watcher;     /* re-reads the file while started */
  GMutex lock;
  GCond wake;
  gboolean stopping;
  GMutex scan_lock;     /* one rescan at a time; guards the two fields below */
  gboolean started;     /* between start and stop */
  GPtrArray *announced; /* PgTestCamDevice pointers (one reference each) now listed */
};

enum { PROVIDER_PROP_0, PROVIDER_PROP_DEVICES_ALIVE, PROVIDER_PROP_SOURCES_ALIVE };
enum { SIGNAL_RESCAN, LAST_SIGNAL };
static guint pg_provider_signals[LAST_SIGNAL];

G_DEFINE_TYPE (PgTestCamProvider, pg_test_cam_provider, GST_TYPE_DEVICE_PROVIDER);

static GList *
pg_test_cam_provider_probe (GstDeviceProvider * provider)
{
  GPtrArray *cams = pg_cams_read ();
  GList *devices = NULL;
  guint i;
  (void) provider;
  for (i = 0; i < cams->len; ++i)
    devices = g_list_append (devices,
        gst_object_ref_sink (pg_device_new (g_ptr_array_index (cams, i))));
  g_ptr_array_unref (cams);
  return devices;
}

/* Brings the announced devices in line with the file: removes those whose line went,
 * adds those whose line is new, in file order. Called with scan_lock held. */
static void
pg_test_cam_provider_rescan (PgTestCamProvider * self)
{
  GPtrArray *cams = pg_cams_read ();
  guint i, j;

  for (i = 0; i < self->announced->len;) {
    PgTestCamDevice *d = g_ptr_array_index (self->announced, i);
    gboolean keep = FALSE;
    for (j = 0; j < cams->len && !keep; ++j)
      keep = strcmp (((PgCam *) g_ptr_array_index (cams, j))->line, d->line) == 0;
    if (keep) {
      ++i;
      continue;
    }
    gst_device_provider_device_remove (GST_DEVICE_PROVIDER (self), GST_DEVICE (d));
    g_ptr_array_remove_index (self->announced, i);
  }
  for (j = 0; j < cams->len; ++j) {
    const PgCam *cam = g_ptr_array_index (cams, j);
    gboolean known = FALSE;
    for (i = 0; i < self->announced->len && !known; ++i)
      known = strcmp (((PgTestCamDevice *) g_ptr_array_index (self->announced,
                  i))->line, cam->line) == 0;
    if (!known) {
      GstDevice *device = pg_device_new (cam);
      g_ptr_array_add (self->announced, gst_object_ref (device));
      gst_device_provider_device_add (GST_DEVICE_PROVIDER (self), device);
    }
  }
  g_ptr_array_unref (cams);
}

static gpointer
pg_test_cam_provider_watch (gpointer data)
{
  PgTestCamProvider *self = data;
  g_mutex_lock (&self->lock);
  while (!self->stopping) {
    gint64 until = g_get_monotonic_time () + 100 * G_TIME_SPAN_MILLISECOND;
    while (!self->stopping && g_cond_wait_until (&self->wake, &self->lock, until)) {
    }
    if (self->stopping)
      break;
    g_mutex_unlock (&self->lock);
    g_mutex_lock (&self->scan_lock);
    pg_test_cam_provider_rescan (self);
    g_mutex_unlock (&self->scan_lock);
    g_mutex_lock (&self->lock);
  }
  g_mutex_unlock (&self->lock);
  return NULL;
}

static gboolean
pg_test_cam_provider_start (GstDeviceProvider * provider)
{
  PgTestCamProvider *self = PG_TEST_CAM_PROVIDER (provider);
  g_mutex_lock (&self->scan_lock);
  pg_test_cam_provider_rescan (self);
  self->started = TRUE;
  g_mutex_unlock (&self->scan_lock);
  self->stopping = FALSE;
  self->watcher = g_thread_new ("pgtestcam-watch", pg_test_cam_provider_watch, self);
  return TRUE;
}

static void
pg_test_cam_provider_stop (GstDeviceProvider * provider)
{
  PgTestCamProvider *self = PG_TEST_CAM_PROVIDER (provider);
  g_mutex_lock (&self->lock);
  self->stopping = TRUE;
  g_cond_signal (&self->wake);
  g_mutex_unlock (&self->lock);
  if (self->watcher)
    g_thread_join (self->watcher);
  self->watcher = NULL;
  g_mutex_lock (&self->scan_lock);
  self->started = FALSE;
  while (self->announced->len > 0) {
    GstDevice *d = g_ptr_array_index (self->announced, self->announced->len - 1);
    gst_device_provider_device_remove (provider, d);
    g_ptr_array_remove_index (self->announced, self->announced->len - 1);
  }
  g_mutex_unlock (&self->scan_lock);
}

/* The "rescan" action: the file read now, when started. */
static void
pg_test_cam_provider_rescan_now (PgTestCamProvider * self)
{
  g_mutex_lock (&self->scan_lock);
  if (self->started)
    pg_test_cam_provider_rescan (self);
  g_mutex_unlock (&self->scan_lock);
}

static void
pg_test_cam_provider_get_property (GObject * object, guint id, GValue * value,
    GParamSpec * pspec)
{
  switch (id) {
    case PROVIDER_PROP_DEVICES_ALIVE:
      g_value_set_int (value, g_atomic_int_get (&pg_devices_alive));
      break;
    case PROVIDER_PROP_SOURCES_ALIVE:
      g_value_set_int (value, g_atomic_int_get (&pg_sources_alive));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, id, pspec);
  }
}

static void
pg_test_cam_provider_finalize (GObject * object)
{
  PgTestCamProvider *self = PG_TEST_CAM_PROVIDER (object);
  g_ptr_array_unref (self->announced);
  g_mutex_clear (&self->lock);
  g_mutex_clear (&self->scan_lock);
  g_cond_clear (&self->wake);
  G_OBJECT_CLASS (pg_test_cam_provider_parent_class)->finalize (object);
}

static void
pg_test_cam_provider_init (PgTestCamProvider * self)
{
  g_mutex_init (&self->lock);
  g_mutex_init (&self->scan_lock);
  g_cond_init (&self->wake);
  self->announced = g_ptr_array_new_with_free_func (gst_object_unref);
}

static void
pg_test_cam_provider_class_init (PgTestCamProviderClass * klass)
{
  GstDeviceProviderClass *provider_class = GST_DEVICE_PROVIDER_CLASS (klass);
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  object_class->finalize = pg_test_cam_provider_finalize;
  object_class->get_property = pg_test_cam_provider_get_property;
  g_object_class_install_property (object_class, PROVIDER_PROP_DEVICES_ALIVE,
      g_param_spec_int ("devices-alive", "Devices alive",
          "Test camera device objects that exist now", 0, G_MAXINT, 0,
          G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property (object_class, PROVIDER_PROP_SOURCES_ALIVE,
      g_param_spec_int ("sources-alive", "Sources alive",
          "Test camera elements that exist now", 0, G_MAXINT, 0,
          G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  pg_provider_signals[SIGNAL_RESCAN] = g_signal_new_class_handler ("rescan",
      G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION,
      G_CALLBACK (pg_test_cam_provider_rescan_now), NULL, NULL, NULL,
      G_TYPE_NONE, 0);
  provider_class->probe = pg_test_cam_provider_probe;
  provider_class->start = pg_test_cam_provider_start;
  provider_class->stop = pg_test_cam_provider_stop;
  gst_device_provider_class_set_static_metadata (provider_class,
      "Pitch Gauge test cameras", "Source/Video",
      "Cameras described by the file PG_TEST_CAMERAS names", "Pitch Gauge");
}

/* ---- the plugin ----------------------------------------------------------------- */

static gboolean
plugin_init (GstPlugin * plugin)
{
  return gst_element_register (plugin, "pgtestcamsrc", GST_RANK_NONE,
      PG_TYPE_TEST_CAM_SRC)
      && gst_device_provider_register (plugin, "pgtestcamprovider",
      GST_RANK_PRIMARY, PG_TYPE_TEST_CAM_PROVIDER);
}

GST_PLUGIN_DEFINE (GST_VERSION_MAJOR, GST_VERSION_MINOR, pgtestcam,
    "Test cameras of the Pitch Gauge tests", plugin_init, VERSION, "LGPL",
    "pitchgauge", "none")
