#include "StateNames.h"

#include "InstallerFile.h"

static const char *InstallerStateName(int state)
{
    switch (state) {
    case INSTALLER_STARTS:
        return "starts";
    case INSTALLER_MISSING:
        return "missing";
    case INSTALLER_FOLDER:
        return "folder";
    case INSTALLER_EMPTY:
        return "empty";
    case INSTALLER_NOT_A_PROGRAM:
        return "not-a-program";
    case INSTALLER_WRONG_MACHINE:
        return "wrong-machine";
    }
    return "unreadable";
}

// The item's state as the launcher meets it: a path too long to start comes first.
const char *ItemStateName(const ItemFacts &item)
{
    return item.installer.size() >= MAX_PATH ? "path-too-long" : InstallerStateName(item.installerState);
}

const char *PlatformStateName(int state)
{
    switch (state) {
    case PLATFORM_FOLDER_LISTED:
        return "listed";
    case PLATFORM_FOLDER_MISSING:
        return "missing";
    case PLATFORM_FOLDER_IS_FILE:
        return "file";
    case PLATFORM_FOLDER_UNREADABLE:
        return "unreadable";
    }
    return "listing-failed";
}

const char *SignatureStateName(int state)
{
    switch (state) {
    case SIGNATURE_NONE:
        return "none";
    case SIGNATURE_SIGNED:
        return "signed";
    case SIGNATURE_BROKEN:
        return "broken";
    }
    return "unreadable";
}

const char *AutoPlayProgramStateName(int state)
{
    switch (state) {
    case AUTOPLAY_PROGRAM_NONE:
        return "none";
    case AUTOPLAY_PROGRAM_MISSING:
        return "missing";
    case AUTOPLAY_PROGRAM_LAUNCHER:
        return "launcher";
    }
    return "other";
}
