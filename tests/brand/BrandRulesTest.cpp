// The branding's rules over plain bytes: the icon file reader and the
// version block's reader, writer and branding.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "IconFile.h"
#include "VersionBlock.h"

namespace {

typedef std::vector<uint8_t> Bytes;

void PutWord(Bytes *b, size_t n) { b->push_back(uint8_t(n)); b->push_back(uint8_t(n >> 8)); }
void PutDword(Bytes *b, uint32_t n) { PutWord(b, n & 0xFFFF); PutWord(b, n >> 16); }
void PutBigDword(Bytes *b, uint32_t n)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b->push_back(uint8_t(n >> shift));
}

// An uncompressed icon bitmap: header, palette, colour rows and mask rows.
Bytes Bitmap(int32_t side, uint16_t bitCount, int32_t height = -1, uint32_t compression = 0, uint32_t colours = 0)
{
    Bytes b;
    PutDword(&b, 40);
    PutDword(&b, uint32_t(side));
    PutDword(&b, uint32_t(height < 0 ? 2 * side : height));
    PutWord(&b, 1);
    PutWord(&b, bitCount);
    PutDword(&b, compression);
    for (int i = 0; i < 3; ++i)  // image size, resolution
        PutDword(&b, 0);
    PutDword(&b, colours);
    PutDword(&b, 0);
    size_t palette = bitCount <= 8 ? (colours ? colours : 1u << bitCount) : 0;
    size_t colourRow = (size_t(side) * bitCount + 31) / 32 * 4, maskRow = (size_t(side) + 31) / 32 * 4;
    b.resize(b.size() + 4 * palette + (colourRow + maskRow) * size_t(side));
    return b;
}

