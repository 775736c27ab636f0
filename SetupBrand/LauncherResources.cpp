#include "LauncherResources.h"

#include "OwnedHandle.h"
#include "res/resource.h"

// The resource types by number (the RT_ macros are pointers).
static const WORD kTypeIcon = 3, kTypeDialog = 5, kTypeIconGroup = 14, kTypeVersion = 16;

// The enumeration's state, handed through the callbacks' parameter.
struct ResourceSearch {
    HMODULE module;
    ResourceName type;
    ResourceName name;
    std::vector<Resource> *found;
    bool failed;  // a resource that is listed but cannot be loaded
};

static ResourceName NameFromPointer(LPCWSTR name)
{
    ResourceName result = {0, L""};
    if (IS_INTRESOURCE(name))
        result.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    else
        result.text = name;
    return result;
}

static LPCWSTR PointerFromName(const ResourceName &name)
{
    return name.text.empty() ? MAKEINTRESOURCEW(name.id) : name.text.c_str();
}

static BOOL CALLBACK AddLanguage(HMODULE module, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param)
{
    ResourceSearch *search = reinterpret_cast<ResourceSearch *>(param);
    HRSRC found = FindResourceExW(module, PointerFromName(search->type), PointerFromName(search->name), language);
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    const uint8_t *data = loaded ? static_cast<const uint8_t *>(LockResource(loaded)) : NULL;
    if (!data) {
        search->failed = true;
        return FALSE;
    }
    Resource resource = {search->type, search->name, language, std::vector<uint8_t>()};
    resource.bytes.assign(data, data + SizeofResource(module, found));
    search->found->push_back(resource);
    return TRUE;
}

static BOOL CALLBACK AddName(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    ResourceSearch *search = reinterpret_cast<ResourceSearch *>(param);
    search->name = NameFromPointer(name);
    return EnumResourceLanguagesW(module, PointerFromName(search->type), name, AddLanguage, param);
}

static BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR param)
{
    ResourceSearch *search = reinterpret_cast<ResourceSearch *>(param);
    search->type = NameFromPointer(type);
    return EnumResourceNamesW(module, type, AddName, param);
}

// Whether `resource` is the one of numbered `type` and `id`.
static BOOL IsResourceOf(const Resource &resource, WORD type, WORD id)
{
    return resource.type.text.empty() && resource.type.id == type && resource.name.text.empty() &&
           resource.name.id == id;
}

// The resource of numbered `type` and `id` in `language` (any language when 0), or NULL.
static Resource *FindResourceOf(std::vector<Resource> *resources, WORD type, WORD id, WORD language)
{
    for (Resource &resource : *resources)
        if (IsResourceOf(resource, type, id) && (language == 0 || resource.language == language))
            return &resource;
    return NULL;
}

static size_t CountResourcesOf(const std::vector<Resource> &resources, WORD type, WORD id)
{
    size_t count = 0;
    for (const Resource &resource : resources)
        count += IsResourceOf(resource, type, id);
    return count;
}

// Every resource of the image at `path`; FALSE when one cannot be read.
static BOOL EnumerateResources(const std::wstring &path, std::vector<Resource> *resources)
{
    resources->clear();
    OwnedModule module(LoadLibraryExW(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE));
    if (!module.IsValid())
        return FALSE;
    ResourceSearch search = {module.Get(), {0, L""}, {0, L""}, resources, false};
    // An image without resources fails the enumeration; the caller names what it lacks.
    EnumResourceTypesW(module.Get(), AddType, reinterpret_cast<LONG_PTR>(&search));
    return !search.failed;
}

