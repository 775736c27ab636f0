#include "BrandOptions.h"

#include "CommandLine.h"

// The longest name a version block gets: Explorer shows no more.
static const size_t kMaxText = 256;

const WCHAR kBrandUsage[] =
    L"Usage: SetupBrand.exe SETUP_EXE --out FILE [--icon ICO] [--product TEXT]\n"
    L"                      [--description TEXT] [--company TEXT] [--copyright TEXT]\n"
    L"                      [--internal-name TEXT] [--version A.B.C.D]\n"
    L"\n"
    L"Writes FILE, a copy of the launcher SETUP_EXE with the icon, the names and the\n"
    L"version given; everything else stays as it is. SETUP_EXE is never changed.\n"
    L"\n"
    L"  --out FILE            the branded copy (replaced if it exists, unless it is\n"
    L"                        read-only: then it is refused, as cp refuses it)\n"
    L"  --icon ICO            the program's icon, from an icon file; Windows XP draws\n"
    L"                        only its uncompressed (not PNG) 16x16 and 32x32 images;\n"
    L"                        PNG images of 256 pixels and more may be of any size\n"
    L"  --product TEXT        ProductName, shown in the file's properties\n"
    L"  --description TEXT    FileDescription, the program's name in the elevation\n"
    L"                        prompt once it is signed\n"
    L"  --company TEXT        CompanyName\n"
    L"  --copyright TEXT      LegalCopyright (may be empty)\n"
    L"  --internal-name TEXT  InternalName\n"
    L"  --version A.B.C.D     the file's and the product's version, numbers and texts\n"
    L"  --help                this text\n"
    L"\n"
    L"Each option takes its value as --option VALUE or as --option=VALUE.\n"
    L"A signed SETUP_EXE loses its signature: FILE is written unsigned; sign it\n"
    L"afterwards (kit/sign.sh on Linux, signtool sign /fd SHA256 on Windows).\n"
    L"\n"
    L"Exit code: 0 written, 1 the output could not be written, 2 wrong arguments or\n"
    L"an input that cannot be used.\n";

static std::u16string Utf16(const std::wstring &text)
{
    return std::u16string(text.begin(), text.end());
}

// A.B.C.D, each part 0 to 65535.
static BOOL ParseVersion(const std::wstring &text, uint16_t version[4])
{
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part) {
            if (at >= text.size() || text[at] != L'.')
                return FALSE;
            ++at;
        }
        unsigned long n = 0;
        size_t start = at;
        while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && at - start < 5)
            n = n * 10 + (text[at++] - L'0');
        if (at == start || n > 0xFFFF)
            return FALSE;
        version[part] = static_cast<uint16_t>(n);
    }
    return at == text.size();
}

// A name for the version block: not too long, no control characters.
static BOOL CheckText(const std::wstring &option, const std::wstring &text, BOOL mayBeEmpty, std::wstring *error)
{
    if (text.empty() && !mayBeEmpty) {
        *error = option + L" needs a text that is not empty";
        return FALSE;
    }
    if (text.size() > kMaxText) {
        *error = option + L" is longer than " + std::to_wstring(kMaxText) + L" characters";
        return FALSE;
    }
    for (wchar_t c : text) {
        if (c < 0x20 || c == 0x7F) {
            *error = option + L" holds a control character (a line break or a tab)";
            return FALSE;
        }
    }
    return TRUE;
}

BOOL AsksForBrandUsage(int argc, const wchar_t *const *argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::wstring(argv[i]) == L"--help")
            return TRUE;
    return FALSE;
}

// Puts the value of the option `name` into `request`; FALSE with `error` when it is wrong.
static BOOL SetBrandOption(const std::wstring &name, const std::wstring &value, BrandRequest *request,
                           std::wstring *error)
{
    VersionBranding &b = request->branding;
    if (name == L"--out") {
        request->output = value;
    } else if (name == L"--icon") {
        request->icon = value;
    } else if (name == L"--product" || name == L"--description" || name == L"--company" ||
               name == L"--internal-name") {
        if (!CheckText(name, value, FALSE, error))
            return FALSE;
        std::u16string &field = name == L"--product"       ? b.product
                                : name == L"--description" ? b.description
                                : name == L"--company"     ? b.company
                                                           : b.internalName;
        field = Utf16(value);
    } else if (name == L"--copyright") {
        if (!CheckText(name, value, TRUE, error))
            return FALSE;
        b.copyright = Utf16(value);
        b.hasCopyright = true;
    } else {
        if (!ParseVersion(value, b.version)) {
            *error = L"--version takes four numbers from 0 to 65535, as 2.1.0.7, not " + value;
            return FALSE;
        }
        b.hasVersion = true;
    }
    return TRUE;
}

BOOL ParseBrandArguments(int argc, const wchar_t *const *argv, BrandRequest *request, std::wstring *error)
{
    request->branding = VersionBranding();
    static const LPCWSTR kOptions[] = {L"--out", L"--icon", L"--product", L"--description",
                                       L"--company", L"--copyright", L"--internal-name", L"--version"};
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg.size() < 2 || arg.compare(0, 2, L"--") != 0) {
            if (!request->input.empty()) {
                *error = L"one SETUP_EXE only (" + arg + L" is a second)";
                return FALSE;
            }
            request->input = arg;
            continue;
        }
        std::wstring value;
        size_t which;
        OptionMatch match = MatchOneOfOptions(argc, argv, &i, kOptions, sizeof(kOptions) / sizeof(kOptions[0]),
                                              &which, &value);
        if (match != OPTION_VALUE) {
            *error = match == OPTION_NO_VALUE ? arg + L" needs a value" : L"unknown option " + arg;
            return FALSE;
        }
        if (!SetBrandOption(kOptions[which], value, request, error))
            return FALSE;
    }
    if (request->input.empty()) {
        *error = L"no SETUP_EXE given";
        return FALSE;
    }
    if (request->output.empty()) {
        *error = L"no --out FILE given (the input is never changed in place)";
        return FALSE;
    }
    return TRUE;
}