// The start of a PNG: signature and IHDR, which is all the reader looks at.
Bytes Png(uint32_t side, uint8_t colourType = 6)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutBigDword(&b, 13);
    b.insert(b.end(), {'I', 'H', 'D', 'R'});
    PutBigDword(&b, side);
    PutBigDword(&b, side);
    b.insert(b.end(), {8, colourType, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

struct Image {
    uint32_t side;  // as the directory gives it (256 is written as 0)
    Bytes bytes;
};

Bytes IconFile(const std::vector<Image> &images, uint16_t type = 1)
{
    Bytes b;
    PutWord(&b, 0);
    PutWord(&b, type);
    PutWord(&b, images.size());
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const Image &image : images) {
        b.push_back(uint8_t(image.side));
        b.push_back(uint8_t(image.side));
        b.insert(b.end(), {0, 0, 1, 0, 32, 0});
        PutDword(&b, uint32_t(image.bytes.size()));
        PutDword(&b, offset);
        offset += uint32_t(image.bytes.size());
    }
    for (const Image &image : images)
        b.insert(b.end(), image.bytes.begin(), image.bytes.end());
    return b;
}

TEST(IconFile, ReadsWhatWindowsDrawsAndRefusesTheRest)
{
    Bytes good = IconFile({{16, Bitmap(16, 4)}, {32, Bitmap(32, 32)}, {48, Bitmap(48, 8, -1, 0, 16)},
                           {256, Png(256)}});
    Bytes cutDirectory = good;
    cutDirectory.resize(6 + 16 * 3);
    Bytes cutImage = good;
    cutImage.resize(good.size() - 1);
    Bytes farOffset = IconFile({{16, Bitmap(16, 4)}});
    farOffset[6 + 12] = 0xF0, farOffset[6 + 13] = 0xFF, farOffset[6 + 14] = 0xFF, farOffset[6 + 15] = 0xFF;
    Bytes noMask = IconFile({{32, Bitmap(32, 32)}});
    noMask.resize(noMask.size() - 4 * 32);
    noMask[6 + 8] = uint8_t(noMask.size() - 22), noMask[6 + 9] = uint8_t((noMask.size() - 22) >> 8);

    struct Case {
        const char *name;
        Bytes bytes;
        int result;
        size_t failedImage;
    } cases[] = {
        {"icon of four images", good, ICON_FILE_OK, 0},
        {"empty file", Bytes(), ICON_FILE_NOT_AN_ICON, 0},
        {"cursor", IconFile({{32, Bitmap(32, 32)}}, 2), ICON_FILE_NOT_AN_ICON, 0},
        {"no images", IconFile({}), ICON_FILE_NO_IMAGES, 0},
        {"directory cut short", cutDirectory, ICON_FILE_CUT_DIRECTORY, 0},
        {"last image cut short", cutImage, ICON_FILE_TRUNCATED, 3},
        {"offset near 4 GiB", farOffset, ICON_FILE_TRUNCATED, 0},
        {"bitmap without its mask", noMask, ICON_FILE_BAD_IMAGE, 0},
        {"bitmap of another width", IconFile({{16, Bitmap(16, 4)}, {32, Bitmap(16, 4)}}), ICON_FILE_BAD_IMAGE, 1},
        {"bitmap not twice as tall", IconFile({{32, Bitmap(32, 32, 32)}}), ICON_FILE_BAD_IMAGE, 0},
        {"compressed bitmap", IconFile({{32, Bitmap(32, 8, -1, 1)}}), ICON_FILE_BAD_IMAGE, 0},
        {"3 bits per pixel", IconFile({{32, Bitmap(32, 3)}}), ICON_FILE_BAD_IMAGE, 0},
        {"palette past 16 colours", IconFile({{32, Bitmap(32, 4, -1, 0, 17)}}), ICON_FILE_BAD_IMAGE, 0},
        {"PNG of another size", IconFile({{48, Png(64)}}), ICON_FILE_BAD_IMAGE, 0},
        {"PNG of colour type 5", IconFile({{48, Png(48, 5)}}), ICON_FILE_BAD_IMAGE, 0},
    };
    for (const Case &c : cases) {
        std::vector<IconImage> images;
        size_t failed = 99;
        EXPECT_EQ(c.result, ReadIconFile(c.bytes.data(), c.bytes.size(), &images, &failed)) << c.name;
        if (c.result == ICON_FILE_TRUNCATED || c.result == ICON_FILE_BAD_IMAGE) {
            EXPECT_EQ(c.failedImage, failed) << c.name;
        }
    }

    std::vector<IconImage> images;
    size_t failed;
    ASSERT_EQ(ICON_FILE_OK, ReadIconFile(good.data(), good.size(), &images, &failed));
    ASSERT_EQ(4u, images.size());
    EXPECT_EQ(256u, images[3].width);
    EXPECT_TRUE(images[3].png);
    EXPECT_EQ(32, images[3].bitCount);
    EXPECT_EQ(8, images[2].bitCount);
    EXPECT_EQ(Bitmap(48, 8, -1, 0, 16), Bytes(good.begin() + images[2].offset,
                                              good.begin() + images[2].offset + images[2].size));
}

TEST(IconFile, XpNeedsUncompressedSixteenAndThirtyTwo)
{
    struct Case {
        const char *name;
        std::vector<Image> images;
        bool small, large;
    } cases[] = {
        {"both as bitmaps", {{16, Bitmap(16, 4)}, {32, Bitmap(32, 4)}}, true, true},
        {"both as PNG", {{16, Png(16)}, {32, Png(32)}}, false, false},
        {"32 as PNG", {{16, Bitmap(16, 4)}, {32, Png(32)}}, true, false},
        {"48 alone", {{48, Bitmap(48, 32)}}, false, false},
    };
    for (const Case &c : cases) {
        Bytes file = IconFile(c.images);
        std::vector<IconImage> images;
        size_t failed;
        ASSERT_EQ(ICON_FILE_OK, ReadIconFile(file.data(), file.size(), &images, &failed)) << c.name;
        EXPECT_EQ(c.small, IconHasUncompressedImage(images, 16)) << c.name;
        EXPECT_EQ(c.large, IconHasUncompressedImage(images, 32)) << c.name;
    }
}

TEST(IconFile, GroupNamesTheImagesInOrder)
{
    Bytes file = IconFile({{16, Bitmap(16, 4)}, {256, Png(256)}});
    std::vector<IconImage> images;
    size_t failed;
    ASSERT_EQ(ICON_FILE_OK, ReadIconFile(file.data(), file.size(), &images, &failed));
    Bytes group = IconGroupResource(images, 1);
    ASSERT_EQ(6u + 2 * 14, group.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), Bytes(group.begin(), group.begin() + 6));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Bytes(file.begin() + 6 + 16 * i, file.begin() + 6 + 16 * i + 12),
                  Bytes(group.begin() + 6 + 14 * i, group.begin() + 6 + 14 * i + 12));
        EXPECT_EQ(i + 1, size_t(group[6 + 14 * i + 12] | group[6 + 14 * i + 13] << 8));
    }
    // The group's reader, which finds the images a launcher's group names, reads the same layout.
    std::vector<uint16_t> ids;
    ASSERT_TRUE(ReadIconGroupIds(group.data(), group.size(), &ids));
    EXPECT_EQ(std::vector<uint16_t>({1, 2}), ids);
    EXPECT_FALSE(ReadIconGroupIds(group.data(), group.size() - 1, &ids)) << "a group cut short";
    Bytes empty = {0, 0, 1, 0, 0, 0};
    EXPECT_FALSE(ReadIconGroupIds(empty.data(), empty.size(), &ids)) << "a group of no image";
    EXPECT_FALSE(ReadIconGroupIds(group.data(), 5, &ids)) << "no whole header";
}

// A version block laid out as the build's resource compiler lays it out.
VersionNode Text(const std::u16string &key, const std::u16string &text)
{
    VersionNode node{key, 1, uint16_t(text.size() + 1), {}, {}};
    for (char16_t c : text + u'\0') {
        node.value.push_back(uint8_t(c));
        node.value.push_back(uint8_t(c >> 8));
    }
    return node;
}

