/*
 * Reads who a program file says it is: the names and version in its version resource, and the
 * signer named in its embedded signature. GetProgramIdentity resets the record and then fills both
 * halves, which do not depend on each other. Failures are not reported as errors; a field that
 * could not be read keeps its reset value. GetSignatureState also serves alone, for the installers
 * in GetItemFacts, and the generic name kept here is what the launcher's findings compare with.
 */
#include "ProgramIdentity.h"

#include <wincrypt.h>
#include <imagehlp.h>

#include <vector>

#include "GenericNames.h"

// The L prefix extends to the literal joined to it, so the macro may be a narrow string literal.
static const WCHAR kGenericName[] = L"" SETUP_GENERIC_NAME;

LPCWSTR GetGenericLauncherName(void)
{
    return kGenericName;
}

BOOL HasGenericNames(LPCWSTR description, LPCWSTR product)
{
    // The comparison is case-sensitive and covers the whole string; one match of the two is
    // enough.
    return lstrcmpW(description, kGenericName) == 0 || lstrcmpW(product, kGenericName) == 0;
}

// One string of the block's first translation, or empty.
static std::wstring QueryVersionString(const std::vector<BYTE> &block, const WCHAR *table, LPCWSTR key)
{
    // The longest query here, for FileDescription, takes 16 + 8 + 1 + 15 = 40 characters and a
    // terminator.
    WCHAR query[96];
    wsprintfW(query, L"\\StringFileInfo\\%s\\%s", table, key);
    LPVOID value = NULL;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query, &value, &length) || value == NULL || length == 0)
        return L"";
    const WCHAR *text = static_cast<const WCHAR *>(value);
    // The length counts the terminator where the block has one.
    while (length > 0 && text[length - 1] == L'\0')
        length--;
    // Copies by length, as `text` points into the block, which GetVersionNames frees on return.
    return std::wstring(text, length);
}

static void GetVersionNames(LPCWSTR path, ProgramIdentity *identity)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return;
    // VerQueryValueW hands out pointers into this buffer, so it must outlive every query below.
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data()))
        return;
    // Set as soon as the block is read, even if it lacks the strings asked for later.
    identity->hasVersionBlock = true;

    VS_FIXEDFILEINFO *fixed = NULL;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID *>(&fixed), &length) && fixed != NULL &&
        length >= sizeof(VS_FIXEDFILEINFO)) {
        // Four 16-bit parts need at most 4 * 5 digits, 3 dots and a terminator, 24 in all. An MS
        // value of 0x00020001 gives "2.1" as the first two.
        WCHAR version[48];
        wsprintfW(version, L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
        identity->version = version;
    }

    // The strings of the first language the block names, as Explorer reads them.
    WCHAR table[16] = L"040904b0";
    WORD *translation = NULL;
    // Language 0x0409 with code page 0x04b0 gives "040904b0", which is also the table used when
    // the block names no translation.
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID *>(&translation),
                       &length) &&
        translation != NULL && length >= 2 * sizeof(WORD))
        wsprintfW(table, L"%04x%04x", translation[0], translation[1]);
    identity->product = QueryVersionString(block, table, L"ProductName");
    identity->description = QueryVersionString(block, table, L"FileDescription");
    identity->company = QueryVersionString(block, table, L"CompanyName");
}

// The name of the certificate that signed `message`, from the certificates it carries.
static BOOL GetSignerName(HCERTSTORE store, HCRYPTMSG message, std::wstring *signer)
{
    // The first call only asks for the size, the second fills the buffer.
    DWORD size = 0;
    if (!CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, NULL, &size) || size == 0)
        return FALSE;
    std::vector<BYTE> buffer(size);
    if (!CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size))
        return FALSE;
    const CMSG_SIGNER_INFO *info = reinterpret_cast<const CMSG_SIGNER_INFO *>(buffer.data());
    // CERT_FIND_SUBJECT_CERT matches on issuer and serial number, so only these two are set. They
    // point into `buffer`, which must live until the search is done.
    CERT_INFO wanted = {};
    wanted.Issuer = info->Issuer;
    wanted.SerialNumber = info->SerialNumber;
    PCCERT_CONTEXT certificate = CertFindCertificateInStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                            CERT_FIND_SUBJECT_CERT, &wanted, NULL);
    if (certificate == NULL)
        return FALSE;
    WCHAR name[256];
    DWORD length = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, NULL, name, 256);
    CertFreeCertificateContext(certificate);
    // The length counts the terminator, so 1 means an empty name.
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
    // With no index array the call only counts the entries.
    BOOL listed = ImageEnumerateCertificates(file, CERT_SECTION_TYPE_ANY, &count, NULL, 0);
    CloseHandle(file);
    return listed && count > 0;
}

int GetSignatureState(LPCWSTR path, std::wstring *signer)
{
    signer->clear();
    HCERTSTORE store = NULL;
    HCRYPTMSG message = NULL;
    DWORD encoding = 0, content = 0, format = 0;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                          CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, &store, &message, NULL)) {
        // No signature crypt32 reads: none at all, or an entry that holds none it can parse.
        return HasCertificateEntry(path) ? SIGNATURE_UNREADABLE : SIGNATURE_NONE;
    }
    // The signer's name is copied out before the message and store are closed; both are owned here
    // once the query succeeds.
    BOOL named = GetSignerName(store, message, signer);
    CryptMsgClose(message);
    CertCloseStore(store, 0);
    return named ? SIGNATURE_SIGNED : SIGNATURE_UNREADABLE;
}

void GetProgramIdentity(LPCWSTR path, ProgramIdentity *identity)
{
    *identity = ProgramIdentity();
    GetVersionNames(path, identity);
    identity->signature = GetSignatureState(path, &identity->signer);
}
