/*
 * Decodes PNG, TIFF and ICNS data into cairo image surfaces held by Image, draws on such surfaces
 * through BitmapContext, and encodes the result as PNG. loadImage() picks a decoder from the
 * leading bytes; the decoders check the claimed size before allocating and hand a finished surface
 * to Image::adopt(), which takes ownership. Pixels are 32-bit words, 0xAARRGGBB with colour
 * premultiplied by alpha, and the row conversions depend on that layout. Code that writes pixels
 * directly flushes the surface first and marks it dirty afterwards. A mutex guards the cache
 * behind loadCachedImage(), while the font faces, font options and ICNS library are set up once
 * and kept.
 */
#include "graphics/image.h"

// libicns's header has no C++ guards.
extern "C" {
#include <icns.h>
}
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cmath>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

#include "sys/system.h"

namespace gfx {
namespace {

// Larger pictures than this are refused rather than allocated (a corrupt header can claim any
// size). 16384 x 16384 covers every picture the driver ships many times over.
constexpr int64_t kMaxPixels = int64_t(16384) * 16384;
constexpr int32_t kMaxSide = 32767;  // cairo's own limit

// The side limits are tested before the product, so w * h is at most 32767 * 32767 and cannot
// overflow. Both limits matter: 32767 x 8192 is 268427264 pixels and passes, while 32767 x 8193 is
// 268460031 and exceeds the 268435456 allowed.
bool sizeOK(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// The caller owns the returned surface. Null covers both a refused size and a cairo failure, so
// callers need only one test.
cairo_surface_t* newSurface(int32_t w, int32_t h, cairo_format_t f) {
  if (!sizeOK(w, h)) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(f, w, h);
  // cairo reports failure through an error surface instead of a null pointer; that object is
  // released too.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Packs straight-alpha channels into cairo's pixel. Adding 127 before dividing rounds to nearest:
// c = 129 with a = 128 gives (16512 + 127) / 255 = 65, where plain division would give 64. No
// channel can come out larger than a, which packRow() relies on when it divides the alpha out
// again.
uint32_t premultiply(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  auto pm = [a](uint8_t c) { return uint32_t((c * a + 127) / 255); };
  return (uint32_t(a) << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
}

// --- PNG (through cairo, which uses libpng and turns errors into an error surface) ---

struct ByteReader {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<ByteReader*>(closure);
  // pos never passes the end, so this subtraction cannot wrap, whereas pos + length might. A
  // request is served whole or refused; truncated data therefore becomes a read error and not a
  // half-filled buffer.
  if (r->bytes.size() - r->pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes.data() + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Reads the claimed dimensions without decoding, so an oversized picture is turned away before
// cairo allocates for it. The signature itself is not compared here; isPNG() does that.
bool pngHeaderSizeOK(std::span<const uint8_t> b) {
  // Signature (8), IHDR length and type (8), width and height (big-endian).
  if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
  auto be32 = [&](size_t o) {
    return (uint32_t(b[o]) << 24) | (uint32_t(b[o + 1]) << 16) | (uint32_t(b[o + 2]) << 8) |
           uint32_t(b[o + 3]);
  };
  // The unsigned values widen to int64_t, so a width of 0xFFFFFFFF stays a large positive number
  // and fails the side limit instead of turning negative.
  return sizeOK(be32(16), be32(20));
}

cf::Ref<Image> loadPNG(std::span<const uint8_t> bytes) {
  if (!pngHeaderSizeOK(bytes)) return nullptr;
  ByteReader reader{bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readChunk, &reader);
  // No status check is needed here: adopt() destroys an error surface and returns null, and it
  // does the same for a pixel format other than ARGB32 or RGB24.
  return Image::adopt(s);
}

// --- TIFF (the first directory, through libtiff's RGBA reader) ---

struct TiffMemory {
  std::span<const uint8_t> bytes;
  toff_t pos = 0;
};

// Gives libtiff as many bytes as remain, which may be fewer than n. A position at or past the end,
// which tiffSeek() permits, reads as 0 bytes.
tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  if (n < 0 || m->pos >= m->bytes.size()) return 0;
  size_t k = std::min<size_t>(size_t(n), m->bytes.size() - m->pos);
  std::memcpy(buf, m->bytes.data() + m->pos, k);
  m->pos += k;
  return tmsize_t(k);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes.size() : 0;
  // off is unsigned, so a sum that wraps round comes out below base and is refused with the
  // position unchanged. Seeking beyond the data is accepted; tiffRead() then reports the end.
  uint64_t to = base + off;
  if (to < base) return toff_t(-1);
  m->pos = to;
  return m->pos;
}
// Nothing to release: the TiffMemory is a local of loadTIFF() and the bytes belong to its caller.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
// Returning 0 says that no mapping is available, so libtiff fetches everything through tiffRead().
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}
// A nonzero result tells libtiff that the message was handled, which keeps its global handlers
// from printing it.
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The layout of every picture the driver ships (8-bit RGB or RGBA in strips, top row first),
// read strip by strip into the image: libtiff's general RGBA reader takes several times as long
// for the same pixels. Null when the file has another layout or a strip does not read whole; the
// general reader then takes over.
// One row of strip samples as cairo's premultiplied 0xAARRGGBB. The rows never overlap the
// strip buffer; saying so lets the compiler vectorise the loops.
[[gnu::noinline]] void rgbRow(uint32_t* __restrict row, const uint8_t* __restrict src, size_t w) {
  // There is no alpha sample, so the top byte is fixed at 0xFF. Source bytes 10 20 30 (hex) become
  // 0xFF102030.
  for (size_t x = 0; x < w; ++x)
    row[x] = 0xFF000000u | (uint32_t(src[3 * x]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x + 2];
}

// R G B A in memory is 0xAABBGGRR read little-endian: swapping red and blue gives 0xAARRGGBB.
[[gnu::noinline]] void associatedRow(uint32_t* __restrict row, const uint8_t* __restrict src, size_t w) {
  for (size_t x = 0; x < w; ++x) {
    uint32_t p;
    // Copied instead of cast, because a byte buffer promises no uint32_t alignment.
    std::memcpy(&p, src + 4 * x, 4);
    if constexpr (std::endian::native == std::endian::big) p = __builtin_bswap32(p);
    // Alpha and green are already in place; only red and blue trade positions. Bytes 11 22 33 44
    // (hex) load as 0x44332211: the mask keeps 0x44002200, blue 0x33 drops to the bottom, red 0x11
    // moves up, and the result is 0x44112233.
    row[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

// Rounded as libtiff premultiplies, so both readers give the same pixels.
[[gnu::noinline]] void unassociatedRow(uint32_t* __restrict row, const uint8_t* __restrict src, size_t w) {
  for (size_t x = 0; x < w; ++x) {
    const uint8_t* q = src + 4 * x;
    const uint32_t a = q[3];
    auto pm = [a](uint8_t c) { return (c * a + 127) / 255; };
    row[x] = (a << 24) | (pm(q[0]) << 16) | (pm(q[1]) << 8) | pm(q[2]);
  }
}

// Null here means "not handled", not "bad file": loadTIFF() then tries the general reader. The
// caller has already passed w and h through sizeOK(), so the signed casts and the size products
// below stay in range.
cf::Ref<Image> readRGBStrips(TIFF* tif, uint32_t w, uint32_t h) {
  uint16_t bps = 0, spp = 0, photometric = 0, planar = 0, orientation = 0, format = 0,
           compression = 0, extraCount = 0;
  uint16_t* extra = nullptr;
  uint32_t rowsPerStrip = 0;
  // The Defaulted getter supplies the standard's value for tags a file may omit. Photometric has
  // no default, so a file without it is left to the general reader.
  if (TIFFIsTiled(tif) || !TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps) || bps != 8 ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp) ||
      !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_RGB ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar) || planar != PLANARCONFIG_CONTIG ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation) ||
      orientation != ORIENTATION_TOPLEFT ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format) || format != SAMPLEFORMAT_UINT ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression) ||
      compression == COMPRESSION_OJPEG ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0)
    return nullptr;
  // extra is looked at only after extraCount proves that it holds one entry. Four samples whose
  // extra one is not declared as either kind of alpha match none of these and go to the general
  // reader.
  const bool rgb = spp == 3 && extraCount == 0;
  const bool associated = spp == 4 && extraCount == 1 && extra[0] == EXTRASAMPLE_ASSOCALPHA;
  const bool unassociated = spp == 4 && extraCount == 1 && extra[0] == EXTRASAMPLE_UNASSALPHA;
  if (!rgb && !associated && !unassociated) return nullptr;
  // A file without this tag reports 0xFFFFFFFF, meaning one strip for the whole picture. Clamping
  // to h keeps the strip buffer in proportion to the picture and stops first += rowsPerStrip from
  // wrapping.
  rowsPerStrip = std::min(rowsPerStrip, h);
  const size_t rowBytes = size_t(w) * spp;
  std::vector<uint8_t> strip(rowBytes * rowsPerStrip);
  cairo_surface_t* s = newSurface(int32_t(w), int32_t(h), CAIRO_FORMAT_ARGB32);
  if (!s) return nullptr;
  cairo_surface_flush(s);
  uint8_t* base = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (uint32_t first = 0, index = 0; first < h; first += rowsPerStrip, ++index) {
    // The last strip may be shorter. With h = 100 and 32 rows per strip, the strips start at 0,
    // 32, 64 and 96, and the last one holds 4 rows.
    const uint32_t rows = std::min(rowsPerStrip, h - first);
    const tmsize_t want = tmsize_t(rowBytes * rows);
    // A short count or -1 abandons the whole surface, so a partly filled picture is not returned
    // from here and the general reader starts afresh.
    if (TIFFReadEncodedStrip(tif, index, strip.data(), want) != want) {
      cairo_surface_destroy(s);
      return nullptr;
    }
    for (uint32_t r = 0; r < rows; ++r) {
      auto* row = reinterpret_cast<uint32_t*>(base + size_t(first + r) * stride);
      const uint8_t* src = strip.data() + r * rowBytes;
      if (rgb)
        rgbRow(row, src, w);
      else if (associated)
        associatedRow(row, src, w);
      else
        unassociatedRow(row, src, w);
    }
  }
  // cairo cannot see direct writes to its memory; this makes it drop whatever it derived from the
  // old contents.
  cairo_surface_mark_dirty(s);
  return Image::adopt(s);
}

// Tries readRGBStrips() first and libtiff's RGBA reader second. After the open succeeds there is a
// single way out, so the handle is closed whichever reader produced the image, and while mem,
// which its callbacks use, is still alive.
cf::Ref<Image> loadTIFF(std::span<const uint8_t> bytes) {
  TiffMemory mem{bytes};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffQuiet, nullptr);
  // Caps one allocation inside libtiff at 268435456 bytes, so a corrupt tag cannot make it request
  // an arbitrary amount.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(256) << 20);
  TIFF* tif = TIFFClientOpenExt("memory", "rm", &mem, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                tiffSize, tiffMap, tiffUnmap, opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) return nullptr;
  cf::Ref<Image> image;
  uint32_t w = 0, h = 0;
  char emsg[1024];
  if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) &&
      sizeOK(w, h))
    image = readRGBStrips(tif, w, h);
  // w and h are still 0 if their tags were absent, so sizeOK() must be asked again; the first test
  // may have failed on that ground. emsg is filled with a reason that is not reported.
  if (!image && sizeOK(w, h) && TIFFRGBAImageOK(tif, emsg)) {
    std::vector<uint32_t> raster(size_t(w) * h);
    // The top-left orientation makes row 0 the top row; libtiff's plain call would deliver the
    // picture bottom row first. The final 0 lets decoding continue after an error, so this path
    // can accept a file that the strip reader gave up on.
    if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
      if (cairo_surface_t* s = newSurface(int32_t(w), int32_t(h), CAIRO_FORMAT_ARGB32)) {
        cairo_surface_flush(s);
        uint8_t* base = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (uint32_t y = 0; y < h; ++y) {
          auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * stride);
          const uint32_t* src = raster.data() + size_t(y) * w;
          // libtiff hands out premultiplied ABGR; cairo wants premultiplied ARGB.
          for (uint32_t x = 0; x < w; ++x) {
            uint32_t p = src[x];
            row[x] = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
          }
        }
        cairo_surface_mark_dirty(s);
        image = Image::adopt(s);
      }
    }
  }
  TIFFClose(tif);
  return image;
}

