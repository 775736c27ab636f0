// SetupBrand.exe's command line: the launcher to brand, the output, and the
// icon, names and version to put in.
#ifndef SETUPBRAND_BRAND_OPTIONS_H
#define SETUPBRAND_BRAND_OPTIONS_H

#include <windows.h>

#include <string>

#include "VersionBlock.h"

struct BrandRequest {
    std::wstring input;       // SETUP_EXE, only read
    std::wstring output;      // --out FILE
    std::wstring icon;        // --icon ICO; empty: the launcher's own icon
    VersionBranding branding; // the names and the version
};

// The usage, as --help prints it and a wrong command line ends with.
extern const WCHAR kBrandUsage[];

// Whether the arguments after the program's name ask for the usage.
BOOL AsksForBrandUsage(int argc, const wchar_t *const *argv);

// Reads the arguments after the program's name into `request`; FALSE, with
// `error` saying why, when they are wrong.
BOOL ParseBrandArguments(int argc, const wchar_t *const *argv, BrandRequest *request, std::wstring *error);

#endif
