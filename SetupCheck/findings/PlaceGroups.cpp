/*
 * Gathers places under a shared key by a linear search, so groups keep the order they were begun
 * in, then turns each group into one finding: the first place becomes the finding's own and the
 * rest go to its further places. A new group gets its first name and place in the same call, so
 * the groups built here are never empty when their first place is read.
 */
#include "PlaceGroups.h"

#include "FindingText.h"

void AddToGroup(const std::wstring &key, FindingId id, PlatformClass platformClass, const std::wstring &one,
                const std::wstring &many, const std::wstring &name, const FindingPlace &place,
                std::vector<PlaceGroup> *groups)
{
    size_t at = 0;
    while (at < groups->size() && (*groups)[at].key != key)
        at++;
    if (at == groups->size()) {
        PlaceGroup group = {key, id, platformClass, one, many, {}, {}};
        groups->push_back(group);
    }
    PlaceGroup &group = (*groups)[at];
    // Once the platforms differ the group stays at PLATFORM_CLASS_NONE: a later place of either
    // platform differs from that value too and sets it again.
    if (group.platformClass != platformClass)
        group.platformClass = PLATFORM_CLASS_NONE;
    group.names.push_back(name);
    group.places.push_back(place);
}

void AddGroupedFindings(const std::vector<PlaceGroup> &groups, std::vector<Finding> *findings)
{
    for (size_t i = 0; i < groups.size(); i++) {
        const PlaceGroup &group = groups[i];
        std::wstring message = PlaceList(group.names) + (group.names.size() == 1 ? group.one : group.many);
        // What a list starts with, a sentence starts with too.
        if (!message.empty() && message[0] >= L'a' && message[0] <= L'z')
            message[0] = static_cast<WCHAR>(message[0] - L'a' + L'A');
        Finding &finding = AddRuleFinding(group.id, group.platformClass, group.places[0].folder, message, findings);
        finding.file = group.places[0].file;
        finding.line = group.places[0].line;
        finding.morePlaces.assign(group.places.begin() + 1, group.places.end());
    }
}

FindingPlace Place(const std::wstring &folder, const std::wstring &file, unsigned line)
{
    FindingPlace place = {folder, file, line ? line : 1};
    return place;
}