// --- ICNS: the largest icon of the family ---

uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool isPNG(std::span<const uint8_t> b) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

// Converts libicns's straight-alpha RGBA bytes. The pixels are copied, so the caller still owns im
// and must free it.
cf::Ref<Image> fromICNSImage(const icns_image_t& im) {
  // The buffer length is compared in 64 bits and after sizeOK(), so the row reads below stay
  // within imageData even if the library reports inconsistent sizes.
  if (im.imageChannels != 4 || im.imagePixelDepth != 8 || !im.imageData ||
      !sizeOK(im.imageWidth, im.imageHeight) ||
      im.imageDataSize < uint64_t(im.imageWidth) * im.imageHeight * 4)
    return nullptr;
  cairo_surface_t* s = newSurface(int32_t(im.imageWidth), int32_t(im.imageHeight),
                                  CAIRO_FORMAT_ARGB32);
  if (!s) return nullptr;
  cairo_surface_flush(s);
  uint8_t* base = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (uint32_t y = 0; y < im.imageHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * stride);
    const uint8_t* src = im.imageData + size_t(y) * im.imageWidth * 4;
    for (uint32_t x = 0; x < im.imageWidth; ++x, src += 4)
      row[x] = premultiply(src[3], src[0], src[1], src[2]);
  }
  cairo_surface_mark_dirty(s);
  return Image::adopt(s);
}

