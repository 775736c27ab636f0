#include "LauncherPrediction.h"

#include <vector>

#include "catalogue/LanguageCatalogue.h"
#include "package/ListingOutcome.h"

// The dialog's outcome of listing the items of `platform` in the order of
// `order` (indices into its items).
static void GetListingOutcome(const PlatformFacts &platform, const std::vector<size_t> &order, int systemCode,
                              ListingOutcome *outcome)
{
    InitListingOutcome(systemCode, outcome);
    for (size_t i = 0; i < order.size(); i++)
        UpdateListingOutcome(platform.items[order[i]].folder.c_str(), platform.items[order[i]].code, outcome);
}

static std::vector<size_t> ListingOrder(const PlatformFacts &platform)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < platform.items.size(); i++)
        order.push_back(i);
    return order;
}

// The index of the item in `folder`, or -1.
static int FindItemOfFolder(const PlatformFacts &platform, LPCWSTR folder)
{
    for (size_t i = 0; i < platform.items.size(); i++) {
        if (platform.items[i].folder == folder)
            return static_cast<int>(i);
    }
    return -1;
}

int PreselectedCode(const PlatformFacts &platform, int systemCode, const DisplayNames &names)
{
    if (platform.items.empty())
        return -1;
    ListingOutcome outcome;
    GetListingOutcome(platform, ListingOrder(platform), systemCode, &outcome);
    for (size_t i = 0; i < platform.items.size(); i++) {
        if (platform.items[i].code == outcome.preselection)
            return outcome.preselection;
    }
    // No item has it: the first item in the list's order, which the list
    // control sorts by its texts as the user's locale compares them.
    size_t first = 0;
    for (size_t i = 1; i < platform.items.size(); i++) {
        const std::wstring &a = names.shown[platform.items[i].code - LANGUAGE_CODE_FIRST];
        const std::wstring &b = names.shown[platform.items[first].code - LANGUAGE_CODE_FIRST];
        if (CompareStringW(GetUserDefaultLCID(), NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN)
            first = i;
    }
    return platform.items[first].code;
}

BOOL PredictCaption(const PlatformFacts &platform, std::wstring *caption)
{
    caption->clear();
    ListingOutcome outcome;
    GetListingOutcome(platform, ListingOrder(platform), LANGUAGE_CODE_ENGLISH, &outcome);
    int item = FindItemOfFolder(platform, outcome.captionFolder);
    if (item < 0)
        return FALSE;
    *caption = platform.items[static_cast<size_t>(item)].title;
    return TRUE;
}

BOOL PredictCaptionHere(const PlatformFacts &platform, std::wstring *caption)
{
    caption->clear();
    int item = FindItemOfFolder(platform, platform.lastListedHere.c_str());
    if (item < 0)
        return FALSE;
    *caption = platform.items[static_cast<size_t>(item)].titleHere;
    return TRUE;
}

BOOL PredictMediumCaption(const PlatformFacts &platform, MediumOrder order, std::wstring *caption, std::wstring *folder)
{
    caption->clear();
    folder->clear();
    std::vector<std::wstring> names;
    for (size_t i = 0; i < platform.items.size(); i++)
        names.push_back(platform.items[i].folder);
    ListingOutcome outcome;
    GetListingOutcome(platform, ListingOrderOnMedium(names, order), LANGUAGE_CODE_ENGLISH, &outcome);
    int item = FindItemOfFolder(platform, outcome.captionFolder);
    if (item < 0)
        return FALSE;
    *caption = platform.items[static_cast<size_t>(item)].title;
    *folder = outcome.captionFolder;
    return TRUE;
}
