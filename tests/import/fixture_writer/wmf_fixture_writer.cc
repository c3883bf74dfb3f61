// Writes a placeable metafile through libUEMF from a script on standard
// input, one record a line, into the file named by the argument. The tests
// run it as a process of its own: libUEMF and libwmf both export wmf_free
// and cannot share one program.
//   header <width> <height> <inch>        first line: the placeable box and units per inch
//   polyline|polygon <x1> <y1> ...        moveto|lineto <x> <y>    org <x> <y>
//   save | restore                        ellipse|rect <l> <t> <r> <b>
//   font <height> <weight> <italic> <face>   text <x> <y> <string>
//   dib <x> <y> <w> <h> <bits> <ppm> <pw> <ph> <grey values, row by row>
//   raw <function> <words>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <uwmf.h>
}

namespace {

// Stays null until a header line has run, so main also uses it to tell whether the script began
// properly.
WMFTRACK *wt = nullptr;
WMFHANDLES *handles = nullptr;

// The last argument makes libUEMF free the record once it is appended, so each record passed here
// must be a malloc-style block that the caller does not touch again.
void Add(char *record) { wmf_append(reinterpret_cast<U_METARECORD *>(record), wt, 1); }

std::vector<U_POINT16> Points(std::istringstream &in)
{
    std::vector<U_POINT16> out;
    int x, y;
    // Reading stops at the first pair that does not parse, so a trailing lone number is dropped.
    // Coordinates are narrowed to the 16 bits a WMF record holds.
    while (in >> x >> y)
        out.push_back(point16_set(std::int16_t(x), std::int16_t(y)));
    return out;
}

// Builds an uncompressed bitmap in memory, header and palette in one buffer and pixels in another,
// and appends it as a stretched DIB record. The target size and the bitmap size are separate
// script values, so a fixture can scale the picture.
void Dib(std::istringstream &in)
{
    int x, y, width, height, bits, ppm, w, h;
    in >> x >> y >> width >> height >> bits >> ppm >> w >> h;
    // Only a depth of 1 is treated specially. Any other depth gets 256 palette entries and one
    // byte per pixel below, so 8 is the depth that fits.
    const int colours = bits == 1 ? 2 : 256;
    // The palette follows the header directly, four bytes an entry. Zero filling leaves the fourth
    // byte of each entry and the header fields not set below at 0.
    std::vector<char> info(sizeof(U_BITMAPINFOHEADER) + std::size_t(colours) * 4, 0);
    auto *header = reinterpret_cast<U_BITMAPINFOHEADER *>(info.data());
    header->biSize = sizeof(U_BITMAPINFOHEADER);
    header->biWidth = w;
    header->biHeight = h;
    header->biPlanes = 1;
    header->biBitCount = std::uint16_t(bits);
    header->biCompression = U_BI_RGB;
    header->biXPelsPerMeter = ppm;
    header->biYPelsPerMeter = ppm;
    header->biClrUsed = std::uint32_t(colours);
    auto *palette = reinterpret_cast<std::uint8_t *>(info.data() + sizeof(U_BITMAPINFOHEADER));
    for (int i = 0; i < colours; ++i) {
        // With one bit, index 0 is black and index 1 is white (255). Otherwise the palette is a
        // plain ramp, so a pixel's index equals its grey value.
        const int v = bits == 1 ? i * 255 : i;
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = std::uint8_t(v);
    }
    // DIB rows are padded to a multiple of four bytes. Ten pixels at 1 bit give (10 + 31) / 32 =
    // 1, so 4 bytes; five pixels at 8 bits give (40 + 31) / 32 = 2, so 8 bytes.
    const int row = ((w * bits + 31) / 32) * 4;
    std::vector<char> pixels(std::size_t(row) * std::size_t(h), 0);
    for (int yy = 0; yy < h; ++yy) {
        // A positive biHeight means the rows are stored bottom-up, while the script lists them
        // from the top. With h = 3, script row 0 goes to buffer row 2.
        auto *line = reinterpret_cast<std::uint8_t *>(pixels.data() + std::size_t(h - 1 - yy) * std::size_t(row));
        for (int xx = 0; xx < w; ++xx) {
            int grey = 0;
            in >> grey;
            if (bits == 1) {
                // The leftmost pixel is the highest bit of its byte. Pixel 10 lands in byte 1
                // under the mask 0x80 >> 2 = 0x20. Greys below 128 stay black because the buffer
                // starts at zero.
                if (grey >= 128)
                    line[xx / 8] |= std::uint8_t(0x80 >> (xx % 8));
            } else {
                line[xx] = std::uint8_t(grey);
            }
        }
    }
    Add(U_WMRSTRETCHDIB_set(point16_set(std::int16_t(x), std::int16_t(y)),
                            point16_set(std::int16_t(width), std::int16_t(height)), point16_set(0, 0),
                            point16_set(std::int16_t(w), std::int16_t(h)), U_DIB_RGB_COLORS, U_SRCCOPY,
                            reinterpret_cast<const U_BITMAPINFO *>(info.data()), std::uint32_t(pixels.size()),
                            pixels.data()));
}

// Appends a record with any function number and zeroed parameters, for records the other commands
// do not offer.
void Raw(std::istringstream &in)
{
    unsigned function = 0;
    int words = 0;
    in >> function >> words;
    // A record's size counts 16-bit words and includes its own three-word head: two for the size,
    // one for the function. Two parameter words give 5, hence 10 bytes.
    const std::uint32_t size = std::uint32_t(3 + words);
    char *record = static_cast<char *>(std::calloc(size * 2, 1));
    std::memcpy(record, &size, 4);
    const std::uint16_t f = std::uint16_t(function);
    std::memcpy(record + 4, &f, 2);
    Add(record);
}

// libUEMF leaves the largest record of a placeable file unset; players need it.
void FixLargestRecord(const char *path)
{
    // Opened for update, since the file is read whole and then patched in place.
    FILE *f = std::fopen(path, "r+b");
    if (!f)
        return;
    std::vector<unsigned char> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(std::uint8_t(c));
    std::uint32_t largest = 0;
    // The records start at byte 40, after the 22-byte placeable header and the 18-byte metafile
    // header. The walk needs six bytes for a record's head; a size of 5 words at 40 moves it on to
    // 50.
    for (std::size_t at = 40; at + 6 <= bytes.size();) {
        std::uint32_t words = 0;
        std::memcpy(&words, bytes.data() + at, 4);
        largest = std::max(largest, words);
        // No valid record is shorter than its head, and a size of 0 would keep the loop on the
        // same spot forever.
        if (words < 3)
            break;
        at += std::size_t(words) * 2;
    }
    if (bytes.size() >= 40) {
        // The largest-record field lies 12 bytes into the metafile header. The seek is also what C
        // requires when a stream turns from reading to writing.
        std::fseek(f, 22 + 12, SEEK_SET);
        std::fwrite(&largest, 4, 1, f);
    }
    std::fclose(f);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wmf_fixture_writer <out.wmf> < script\n");
        return 2;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "header") {
            int w, h;
            unsigned inch;
            in >> w >> h >> inch;
            wmf_start(argv[1], 1 << 16, 1 << 16, &wt);
            wmf_htable_create(128, 128, &handles);
            // The size is given in inches: a width of 1000 at 500 units per inch becomes 2.0. The
            // pair stays ours and is freed below, unlike the header record, which the append
            // frees.
            U_PAIRF *size = U_PAIRF_set(float(w) / float(inch), float(h) / float(inch));
            wmf_header_append(reinterpret_cast<U_METARECORD *>(U_WMRHEADER_set(size, inch)), wt, 1);
            std::free(size);
        } else if (!wt) {
            // This branch comes before the test for blank lines, so even an empty line ahead of
            // the header ends the run.
            std::fprintf(stderr, "the script must start with header\n");
            return 1;
        } else if (cmd == "polyline" || cmd == "polygon") {
            const auto p = Points(in);
            Add(cmd == "polyline" ? U_WMRPOLYLINE_set(std::uint16_t(p.size()), p.data())
                                  : U_WMRPOLYGON_set(std::uint16_t(p.size()), p.data()));
        } else if (cmd == "moveto" || cmd == "lineto" || cmd == "org") {
            int x, y;
            in >> x >> y;
            const U_POINT16 p = point16_set(std::int16_t(x), std::int16_t(y));
            Add(cmd == "moveto" ? U_WMRMOVETO_set(p) : cmd == "lineto" ? U_WMRLINETO_set(p) : U_WMRSETWINDOWORG_set(p));
        } else if (cmd == "save") {
            Add(U_WMRSAVEDC_set());
        } else if (cmd == "restore") {
            // In WMF a relative index of -1 restores the most recently saved state, so nested
            // saves unwind one at a time.
            Add(U_WMRRESTOREDC_set(-1));
        } else if (cmd == "ellipse" || cmd == "rect") {
            int l, t, r, b;
            in >> l >> t >> r >> b;
            const U_RECT16 box{std::int16_t(l), std::int16_t(t), std::int16_t(r), std::int16_t(b)};
            Add(cmd == "ellipse" ? U_WMRELLIPSE_set(box) : U_WMRRECTANGLE_set(box));
        } else if (cmd == "font") {
            int height, weight, italic;
            std::string face;
            in >> height >> weight >> italic;
            // The face takes the rest of the line and may contain spaces; std::ws drops the blank
            // left after the italic number.
            std::getline(in >> std::ws, face);
            U_FONT *font = U_FONT_set(std::int16_t(height), 0, 0, 0, std::int16_t(weight), std::uint8_t(italic), 0, 0,
                                      0, 0, 0, 0, 0, face.data());
            std::uint32_t handle = 0;
            // Creating the font fills in handle, so this must run before the select record that
            // uses it. The text that follows in the script is then drawn in this font.
            Add(wcreatefontindirect_set(&handle, handles, font));
            Add(U_WMRSELECTOBJECT_set(std::uint16_t(handle)));
            std::free(font);
        } else if (cmd == "text") {
            int x, y;
            std::string text;
            in >> x >> y;
            std::getline(in >> std::ws, text);
            Add(U_WMRTEXTOUT_set(point16_set(std::int16_t(x), std::int16_t(y)), text.data()));
        } else if (cmd == "dib") {
            Dib(in);
        } else if (cmd == "raw") {
            Raw(in);
        } else if (!cmd.empty()) {
            // Only non-empty words get here, so blank lines after the header are skipped without
            // an error.
            std::fprintf(stderr, "unknown command %s\n", cmd.c_str());
            return 1;
        }
    }
    if (!wt)
        return 1;
    // The order matters: the end record must be in before wmf_finish writes the file out, and
    // FixLargestRecord reopens the path, so it has to wait until the file is complete.
    Add(U_WMREOF_set());
    wmf_finish(wt);
    wmf_free(&wt);
    wmf_htable_free(&handles);
    FixLargestRecord(argv[1]);
    return 0;
}