// libicns (and the JPEG 2000 library it pulls in) is loaded with the first icon file read: most
// runs draw no icon. Null, logged once, when it cannot be loaded.
struct IcnsLibrary {
  // decltype takes each signature from the icns header, so a pointer cannot disagree with its
  // declaration, and being unevaluated it creates no link-time reference to the library.
  decltype(&::icns_set_print_errors) set_print_errors = nullptr;
  decltype(&::icns_get_image_info_for_type) get_image_info_for_type = nullptr;
  decltype(&::icns_import_family_data) import_family_data = nullptr;
  decltype(&::icns_get_image32_with_mask_from_family) get_image32_with_mask_from_family = nullptr;
  decltype(&::icns_free_image) free_image = nullptr;
};

const IcnsLibrary* icnsLibrary() {
  // The initialiser runs once, even with several threads arriving together. A failed load is
  // remembered as null too, so it is not attempted again for later icons.
  static const IcnsLibrary* loaded = []() -> const IcnsLibrary* {
    static IcnsLibrary lib;
    bool ok = sys::loadLibrary("ICNS", ZT_ICNS_SONAME,
                               {sys::libraryFunction("icns_set_print_errors", lib.set_print_errors),
                                sys::libraryFunction("icns_get_image_info_for_type", lib.get_image_info_for_type),
                                sys::libraryFunction("icns_import_family_data", lib.import_family_data),
                                sys::libraryFunction("icns_get_image32_with_mask_from_family",
                                                     lib.get_image32_with_mask_from_family),
                                sys::libraryFunction("icns_free_image", lib.free_image)},
                               "icon files do not load");
    if (!ok) return nullptr;
    // Stops libicns from printing its own error messages.
    lib.set_print_errors(0);
    return &lib;
  }();
  return loaded;
}