VersionNode LauncherBlock()
{
    VersionNode table{u"040404b0", 1, 0, {}, {}};
    table.children = {Text(u"FileDescription", u"Driver Setup Program"), Text(u"FileVersion", u"1, 0, 0, 0"),
                      Text(u"LegalCopyright", u""), Text(u"ProductName", u"Driver Setup Program")};
    VersionNode strings{u"StringFileInfo", 1, 0, {}, {table}};
    VersionNode translation{u"Translation", 0, 4, {0x04, 0x04, 0xB0, 0x04}, {}};
    VersionNode vars{u"VarFileInfo", 1, 0, {}, {translation}};
    Bytes fixed;
    for (uint32_t word : {0xFEEF04BDu, 0x10000u, 0x10000u, 0u, 0x10000u, 0u, 0x17u, 0u, 4u, 1u, 0u, 0u, 0u})
        PutDword(&fixed, word);
    return VersionNode{u"VS_VERSION_INFO", 0, 52, fixed, {strings, vars}};
}

// The text of a string node's value up to its terminator (UTF-16, little-endian as x86 is).
std::u16string NodeText(const VersionNode &node)
{
    std::u16string text(node.value.size() / 2, u'\0');
    memcpy(&text[0], node.value.data(), 2 * text.size());
    return text.substr(0, text.find(u'\0'));
}

std::vector<std::u16string> Keys(const VersionNode &root)
{
    std::vector<std::u16string> keys;
    for (const VersionNode &node : root.children[0].children[0].children)
        keys.push_back(node.key + u"=" + NodeText(node));
    return keys;
}

TEST(VersionBlock, ReadsBackWhatItWrites)
{
    Bytes bytes = WriteVersionBlock(LauncherBlock());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.size(), size_t(bytes[0] | bytes[1] << 8));
    VersionNode root;
    ASSERT_TRUE(ReadVersionBlock(bytes.data(), bytes.size(), &root));
    EXPECT_EQ(bytes, WriteVersionBlock(root));
    EXPECT_EQ(Keys(LauncherBlock()), Keys(root));
}

TEST(VersionBlock, RefusesBlocksThatRunPastTheirBytes)
{
    Bytes good = WriteVersionBlock(LauncherBlock());
    Bytes longer = good;
    longer[0] = uint8_t(good.size() + 4);  // the root claims more than there is
    Bytes childPast = good;
    // The string table's length (its node follows the root's key, value and StringFileInfo's header and key).
    size_t table = 40 + 52 + 36;
    childPast[table] = 0xFF, childPast[table + 1] = 0x01;
    Bytes unterminated(good.begin(), good.begin() + 20);
    unterminated[0] = 20, unterminated[1] = 0;
    VersionNode root;
    EXPECT_TRUE(ReadVersionBlock(good.data(), good.size(), &root));
    EXPECT_FALSE(ReadVersionBlock(longer.data(), longer.size(), &root));
    EXPECT_FALSE(ReadVersionBlock(childPast.data(), childPast.size(), &root));
    EXPECT_FALSE(ReadVersionBlock(unterminated.data(), unterminated.size(), &root));
    EXPECT_FALSE(ReadVersionBlock(good.data(), 4, &root));
}

TEST(VersionBlock, BrandingSetsValuesAndAddsKeysInOrder)
{
    VersionNode root = LauncherBlock();
    VersionBranding branding{u"Acme Drivers", u"", u"Acme Ltd.", u"", true, u"Acme", true, {2, 1, 0, 65535}};
    ASSERT_TRUE(BrandVersionBlock(branding, &root));
    std::vector<std::u16string> expected = {
        u"CompanyName=Acme Ltd.", u"FileDescription=Driver Setup Program", u"FileVersion=2, 1, 0, 65535",
        u"InternalName=Acme", u"LegalCopyright=", u"ProductName=Acme Drivers", u"ProductVersion=2, 1, 0, 65535"};
    EXPECT_EQ(expected, Keys(root));
    uint32_t words[13];
    memcpy(words, root.value.data(), sizeof words);
    EXPECT_EQ(0x00020001u, words[2]);
    EXPECT_EQ(0x0000FFFFu, words[3]);
    EXPECT_EQ(0x00020001u, words[4]);
    EXPECT_EQ(0x0000FFFFu, words[5]);
    EXPECT_EQ(0x17u, words[6]);

    // A text that makes a node longer than 65535 bytes is refused when written.
    VersionBranding huge{std::u16string(40000, u'x'), u"", u"", u"", false, u"", false, {0, 0, 0, 0}};
    ASSERT_TRUE(BrandVersionBlock(huge, &root));
    EXPECT_TRUE(WriteVersionBlock(root).empty());

    VersionNode noFixed = LauncherBlock();
    noFixed.value.clear();
    EXPECT_FALSE(BrandVersionBlock(branding, &noFixed));
}

}  // namespace
