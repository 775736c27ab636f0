#include "ProgramIdentity.h"

#include <wincrypt.h>
#include <imagehlp.h>
#include <softpub.h>
#include <wintrust.h>

#include <vector>

#include "GenericNames.h"

static const WCHAR kGenericName[] = L"" SETUP_GENERIC_NAME;

// version.dll and crypt32.dll are no known DLLs: imported, they would be
// looked for first in the checker's own folder, which may be a package's.
// Loaded here from the system folder, with their own imports from there too.
static HMODULE LoadSystemLibrary(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + lstrlenW(name) >= MAX_PATH)
        return NULL;
    lstrcatW(path, L"\\");
    lstrcatW(path, name);
    return LoadLibraryExW(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// A function of `module` as the type `T`, or NULL.
template <typename T> static T GetCall(HMODULE module, const char *name)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)));
}

struct VersionCalls {
    decltype(&GetFileVersionInfoSizeW) getSize;
    decltype(&GetFileVersionInfoW) getInfo;
    decltype(&VerQueryValueW) query;
};

struct CryptCalls {
    decltype(&CryptQueryObject) queryObject;
    decltype(&CryptMsgGetParam) getParam;
    decltype(&CryptMsgClose) closeMessage;
    decltype(&CertFindCertificateInStore) findCertificate;
    decltype(&CertGetNameStringW) getName;
    decltype(&CertFreeCertificateContext) freeCertificate;
    decltype(&CertCloseStore) closeStore;
};

LPCWSTR GetGenericLauncherName(void)
{
    return kGenericName;
}

BOOL HasGenericNames(LPCWSTR description, LPCWSTR product)
{
    return lstrcmpW(description, kGenericName) == 0 || lstrcmpW(product, kGenericName) == 0;
}

// One string of the block's first translation, or empty.
static std::wstring QueryVersionString(const VersionCalls &calls, const std::vector<BYTE> &block, const WCHAR *table,
                                       LPCWSTR key)
{
    WCHAR query[96];
    wsprintfW(query, L"\\StringFileInfo\\%s\\%s", table, key);
    LPVOID value = NULL;
    UINT length = 0;
    if (!calls.query(block.data(), query, &value, &length) || value == NULL || length == 0)
        return L"";
    const WCHAR *text = static_cast<const WCHAR *>(value);
    // The length counts the terminator where the block has one.
    while (length > 0 && text[length - 1] == L'\0')
        length--;
    return std::wstring(text, length);
}