// Collects the elements that can be decoded, sorts them largest first and returns the first that
// decodes. PNG payloads go to loadPNG(); the rest go through libicns, which needs the whole family
// parsed.
cf::Ref<Image> loadICNS(std::span<const uint8_t> bytes) {
  const IcnsLibrary* icns = icnsLibrary();
  if (!icns) return nullptr;
  if (bytes.size() < 8) return nullptr;
  // Neither length is enough alone: a header claiming 1000 bytes in a 900-byte file gives 900, and
  // bytes after the declared end are ignored.
  const size_t total = std::min<size_t>(be32(bytes.data() + 4), bytes.size());
  // Walk the element table ourselves: every element must lie inside the file before libicns
  // sees it, and PNG-coded icons are decoded here.
  struct Candidate {
    uint32_t type;
    std::span<const uint8_t> payload;
    int64_t pixels;
  };
  std::vector<Candidate> found;
  for (size_t off = 8; off + 8 <= total;) {
    uint32_t type = be32(bytes.data() + off);
    uint32_t len = be32(bytes.data() + off + 4);
    // len counts its own 8-byte header, so a smaller value would underflow the payload size, and 0
    // would leave the loop standing still. Comparing with total - off avoids overflow: at off = 60
    // of 100, a len of 50 exceeds the 40 left and the file is refused.
    if (len < 8 || len > total - off) return nullptr;
    auto payload = bytes.subspan(off + 8, len - 8);
    icns_icon_info_t info = icns->get_image_info_for_type(type);
    int64_t pixels = int64_t(info.iconWidth) * info.iconHeight;
    // For a PNG payload the size in its own header outranks the nominal size of the element type,
    // so the sort uses the real pixel count.
    if (isPNG(payload) && pngHeaderSizeOK(payload))
      pixels = int64_t(be32(payload.data() + 16)) * be32(payload.data() + 20);
    bool decodable = info.isImage && (isPNG(payload) || info.iconBitDepth == 32 ||
                                      info.iconBitDepth == 24);
    if (decodable && pixels > 0) found.push_back({type, payload, pixels});
    off += len;
  }
  // Being stable, the sort leaves icons of equal area in file order.
  std::stable_sort(found.begin(), found.end(),
                   [](const Candidate& a, const Candidate& b) { return a.pixels > b.pixels; });
  if (found.empty()) return nullptr;
  icns_family_t* family = nullptr;
  for (const Candidate& c : found) {
    if (isPNG(c.payload)) {
      if (auto img = loadPNG(c.payload)) {
        if (family) std::free(family);
        return img;
      }
      continue;
    }
    // Parsed once, when the first candidate that is not PNG comes up, and reused for later ones. A
    // file whose largest icon is a readable PNG skips this work altogether.
    if (!family) {
      // The input is read-only and its size field may have to change, hence the copy. A total of
      // 0x00012345 is stored big-endian as 00 01 23 45.
      std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + long(total));
      // The declared family size must match what we hand over.
      copy[4] = uint8_t(total >> 24), copy[5] = uint8_t(total >> 16);
      copy[6] = uint8_t(total >> 8), copy[7] = uint8_t(total);
      if (icns->import_family_data(icns_size_t(total), copy.data(), &family) != 0 || !family) {
        family = nullptr;
        return nullptr;
      }
    }
    icns_image_t im{};
    if (icns->get_image32_with_mask_from_family(family, c.type, &im) == 0) {
      cf::Ref<Image> img = fromICNSImage(im);
      // fromICNSImage() has copied the pixels by now, so the library's buffer can go whether or
      // not the conversion succeeded.
      icns->free_image(&im);
      if (img) {
        std::free(family);
        return img;
      }
    } else {
      icns->free_image(&im);
    }
  }
  if (family) std::free(family);
  return nullptr;
}

