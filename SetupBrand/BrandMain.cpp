// SetupBrand.exe SETUP_EXE --out FILE [options]: writes a copy of a built
// Setup.exe with the vendor's icon, names and version. The input is only read.
#include <windows.h>

#include <string>
#include <vector>

#include "BrandOptions.h"
#include "BrandedFile.h"
#include "ConsoleText.h"
#include "IconFile.h"
#include "ImageSignature.h"
#include "LauncherResources.h"
#include "WholeFile.h"

enum {
    EXIT_WRITTEN = 0,  // the output is written
    EXIT_FAILED = 1,   // the output could not be written
    EXIT_UNUSABLE = 2  // wrong arguments, or an input that cannot be used
};

// Past this, a launcher takes noticeably longer to copy and start from a slow
// medium or a download; the built one is some 60 KB.
static const uint64_t kLargeLauncher = 1024 * 1024;

static void Say(const std::wstring &message)
{
    WriteText(STD_ERROR_HANDLE, L"SetupBrand: " + message + L"\n");
}

static int Fail(int code, const std::wstring &message)
{
    Say(message);
    return code;
}

// The whole file at `path` as bytes; FALSE when it cannot be read.
static BOOL ReadInputFile(const std::wstring &path, std::vector<uint8_t> *bytes)
{
    std::string read;
    if (!ReadWholeFile(path.c_str(), kMaxBrandInput, &read))
        return FALSE;
    bytes->assign(read.begin(), read.end());
    return TRUE;
}

// Why an icon file is refused, for the message.
static std::wstring IconFileProblem(int result, size_t failedImage)
{
    std::wstring image = L"image " + std::to_wstring(failedImage + 1);
    switch (result) {
    case ICON_FILE_NOT_AN_ICON:
        return L"it is not an icon file (.ico)";
    case ICON_FILE_NO_IMAGES:
        return L"it holds no image";
    case ICON_FILE_CUT_DIRECTORY:
        return L"it is cut short in its list of images";
    case ICON_FILE_TRUNCATED:
        return L"it is cut short: " + image + L" runs past its end";
    default:
        return image + L" is neither a PNG nor an uncompressed bitmap of the size its list gives";
    }
}

// The launcher at `input`, whole and as resources; EXIT_WRITTEN when it can be
// branded, else the exit code, its message said.
static int ReadLauncher(const std::wstring &input, std::vector<uint8_t> *image, int *signature,
                        std::vector<Resource> *resources)
{
    if (!ReadInputFile(input, image))
        return Fail(EXIT_UNUSABLE, L"cannot read " + input);
    *signature = ReadImageSignature(image->data(), image->size());
    if (*signature == IMAGE_NOT_PE32_X86)
        return Fail(EXIT_UNUSABLE, input + L" is not a Setup.exe: it is not a 32-bit Windows program");
    if (*signature == IMAGE_CUT_SHORT)
        return Fail(EXIT_UNUSABLE, input + L" is cut short: its sections run past the end of the file, so "
                                           L"Windows would not start it, nor a copy branded from it; take the "
                                           L"launcher again whole");
    if (*signature == IMAGE_SIGNATURE_MISPLACED)
        return Fail(EXIT_UNUSABLE, input + L" has a certificate table that is not at its end; it cannot be rewritten");
    std::wstring error;
    if (!ReadLauncherResources(input, resources, &error))
        return Fail(EXIT_UNUSABLE, input + L" is not a Setup.exe: " + error);
    return EXIT_WRITTEN;
}

// The icon file at `path` and its images; EXIT_WRITTEN when it can be used,
// else the exit code, its message said. What Windows XP cannot draw is warned of.
static int ReadIcon(const std::wstring &path, std::vector<uint8_t> *iconFile, std::vector<IconImage> *images)
{
    if (!ReadInputFile(path, iconFile))
        return Fail(EXIT_UNUSABLE, L"cannot read the icon " + path);
    size_t failedImage;
    int result = ReadIconFile(iconFile->data(), iconFile->size(), images, &failedImage);
    if (result != ICON_FILE_OK)
        return Fail(EXIT_UNUSABLE, L"the icon " + path + L" cannot be used: " + IconFileProblem(result, failedImage));
    bool small = IconHasUncompressedImage(*images, 16), large = IconHasUncompressedImage(*images, 32);
    if (!small || !large)
        Say(L"warning: the icon " + path + L" has no uncompressed " +
            (small ? L"32x32" : large ? L"16x16" : L"16x16 and no uncompressed 32x32") +
            L" image: Windows XP, which the launcher runs on, draws no PNG image, so it shows a "
            L"scaled or a blank icon there; add the image as a bitmap");
    return EXIT_WRITTEN;
}

