// The branded copy as a file: where its temporary goes, whether it would be
// the input itself, and its PE checksum once its resources are written.
#ifndef SETUPBRAND_BRANDED_FILE_H
#define SETUPBRAND_BRANDED_FILE_H

#include <windows.h>

#include <string>

// The largest launcher or icon file the branding reads: far past any real one.
static const size_t kMaxBrandInput = 64 * 1024 * 1024;

// Whether the two paths name one file (an output that exists and is the input).
BOOL IsSameFile(const std::wstring &a, const std::wstring &b);

// The folder part of `path` ("." when it has none), where the output's temporary file goes.
std::wstring FolderOf(const std::wstring &path);

// Sets the PE checksum of the file at `path` to the one Windows computes.
BOOL UpdateImageChecksum(const std::wstring &path);

#endif