// --- PNG output (libpng directly: cairo's writer leaves zlib at its default level and lets
// libpng try every filter on every row, which made encoding most of a dialog's drawing time) ---

void appendPNGBytes(png_structp png, png_bytep data, png_size_t length) {
  // The I/O pointer is the output vector that writePNGStream() registers with png_set_write_fn().
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + length);
  } catch (...) {
    png_error(png, "out of memory");
  }
}
// Must exist although it does nothing: given a null flush function, libpng falls back to one that
// treats the I/O pointer as a FILE*.
void flushPNG(png_structp) {}
// libpng requires its error handler not to return. The jump lands at the setjmp in
// writePNGStream(), without the message libpng would print.
void pngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void pngWarning(png_structp, png_const_charp) {}

// Lets an ARGB32 picture without transparency be written as three-byte RGB. It stops at the first
// pixel that is not opaque.
bool allOpaque(const uint8_t* base, int stride, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(base + size_t(y) * stride);
    for (int32_t x = 0; x < w; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}

// One row as PNG samples: RGB, or RGBA with the alpha taken out again (rounded as cairo does,
// so a picture reads back the same whichever writer made it).
void packRow(const uint32_t* src, int32_t w, bool alpha, uint8_t* dst) {
  if (!alpha) {
    for (int32_t x = 0; x < w; ++x, dst += 3) {
      uint32_t p = src[x];
      dst[0] = uint8_t(p >> 16), dst[1] = uint8_t(p >> 8), dst[2] = uint8_t(p);
    }
    return;
  }
  for (int32_t x = 0; x < w; ++x, dst += 4) {
    uint32_t p = src[x], a = p >> 24;
    // Fully transparent pixels carry no colour, and dividing by their alpha would be a division by
    // zero.
    if (a == 0) {
      dst[0] = dst[1] = dst[2] = dst[3] = 0;
    } else {
      // Adding a / 2 rounds to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 = 128. The
      // result fits a byte only because a premultiplied channel does not exceed its alpha; c = a
      // gives exactly 255.
      dst[0] = uint8_t((((p >> 16) & 0xFF) * 255 + a / 2) / a);
      dst[1] = uint8_t((((p >> 8) & 0xFF) * 255 + a / 2) / a);
      dst[2] = uint8_t(((p & 0xFF) * 255 + a / 2) / a);
      dst[3] = uint8_t(a);
    }
  }
}

// Everything that must survive a longjmp out of libpng lives here, made before setjmp.
struct PNGWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Runs on every return from writePNGStream(), including those where png or info is still null,
  // which libpng accepts.
  ~PNGWriter() { png_destroy_write_struct(&png, &info); }
};

// On failure, out may already hold the start of a PNG; encodePNG() clears it.
bool writePNGStream(const Image& image, std::vector<uint8_t>& out) {
  const int32_t w = image.width(), h = image.height();
  const uint8_t* base = image.bytes();
  const int stride = image.stride();
  const bool alpha = !image.isOpaque() && !allOpaque(base, stride, w, h);
  std::vector<uint8_t> row(size_t(w) * (alpha ? 4 : 3));
  PNGWriter wr;
  wr.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!wr.png) return false;
  wr.info = png_create_info_struct(wr.png);
  if (!wr.info) return false;
  // A libpng error returns here a second time. The jump runs no destructors, so objects that own
  // memory, such as row and wr, must be built above this line; what follows may use only plain
  // values like white.
  if (setjmp(png_jmpbuf(wr.png))) return false;
  png_set_write_fn(wr.png, &out, appendPNGBytes, flushPNG);
  png_set_IHDR(wr.png, wr.info, png_uint_32(w), png_uint_32(h), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_16 white{};
  white.red = white.green = white.blue = white.gray = 0xFF;
  png_set_bKGD(wr.png, wr.info, &white);
  // The pictures are flat interface drawings: unfiltered rows at zlib's fastest level come out
  // about a tenth larger than the smallest encoding, five times sooner.
  png_set_filter(wr.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(wr.png, 1);
  // Writes the header and the background chunk, so the settings above have to be in place before
  // this call.
  png_write_info(wr.png, wr.info);
  for (int32_t y = 0; y < h; ++y) {
    packRow(reinterpret_cast<const uint32_t*>(base + size_t(y) * stride), w, alpha, row.data());
    png_write_row(wr.png, row.data());
  }
  png_write_end(wr.png, wr.info);
  return true;
}

// --- Fonts ---

constexpr const char* kSansFiles[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

// Straight from the font file: looking the family up through fontconfig loads and parses the
// whole font configuration first, which cost every process that draws text several
// milliseconds. Null when FreeType cannot open the file.
cairo_font_face_t* faceFromFile(const char* path) {
  // One FreeType library serves both faces and is not shut down, since the faces depend on it. A
  // failed start is remembered as null, and each later call then returns null at once.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  FT_Face face = nullptr;
  if (!library || FT_New_Face(library, path, 0, &face) != 0) return nullptr;
  // cairo does not take ownership of the FT_Face, which must outlive the font face. That is why
  // the failure path destroys the cairo object first and calls FT_Done_Face second.
  cairo_font_face_t* f = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_status(f) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(f);
    FT_Done_Face(face);
    return nullptr;
  }
  return f;  // kept, with its FreeType face, for the process's life
}

}  // namespace

