// libFuzzer entry for the branding's readers of outside bytes: the icon file
// and the version block, each given the same input. Built natively with
// AddressSanitizer and UndefinedBehaviorSanitizer.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "IconFile.h"
#include "VersionBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<IconImage> images;
    size_t failed = 0;
    int result = ReadIconFile(data, size, &images, &failed);
    if (result < ICON_FILE_OK || result > ICON_FILE_BAD_IMAGE)
        abort();
    if (result == ICON_FILE_OK) {
        for (const IconImage &image : images)
            if (image.offset > size || image.size > size - image.offset)
                abort();
        std::vector<uint8_t> group = IconGroupResource(images, 1);
        std::vector<uint16_t> ids;
        if (group.size() != 6 + 14 * images.size() || !ReadIconGroupIds(group.data(), group.size(), &ids) ||
            ids.size() != images.size())
            abort();
    }
    // A launcher's icon group is read by the same layout.
    std::vector<uint16_t> ids;
    if (ReadIconGroupIds(data, size, &ids) && (ids.empty() || size < 6 + 14 * ids.size()))
        abort();

    // A block read is written back as one that reads again to the same bytes.
    VersionNode root;
    if (ReadVersionBlock(data, size, &root)) {
        std::vector<uint8_t> written = WriteVersionBlock(root);
        if (!written.empty()) {
            VersionNode again;
            if (!ReadVersionBlock(written.data(), written.size(), &again) || WriteVersionBlock(again) != written)
                abort();
        }
    }
    return 0;
}
