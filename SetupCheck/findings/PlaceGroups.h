// One cause met at several places, gathered while the package is read so
// that it is said once, in one finding that lists its places.
#ifndef SETUPCHECK_PLACE_GROUPS_H
#define SETUPCHECK_PLACE_GROUPS_H

#include <string>
#include <vector>

#include "Findings.h"

struct PlaceGroup {
    std::wstring key;        // the finding's id and what its places share
    FindingId id;
    PlatformClass platformClass;       // PLATFORM_CLASS_NONE when the places are on both platforms
    std::wstring one, many;  // what follows the list of places, for one place and for several
    std::vector<std::wstring> names;  // each place as the message names it
    std::vector<FindingPlace> places;
};

// Adds `place` (named `name` in the message) to the group of `key`, made
// with `id` and its texts for one place and for several when it is new.
void AddToGroup(const std::wstring &key, FindingId id, PlatformClass platformClass,
                const std::wstring &one, const std::wstring &many, const std::wstring &name,
                const FindingPlace &place, std::vector<PlaceGroup> *groups);

// One finding per group, in the order the groups were begun.
void AddGroupedFindings(const std::vector<PlaceGroup> &groups, std::vector<Finding> *findings);

// A place whose line is at least 1.
FindingPlace Place(const std::wstring &folder, const std::wstring &file, unsigned line = 1);

#endif