// The first call prepares both weights, regular at index 0 and bold at 1. If a file cannot be
// opened, cairo's toy face looks the family up by name instead. The faces belong to the static
// array, so callers must not destroy them.
cairo_font_face_t* sansFontFace(bool bold) {
  static cairo_font_face_t* const faces[2] = {
      [] {
        cairo_font_face_t* f = faceFromFile(kSansFiles[0]);
        return f ? f : cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      }(),
      [] {
        cairo_font_face_t* f = faceFromFile(kSansFiles[1]);
        return f ? f : cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      }()};
  return faces[bold ? 1 : 0];
}

void selectSansFont(cairo_t* cr, double size, bool bold) {
  // What the font configuration gives this face by default: slight hinting, grey antialiasing.
  static cairo_font_options_t* const options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    return o;
  }();
  cairo_set_font_face(cr, sansFontFace(bold));
  cairo_set_font_options(cr, options);
  cairo_set_font_size(cr, size);
}

namespace {

// A size of zero or less falls back to 12, for drawing and measuring alike.
void selectFont(cairo_t* cr, double size, bool bold) { selectSansFont(cr, size > 0 ? size : 12, bold); }

}  // namespace

// --- Image ---

Image::~Image() { cairo_surface_destroy(surface_); }

// The type ID is only a quick first test; the dynamic_cast decides whether the object really is an
// Image. Null is accepted and gives false.
bool Image::classof(const cf::Object* o) {
  return o && o->typeID() == cf::TypeID::Other && dynamic_cast<const Image*>(o) != nullptr;
}

// An image with alpha starts fully transparent, because cairo clears new surfaces to zero; an
// opaque one starts black.
cf::Ref<Image> Image::create(int32_t width, int32_t height, bool opaque) {
  cairo_surface_t* s =
      newSurface(width, height, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32);
  if (!s) return nullptr;
  if (opaque) {
    // RGB24 leaves the top byte undefined; keep it 0xFF so pixel() and bytes() agree.
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return cf::Ref<Image>(new Image(s));
}

// Takes ownership whatever the outcome: a surface that is refused is destroyed here, so callers
// must not touch s afterwards. Only the two 32-bit formats pass, since pixel(), packRow() and the
// cache's size count assume them, and positive sides keep drawImage() from dividing by zero.
cf::Ref<Image> Image::adopt(cairo_surface_t* s) {
  if (!s) return nullptr;
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32 &&
       cairo_image_surface_get_format(s) != CAIRO_FORMAT_RGB24) ||
      cairo_image_surface_get_width(s) <= 0 || cairo_image_surface_get_height(s) <= 0) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return cf::Ref<Image>(new Image(s));
}

int32_t Image::width() const { return cairo_image_surface_get_width(surface_); }
int32_t Image::height() const { return cairo_image_surface_get_height(surface_); }
// Reports the format, not the contents: an ARGB32 image whose pixels all have alpha 0xFF still
// answers false. allOpaque() covers that case.
bool Image::isOpaque() const {
  return cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24;
}
// The flush completes pending cairo drawing before memory is read directly. The pointer is valid
// only as long as the image.
const uint8_t* Image::bytes() const {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}
int32_t Image::stride() const { return cairo_image_surface_get_stride(surface_); }

uint32_t Image::pixel(int32_t x, int32_t y) const {
  // Outside the picture the answer is 0, which cannot be told apart from a transparent pixel.
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  const uint8_t* row = bytes() + size_t(y) * stride();
  uint32_t p;
  std::memcpy(&p, row + size_t(x) * 4, 4);
  return isOpaque() ? (p | 0xFF000000u) : p;
}

// --- Loading and writing ---

cf::Ref<Image> loadImage(std::span<const uint8_t> bytes) {
  // Eight bytes are enough for each signature test below, so none of them reads past the end.
  if (bytes.size() < 8) return nullptr;
  if (isPNG(bytes)) return loadPNG(bytes);
  // TIFF starts with II for little-endian or MM for big-endian, then 42 for the classic format or
  // 43 for BigTIFF in that byte order.
  if ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && !bytes[3]) ||
      (bytes[0] == 'M' && bytes[1] == 'M' && !bytes[2] && (bytes[3] == 42 || bytes[3] == 43)))
    return loadTIFF(bytes);
  if (std::memcmp(bytes.data(), "icns", 4) == 0) return loadICNS(bytes);
  return nullptr;
}

