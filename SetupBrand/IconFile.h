// Reads an icon file (.ico) from a byte buffer: the branding's only parse of
// bytes that come from its user. Pure code over the buffer, no system calls,
// so that it can be built and fuzzed on any host.
#ifndef SETUPBRAND_ICON_FILE_H
#define SETUPBRAND_ICON_FILE_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

enum IconFileResult {
    ICON_FILE_OK = 0,
    ICON_FILE_NOT_AN_ICON,      // no icon header (reserved 0, type 1); a cursor has type 2
    ICON_FILE_NO_IMAGES,        // the header counts no image
    ICON_FILE_CUT_DIRECTORY,    // the list of images runs past the file's end
    ICON_FILE_TRUNCATED,        // an image runs past the file's end
    ICON_FILE_BAD_IMAGE         // an image is neither a PNG nor a bitmap of the size the directory gives
};

// One image as the file's directory describes it, with what its bytes say.
struct IconImage {
    uint8_t entry[12];  // the directory entry without its file offset: width .. bytes in image,
                        // the first 12 bytes of the icon group's entry
    uint32_t offset;    // where its bytes start in the file
    uint32_t size;      // how many bytes it has
    uint32_t width;     // pixels (a directory's 0 is 256, or a PNG's own size past that)
    uint32_t height;
    uint16_t bitCount;  // bits per pixel, from the bitmap's or the PNG's header
    bool png;           // PNG-compressed (Windows Vista on draws it; XP does not)
};

// Reads the directory and checks every image of the icon file in `bytes`
// (`size` bytes). On ICON_FILE_BAD_IMAGE and ICON_FILE_TRUNCATED `*failedImage`
// is the index of the image at fault. Never reads outside the buffer.
int ReadIconFile(const uint8_t *bytes, size_t size, std::vector<IconImage> *images, size_t *failedImage);

// Whether the icon has an uncompressed (not PNG) square image of `side` pixels:
// Windows XP draws no PNG image, and its two sizes are 16 and 32.
bool IconHasUncompressedImage(const std::vector<IconImage> &images, uint32_t side);

// The icon group resource (RT_GROUP_ICON) that names `images` as RT_ICON ids
// firstId, firstId + 1, ... in the file's order.
std::vector<uint8_t> IconGroupResource(const std::vector<IconImage> &images, uint16_t firstId);

// The RT_ICON ids the icon group resource in `group` (`size` bytes) names, in
// its order; false when it names none or is cut short. Never reads outside the buffer.
bool ReadIconGroupIds(const uint8_t *group, size_t size, std::vector<uint16_t> *ids);

#endif