// Writes `image` with `resources` to `output`: beside it, then moved over it,
// so that the output appears whole or not at all. The exit code, its message said.
static int WriteBrandedCopy(const std::vector<uint8_t> &image, const std::vector<Resource> &resources,
                            const std::wstring &output)
{
    // As cp does without -f: a read-only file is kept, not replaced behind its owner's back.
    DWORD outputAttributes = GetFileAttributesW(output.c_str());
    if (outputAttributes != INVALID_FILE_ATTRIBUTES && !(outputAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (outputAttributes & FILE_ATTRIBUTE_READONLY))
        return Fail(EXIT_FAILED, output + L" exists and is read-only: it is not replaced; make it "
                                          L"writable or remove it first");
    WCHAR temporary[MAX_PATH];
    if (!GetTempFileNameW(FolderOf(output).c_str(), L"brd", 0, temporary))
        return Fail(EXIT_FAILED, L"cannot write into the folder of " + output);
    BOOL ok = WriteWholeFile(temporary, std::string(image.begin(), image.end()));
    if (ok && !WriteResources(temporary, resources)) {
        Say(L"the resource update failed (error " + std::to_wstring(GetLastError()) + L")");
        ok = FALSE;
    }
    ok = ok && UpdateImageChecksum(temporary);
    if (ok && !MoveFileExW(temporary, output.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        DWORD moveError = GetLastError();
        DeleteFileW(temporary);
        return Fail(EXIT_FAILED, L"cannot write " + output +
                                     (outputAttributes != INVALID_FILE_ATTRIBUTES &&
                                              (outputAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                          ? L": a folder of that name is there"
                                          : L" (error " + std::to_wstring(moveError) + L")"));
    }
    if (!ok) {
        DeleteFileW(temporary);
        return Fail(EXIT_FAILED, L"cannot write " + output);
    }
    return EXIT_WRITTEN;
}

int wmain(int argc, wchar_t **argv)
{
    if (AsksForBrandUsage(argc, argv)) {
        WriteText(STD_OUTPUT_HANDLE, kBrandUsage);
        return EXIT_WRITTEN;
    }
    BrandRequest request;
    std::wstring error;
    if (!ParseBrandArguments(argc, argv, &request, &error)) {
        Say(error);
        WriteText(STD_ERROR_HANDLE, kBrandUsage);
        return EXIT_UNUSABLE;
    }
    const std::wstring &input = request.input;
    std::vector<uint8_t> image;
    int signature = IMAGE_UNSIGNED;
    std::vector<Resource> resources;
    int status = ReadLauncher(input, &image, &signature, &resources);
    if (status != EXIT_WRITTEN)
        return status;
    std::vector<uint8_t> iconFile;
    std::vector<IconImage> images;
    if (!request.icon.empty() && (status = ReadIcon(request.icon, &iconFile, &images)) != EXIT_WRITTEN)
        return status;
    if (!BrandVersionBlocks(request.branding, &resources, &error))
        return Fail(EXIT_UNUSABLE, error);
    if (!request.icon.empty())
        ReplaceIcon(iconFile, images, &resources);
    if (IsSameFile(input, request.output))
        return Fail(EXIT_UNUSABLE, L"--out names the input itself; the input is never changed in place");

    if (signature == IMAGE_SIGNED) {
        StripImageSignature(&image);
        Say(L"warning: " + input + L" is signed, and the signature does not cover a changed file: "
            L"the output is written unsigned; sign it again (kit/sign.sh FILE CERT.p12 PASSWORD_FILE on Linux, "
            L"signtool sign /fd SHA256 on Windows)");
    }
    if ((status = WriteBrandedCopy(image, resources, request.output)) != EXIT_WRITTEN)
        return status;
    WIN32_FILE_ATTRIBUTE_DATA written = {};
    if (GetFileAttributesExW(request.output.c_str(), GetFileExInfoStandard, &written)) {
        uint64_t size = (static_cast<uint64_t>(written.nFileSizeHigh) << 32) | written.nFileSizeLow;
        if (size > kLargeLauncher)
            Say(L"warning: " + request.output + L" is " + std::to_wstring(size) + L" bytes (" +
                std::to_wstring((size + 512 * 1024) / (1024 * 1024)) + L" MiB), the icon's images " +
                std::to_wstring(iconFile.size()) + L" of them: every user copies and starts that much from "
                L"the disc or the download; a 256x256 PNG image is the largest Windows shows");
    }
    WriteText(STD_OUTPUT_HANDLE, L"branded: " + request.output + L"\n");
    return EXIT_WRITTEN;
}