BOOL ReadLauncherResources(const std::wstring &path, std::vector<Resource> *resources, std::wstring *error)
{
    if (!EnumerateResources(path, resources)) {
        *error = L"cannot read its resources";
        return FALSE;
    }
    if (!FindResourceOf(resources, kTypeDialog, IDD_SETUP_DIALOG, 0)) {
        *error = L"it has no language dialog (dialog " + std::to_wstring(IDD_SETUP_DIALOG) + L")";
        return FALSE;
    }
    if (CountResourcesOf(*resources, kTypeIconGroup, IDI_SETUP) != 1) {
        *error = L"it has no icon group " + std::to_wstring(IDI_SETUP) + L" in one language";
        return FALSE;
    }
    if (!FindResourceOf(resources, kTypeVersion, VS_VERSION_INFO, 0)) {
        *error = L"it has no version block";
        return FALSE;
    }
    for (const Resource &resource : *resources) {
        VersionNode root;
        if (resource.type.text.empty() && resource.type.id == kTypeVersion &&
            (!ReadVersionBlock(resource.bytes.data(), resource.bytes.size(), &root) ||
             WriteVersionBlock(root) != resource.bytes)) {
            *error = L"its version block (language " + std::to_wstring(resource.language) +
                     L") is not one it can rewrite";
            return FALSE;
        }
    }
    const std::vector<uint8_t> &group = FindResourceOf(resources, kTypeIconGroup, IDI_SETUP, 0)->bytes;
    std::vector<uint16_t> ids;
    if (!ReadIconGroupIds(group.data(), group.size(), &ids)) {
        *error = L"its icon group is damaged";
        return FALSE;
    }
    return TRUE;
}

BOOL BrandVersionBlocks(const VersionBranding &branding, std::vector<Resource> *resources, std::wstring *error)
{
    for (Resource &resource : *resources) {
        if (!IsResourceOf(resource, kTypeVersion, VS_VERSION_INFO))
            continue;
        VersionNode root;
        ReadVersionBlock(resource.bytes.data(), resource.bytes.size(), &root);
        if (!BrandVersionBlock(branding, &root)) {
            *error = L"its version block has no fixed part or no string table";
            return FALSE;
        }
        resource.bytes = WriteVersionBlock(root);
        if (resource.bytes.empty()) {
            *error = L"the texts given make the version block longer than 64 KiB";
            return FALSE;
        }
    }
    return TRUE;
}

void ReplaceIcon(const std::vector<uint8_t> &iconFile, const std::vector<IconImage> &images,
                 std::vector<Resource> *resources)
{
    Resource *groupResource = FindResourceOf(resources, kTypeIconGroup, IDI_SETUP, 0);
    WORD language = groupResource->language;
    std::vector<uint16_t> ids;
    ReadIconGroupIds(groupResource->bytes.data(), groupResource->bytes.size(), &ids);
    for (uint16_t id : ids) {
        for (size_t j = resources->size(); j-- > 0;) {
            const Resource &r = (*resources)[j];
            if (IsResourceOf(r, kTypeIcon, id) && r.language == language)
                resources->erase(resources->begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
    FindResourceOf(resources, kTypeIconGroup, IDI_SETUP, 0)->bytes = IconGroupResource(images, 1);
    for (size_t i = 0; i < images.size(); ++i) {
        Resource image = {{kTypeIcon, L""}, {static_cast<WORD>(i + 1), L""}, language,
                          std::vector<uint8_t>(iconFile.begin() + images[i].offset,
                                               iconFile.begin() + images[i].offset + images[i].size)};
        Resource *existing = FindResourceOf(resources, kTypeIcon, static_cast<WORD>(i + 1), language);
        if (existing)
            *existing = image;
        else
            resources->push_back(image);
    }
}

// Every resource is written anew rather than deleted one by one: Wine 8 keeps
// a resource that UpdateResourceW was told to delete.
BOOL WriteResources(const std::wstring &path, const std::vector<Resource> &resources)
{
    HANDLE update = BeginUpdateResourceW(path.c_str(), TRUE);
    if (!update)
        return FALSE;
    BOOL ok = TRUE;
    for (const Resource &r : resources)
        ok = ok && UpdateResourceW(update, PointerFromName(r.type), PointerFromName(r.name), r.language,
                                   const_cast<uint8_t *>(r.bytes.data()), static_cast<DWORD>(r.bytes.size()));
    // Discarding leaves the file as it was.
    return EndUpdateResourceW(update, ok ? FALSE : TRUE) && ok;
}