cf::Ref<Image> loadImage(const std::string& path) {
  std::string data;
  if (!sys::readFile(path, data, size_t(256) << 20)) return nullptr;
  return loadImage(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

namespace {

// The path and the four file attributes together identify one version of a file; if any of them
// differs, loadCachedImage() decodes again.
struct CachedImage {
  std::string path;
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
  cf::Ref<Image> image;
  uint64_t lastUse;
};

// A preview uses ten layers and a row of eight icons; the device picture a few more.
constexpr size_t kCachedImages = 64;
// Counts decoded pixels, not file sizes. A 1024 x 1024 picture takes 4 MiB, so sixteen of them
// fill the cache well before the entry limit.
constexpr size_t kCachedBytes = size_t(64) << 20;

}  // namespace

// Callers asking for the same unchanged file share one Image, so a change to its pixels would show
// up for all of them.
cf::Ref<Image> loadCachedImage(const std::string& path) {
  struct stat st {};
  // Without a regular file there are no dependable attributes to compare, so the cache is
  // bypassed.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return loadImage(path);
  static std::mutex mutex;
  static std::vector<CachedImage> cache;
  static uint64_t uses = 0;
  auto same = [&](const CachedImage& c) {
    return c.path == path && c.device == st.st_dev && c.inode == st.st_ino && c.size == st.st_size &&
           c.modified.tv_sec == st.st_mtim.tv_sec && c.modified.tv_nsec == st.st_mtim.tv_nsec;
  };
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (CachedImage& c : cache)
      if (same(c)) {
        c.lastUse = ++uses;
        return c.image;
      }
  }
  // Decoded without the lock, so a slow picture does not hold up other threads. Two threads may
  // decode the same file at once; the erase below leaves one entry for the path, that of the last
  // to finish.
  cf::Ref<Image> image = loadImage(path);
  // Failures are not cached, so a file that becomes readable later is picked up by the next call.
  if (!image) return image;
  std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(cache, [&](const CachedImage& c) { return c.path == path; });  // an older version
  // st was taken before the file was read. If the file was replaced in between, the entry carries
  // the old attributes and the next lookup misses instead of serving it as current.
  cache.push_back({path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, image, ++uses});
  auto bytes = [&] {
    size_t n = 0;
    for (const CachedImage& c : cache) n += size_t(c.image->stride()) * c.image->height();
    return n;
  };
  // Drops the least recently used entries until both limits hold. The new entry has the highest
  // lastUse and at least one entry stays, so it survives even when it alone exceeds the byte
  // limit. Images still referenced by callers outlive their eviction.
  while (cache.size() > 1 && (cache.size() > kCachedImages || bytes() > kCachedBytes))
    cache.erase(std::min_element(cache.begin(), cache.end(), [](const CachedImage& a, const CachedImage& b) {
      return a.lastUse < b.lastUse;
    }));
  return image;
}

// Returns the icon file's bytes undecoded, or an empty vector when a code is refused or the file
// cannot be read.
std::vector<uint8_t> copySystemIconFamily(uint32_t creator, uint32_t type) {
  // Unpacks a four-character code, high byte first: 0x6D616373 becomes "macs". One bad character
  // rejects the whole code, and a space counts as bad.
  auto code = [](uint32_t c) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
      char ch = char((c >> shift) & 0xFF);
      // Only printable codes name a file; anything else could walk out of the folder.
      if (ch < 0x21 || ch > 0x7E || ch == '/' || ch == '.') return std::string();
      s += ch;
    }
    return s;
  };
  std::string c = code(creator), t = code(type);
  if (c.empty() || t.empty()) return {};
  std::string data;
  if (!sys::readFile(sys::resolve("/System/Library/Icons") + "/" + c + "/" + t + ".icns", data, size_t(64) << 20))
    return {};
  return std::vector<uint8_t>(data.begin(), data.end());
}

// On failure out is left empty, so a truncated PNG does not reach the caller.
bool encodePNG(const Image& image, std::vector<uint8_t>& out) {
  out.clear();
  if (!writePNGStream(image, out)) {
    out.clear();
    return false;
  }
  return true;
}

// The file is touched only if encoding succeeded; false covers failure of either step.
bool writePNG(const Image& image, const std::string& path) {
  std::vector<uint8_t> bytes;
  // A picture is drawn again on demand: replaced atomically, not flushed to disk.
  return encodePNG(image, bytes) && sys::writeFileAtomically(path, bytes, sys::Durability::Unsynced);
}

// --- BitmapContext ---