static void ReadVersionNames(const VersionCalls &calls, LPCWSTR path, ProgramIdentity *identity)
{
    DWORD ignored = 0;
    DWORD size = calls.getSize(path, &ignored);
    if (size == 0)
        return;
    std::vector<BYTE> block(size);
    if (!calls.getInfo(path, 0, size, block.data()))
        return;
    identity->hasVersionBlock = true;

    VS_FIXEDFILEINFO *fixed = NULL;
    UINT length = 0;
    if (calls.query(block.data(), L"\\", reinterpret_cast<LPVOID *>(&fixed), &length) && fixed != NULL &&
        length >= sizeof(VS_FIXEDFILEINFO)) {
        WCHAR version[48];
        wsprintfW(version, L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
        identity->version = version;
    }

    // The strings of the first language the block names, as Explorer reads them.
    WCHAR table[16] = L"040904b0";
    WORD *translation = NULL;
    if (calls.query(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID *>(&translation),
                       &length) &&
        translation != NULL && length >= 2 * sizeof(WORD))
        wsprintfW(table, L"%04x%04x", translation[0], translation[1]);
    identity->product = QueryVersionString(calls, block, table, L"ProductName");
    identity->description = QueryVersionString(calls, block, table, L"FileDescription");
    identity->company = QueryVersionString(calls, block, table, L"CompanyName");
}

static void GetVersionNames(LPCWSTR path, ProgramIdentity *identity)
{
    HMODULE version = LoadSystemLibrary(L"version.dll");
    if (version == NULL)
        return;
    VersionCalls calls = {GetCall<decltype(&GetFileVersionInfoSizeW)>(version, "GetFileVersionInfoSizeW"),
                          GetCall<decltype(&GetFileVersionInfoW)>(version, "GetFileVersionInfoW"),
                          GetCall<decltype(&VerQueryValueW)>(version, "VerQueryValueW")};
    if (calls.getSize && calls.getInfo && calls.query)
        ReadVersionNames(calls, path, identity);
    FreeLibrary(version);
}

// The name of the certificate that signed `message`, from the certificates it carries.
static BOOL GetSignerName(const CryptCalls &calls, HCERTSTORE store, HCRYPTMSG message, std::wstring *signer)
{
    DWORD size = 0;
    if (!calls.getParam(message, CMSG_SIGNER_INFO_PARAM, 0, NULL, &size) || size == 0)
        return FALSE;
    std::vector<BYTE> buffer(size);
    if (!calls.getParam(message, CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size))
        return FALSE;
    const CMSG_SIGNER_INFO *info = reinterpret_cast<const CMSG_SIGNER_INFO *>(buffer.data());
    CERT_INFO wanted = {};
    wanted.Issuer = info->Issuer;
    wanted.SerialNumber = info->SerialNumber;
    PCCERT_CONTEXT certificate = calls.findCertificate(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                        CERT_FIND_SUBJECT_CERT, &wanted, NULL);
    if (certificate == NULL)
        return FALSE;
    WCHAR name[256];
    DWORD length = calls.getName(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, NULL, name, 256);
    calls.freeCertificate(certificate);
    if (length <= 1)
        return FALSE;
    *signer = name;
    return TRUE;
}

// Whether the file's certificate table holds an entry, read or not.
static bool HasCertificateEntry(LPCWSTR path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD count = 0;
    BOOL listed = ImageEnumerateCertificates(file, CERT_SECTION_TYPE_ANY, &count, NULL, 0);
    CloseHandle(file);
    return listed && count > 0;
}

static SignatureState ReadSignature(const CryptCalls &calls, LPCWSTR path, std::wstring *signer)
{
    HCERTSTORE store = NULL;
    HCRYPTMSG message = NULL;
    DWORD encoding = 0, content = 0, format = 0;
    if (!calls.queryObject(CERT_QUERY_OBJECT_FILE, path, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                           CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, &store, &message, NULL)) {
        // No signature crypt32 reads: none at all, or an entry that holds none it can parse.
        return HasCertificateEntry(path) ? SIGNATURE_UNREADABLE : SIGNATURE_NONE;
    }
    BOOL named = GetSignerName(calls, store, message, signer);
    calls.closeMessage(message);
    calls.closeStore(store, 0);
    return named ? SIGNATURE_SIGNED : SIGNATURE_UNREADABLE;
}

// Whether the file's bytes no longer match the digest its signature holds:
// the one part of WinVerifyTrust's verdict that is the same on every machine
// (whether the signer is trusted is each machine's own; nothing is fetched).
static bool IsDigestBroken(LPCWSTR path)
{
    HMODULE wintrust = LoadSystemLibrary(L"wintrust.dll");
    if (wintrust == NULL)
        return false;
    decltype(&WinVerifyTrust) verify = GetCall<decltype(&WinVerifyTrust)>(wintrust, "WinVerifyTrust");
    LONG result = ERROR_SUCCESS;
    if (verify != NULL) {
        WINTRUST_FILE_INFO file = {};
        file.cbStruct = sizeof(file);
        file.pcwszFilePath = path;
        WINTRUST_DATA data = {};
        data.cbStruct = sizeof(data);
        data.dwUIChoice = WTD_UI_NONE;
        data.fdwRevocationChecks = WTD_REVOKE_NONE;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &file;
        data.dwStateAction = WTD_STATEACTION_VERIFY;
        data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL | WTD_REVOCATION_CHECK_NONE;
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        result = verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    }
    FreeLibrary(wintrust);
    return result == static_cast<LONG>(TRUST_E_BAD_DIGEST);
}

SignatureState GetSignatureState(LPCWSTR path, std::wstring *signer)
{
    signer->clear();
    HMODULE crypt32 = LoadSystemLibrary(L"crypt32.dll");
    if (crypt32 == NULL)
        return HasCertificateEntry(path) ? SIGNATURE_UNREADABLE : SIGNATURE_NONE;
    CryptCalls calls = {GetCall<decltype(&CryptQueryObject)>(crypt32, "CryptQueryObject"),
                        GetCall<decltype(&CryptMsgGetParam)>(crypt32, "CryptMsgGetParam"),
                        GetCall<decltype(&CryptMsgClose)>(crypt32, "CryptMsgClose"),
                        GetCall<decltype(&CertFindCertificateInStore)>(crypt32, "CertFindCertificateInStore"),
                        GetCall<decltype(&CertGetNameStringW)>(crypt32, "CertGetNameStringW"),
                        GetCall<decltype(&CertFreeCertificateContext)>(crypt32, "CertFreeCertificateContext"),
                        GetCall<decltype(&CertCloseStore)>(crypt32, "CertCloseStore")};
    SignatureState state = calls.queryObject && calls.getParam && calls.closeMessage && calls.findCertificate && calls.getName &&
                        calls.freeCertificate && calls.closeStore
                    ? ReadSignature(calls, path, signer)
                    : SIGNATURE_UNREADABLE;
    FreeLibrary(crypt32);
    if (state == SIGNATURE_SIGNED && IsDigestBroken(path))
        state = SIGNATURE_BROKEN;
    return state;
}

void GetProgramIdentity(LPCWSTR path, ProgramIdentity *identity)
{
    *identity = ProgramIdentity();
    GetVersionNames(path, identity);
    identity->signature = GetSignatureState(path, &identity->signer);
}
