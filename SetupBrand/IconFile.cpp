#include "IconFile.h"

#include <string.h>

static uint16_t Word(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
static uint32_t Dword(const uint8_t *p) { return Word(p) | static_cast<uint32_t>(Word(p + 2)) << 16; }
static uint32_t BigDword(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | p[2] << 8 | p[3];
}

// An icon file and an icon group resource start alike: reserved 0, type 1, the
// count. An icon file's entry ends in the image's size and offset; a group's in
// the image's size and RT_ICON id, after the 12 bytes both share.
static const size_t kHeaderSize = 6, kFileEntrySize = 16, kGroupEntrySize = 14, kGroupIdOffset = 12;

static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
static const size_t kBitmapHeaderSize = 40;

// A PNG image: its signature, then the IHDR chunk with its size and depth.
static bool CheckPngImage(const uint8_t *p, size_t size, IconImage *image)
{
    if (size < 33 || memcmp(p + 12, "IHDR", 4) != 0)
        return false;
    uint32_t width = BigDword(p + 16), height = BigDword(p + 20);
    // Colour type 6 is RGBA, 2 RGB, 3 palette, 0 and 4 grey (with alpha).
    static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    uint8_t depth = p[24], colourType = p[25];
    if (colourType > 6 || kChannels[colourType] == 0)
        return false;
    image->png = true;
    image->bitCount = static_cast<uint16_t>(depth * kChannels[colourType]);
    // A directory entry holds sizes up to 255; its 0 (read as 256) stands for
    // any larger one, which Windows takes from the PNG itself.
    bool large = image->width == 256 && image->height == 256 && width >= 256 && height >= 256;
    if (large) {
        image->width = width;
        image->height = height;
    }
    return large || (width == image->width && height == image->height);
}

// A device-independent bitmap: a BITMAPINFOHEADER of the directory's size,
// twice as tall (the colour image, then the 1-bit mask), uncompressed, whole.
static bool CheckBitmapImage(const uint8_t *p, size_t size, IconImage *image)
{
    if (size < kBitmapHeaderSize || Dword(p) != kBitmapHeaderSize)
        return false;
    int32_t width = static_cast<int32_t>(Dword(p + 4)), height = static_cast<int32_t>(Dword(p + 8));
    uint16_t planes = Word(p + 12), bitCount = Word(p + 14);
    uint32_t compression = Dword(p + 16), coloursUsed = Dword(p + 32);
    if (width <= 0 || static_cast<uint32_t>(width) != image->width ||
        height <= 0 || static_cast<uint32_t>(height) != 2 * image->height || planes != 1 || compression != 0)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    uint64_t paletteEntries = bitCount <= 8 ? (coloursUsed ? coloursUsed : 1u << bitCount) : coloursUsed;
    if (bitCount <= 8 && paletteEntries > (1u << bitCount))
        return false;
    uint64_t colourRow = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    uint64_t maskRow = (static_cast<uint64_t>(width) + 31) / 32 * 4;
    uint64_t needed = kBitmapHeaderSize + 4 * paletteEntries + (colourRow + maskRow) * image->height;
    image->png = false;
    image->bitCount = bitCount;
    return needed <= size;
}

int ReadIconFile(const uint8_t *bytes, size_t size, std::vector<IconImage> *images, size_t *failedImage)
{
    images->clear();
    *failedImage = 0;
    if (size < kHeaderSize || Word(bytes) != 0 || Word(bytes + 2) != 1)
        return ICON_FILE_NOT_AN_ICON;
    size_t count = Word(bytes + 4);
    if (count == 0)
        return ICON_FILE_NO_IMAGES;
    if (size < kHeaderSize + kFileEntrySize * count)
        return ICON_FILE_CUT_DIRECTORY;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t *entry = bytes + kHeaderSize + kFileEntrySize * i;
        IconImage image;
        static_assert(sizeof image.entry == kGroupIdOffset, "the entry's part an icon group keeps");
        memcpy(image.entry, entry, sizeof image.entry);
        image.width = entry[0] ? entry[0] : 256;
        image.height = entry[1] ? entry[1] : 256;
        image.size = Dword(entry + 8);
        image.offset = Dword(entry + 12);
        image.bitCount = 0;
        image.png = false;
        *failedImage = i;
        if (image.offset > size || image.size > size - image.offset)
            return ICON_FILE_TRUNCATED;
        const uint8_t *data = bytes + image.offset;
        bool valid = image.size >= sizeof kPngSignature && memcmp(data, kPngSignature, sizeof kPngSignature) == 0
                         ? CheckPngImage(data, image.size, &image)
                         : CheckBitmapImage(data, image.size, &image);
        if (!valid)
            return ICON_FILE_BAD_IMAGE;
        images->push_back(image);
    }
    return ICON_FILE_OK;
}

bool IconHasUncompressedImage(const std::vector<IconImage> &images, uint32_t side)
{
    for (const IconImage &image : images)
        if (!image.png && image.width == side && image.height == side)
            return true;
    return false;
}

std::vector<uint8_t> IconGroupResource(const std::vector<IconImage> &images, uint16_t firstId)
{
    size_t count = images.size();
    std::vector<uint8_t> group = {0, 0, 1, 0, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    for (size_t i = 0; i < count; ++i) {
        group.insert(group.end(), images[i].entry, images[i].entry + sizeof images[i].entry);
        uint16_t id = static_cast<uint16_t>(firstId + i);
        group.push_back(static_cast<uint8_t>(id));
        group.push_back(static_cast<uint8_t>(id >> 8));
    }
    return group;
}

bool ReadIconGroupIds(const uint8_t *group, size_t size, std::vector<uint16_t> *ids)
{
    ids->clear();
    size_t count = size >= kHeaderSize ? Word(group + 4) : 0;
    if (count == 0 || size < kHeaderSize + kGroupEntrySize * count)
        return false;
    for (size_t i = 0; i < count; ++i)
        ids->push_back(Word(group + kHeaderSize + kGroupEntrySize * i + kGroupIdOffset));
    return true;
}