std::unique_ptr<BitmapContext> BitmapContext::create(int32_t width, int32_t height,
                                                     Format format) {
  cairo_surface_t* s = newSurface(
      width, height, format == Format::RGB ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32);
  if (!s) return nullptr;
  cairo_t* cr = cairo_create(s);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return nullptr;
  }
  std::unique_ptr<BitmapContext> ctx(new BitmapContext(s, cr, format));
  // Gives a new context a defined start: opaque black for RGB, fully transparent otherwise.
  ctx->clear(format == Format::RGB ? Color::black() : Color{0, 0, 0, 0});
  return ctx;
}

BitmapContext::~BitmapContext() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

int32_t BitmapContext::width() const { return cairo_image_surface_get_width(surface_); }
int32_t BitmapContext::height() const { return cairo_image_surface_get_height(surface_); }

// Blends over what is there, so a translucent colour mixes with it; clear() replaces instead. Like
// the other drawing calls, it saves and restores the cairo state, so no colour or transform
// carries over to the next call.
void BitmapContext::fill(const Rect& r, const Color& c) {
  cairo_save(cr_);
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void BitmapContext::clear(const Color& c) {
  cairo_save(cr_);
  // SOURCE overwrites the pixels, alpha included. With the default operator, clearing to a
  // transparent colour would change nothing.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  // An RGB surface has no alpha to store, so a translucent colour would only come out darkened by
  // its alpha; 1.0 keeps the colour as given.
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, format_ == Format::RGB ? 1.0 : c.a);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void BitmapContext::strokeRect(const Rect& r, const Color& c, double lineWidth) {
  // When the line is as thick as the rectangle, the inset path would have a zero or negative side,
  // so the whole area is filled.
  if (r.width <= lineWidth || r.height <= lineWidth) return fill(r, c);
  cairo_save(cr_);
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_set_line_width(cr_, lineWidth);
  // cairo centres a stroke on its path, so the path is inset by half the line width to keep the
  // line inside r. With x = 10, width 20 and a line of 2, the path runs from 11 to 29 and the line
  // covers 10 to 12 and 28 to 30.
  double h = lineWidth / 2;
  cairo_rectangle(cr_, r.x + h, r.y + h, r.width - lineWidth, r.height - lineWidth);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void BitmapContext::drawImage(const Image& image, const Rect& dst, double opacity) {
  if (dst.width <= 0 || dst.height <= 0 || opacity <= 0) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, dst.x, dst.y, dst.width, dst.height);
  // The clip is set while coordinates are still the caller's, before the translate and scale. It
  // is essential: the padded pattern below has no outer edge, so an unclipped paint would cover
  // the whole surface.
  cairo_clip(cr_);
  cairo_translate(cr_, dst.x, dst.y);
  // Maps image pixels onto dst: an image 200 wide drawn into a width of 50 is scaled by 0.25, and
  // the two axes may differ.
  cairo_scale(cr_, dst.width / image.width(), dst.height / image.height());
  cairo_set_source_surface(cr_, image.surface(), 0, 0);
  // Pad so the scaled picture's edges do not fade into transparency.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
  if (opacity >= 1)
    cairo_paint(cr_);
  else
    cairo_paint_with_alpha(cr_, opacity);
  cairo_restore(cr_);
}

// The point is the left end of the baseline, so letters rise above it and descenders hang below.
void BitmapContext::drawText(const std::string& utf8, Point baseline, double fontSize,
                             const Color& c, bool bold) {
  if (utf8.empty()) return;
  cairo_save(cr_);
  selectFont(cr_, fontSize, bold);
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_move_to(cr_, baseline.x, baseline.y);
  cairo_show_text(cr_, utf8.c_str());
  cairo_restore(cr_);
}

// Uses the same font selection as drawText(), so the measurement matches what is drawn. The result
// is the advance, where following text would start, and not the width of the inked area.
double BitmapContext::textWidth(const std::string& utf8, double fontSize, bool bold) const {
  if (utf8.empty()) return 0;
  cairo_save(cr_);
  selectFont(cr_, fontSize, bold);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, utf8.c_str(), &ext);
  cairo_restore(cr_);
  return ext.x_advance;
}

// Returns an independent snapshot; drawing on the context afterwards does not change it.
cf::Ref<Image> BitmapContext::makeImage() const {
  cairo_surface_flush(surface_);
  cf::Ref<Image> copy = Image::create(width(), height(), format_ == Format::RGB);
  if (!copy) return nullptr;
  cairo_surface_t* dst = copy->surface();
  cairo_surface_flush(dst);
  const int stride = cairo_image_surface_get_stride(surface_);
  // One block copy works because both surfaces come from newSurface() with the same width and
  // format, and so have the same stride. At 100 x 50 that is 400 * 50 = 20000 bytes.
  std::memcpy(cairo_image_surface_get_data(dst), cairo_image_surface_get_data(surface_),
              size_t(stride) * height());
  cairo_surface_mark_dirty(dst);
  return copy;
}

}  // namespace gfx
