// The launcher's resources as the branding reads, changes and writes them
// back: every type, name and language, by Windows' resource calls.
#ifndef SETUPBRAND_LAUNCHER_RESOURCES_H
#define SETUPBRAND_LAUNCHER_RESOURCES_H

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "IconFile.h"
#include "VersionBlock.h"

// A resource type or name: a number, or a text when `text` is not empty.
struct ResourceName {
    WORD id;
    std::wstring text;
};

// One resource of the image: what the update writes back.
struct Resource {
    ResourceName type;
    ResourceName name;
    WORD language;
    std::vector<uint8_t> bytes;
};

// Reads every resource of the launcher at `path`; FALSE, with `error` saying
// why, when it is no Setup.exe the branding can rewrite.
BOOL ReadLauncherResources(const std::wstring &path, std::vector<Resource> *resources, std::wstring *error);

// Sets the branding's values in every language's version block; FALSE, with
// `error` saying why, when a block cannot take them.
BOOL BrandVersionBlocks(const VersionBranding &branding, std::vector<Resource> *resources, std::wstring *error);

// Puts the icon file's images in place of the icon group's: RT_ICON 1, 2, ...
// in the group's language, and the group naming them. The resources are
// those ReadLauncherResources accepted.
void ReplaceIcon(const std::vector<uint8_t> &iconFile, const std::vector<IconImage> &images,
                 std::vector<Resource> *resources);

// Writes `resources` as the only resources of the file at `path`, by Windows'
// resource update calls; FALSE, with the file as it was, when one fails.
BOOL WriteResources(const std::wstring &path, const std::vector<Resource> &resources);

#endif
