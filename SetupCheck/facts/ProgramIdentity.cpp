#include "ProgramIdentity.h"

#include <wincrypt.h>
#include <imagehlp.h>
#include <softpub.h>
#include <wintrust.h>

#include <vector>

#include "ExecutableHeader.h"
#include "FileReading.h"
#include "GenericNames.h"
#include "InstallerFile.h"
#include "OwnedHandle.h"
#include "SystemLibrary.h"
#include "TimeStampToken.h"

static const WCHAR kGenericName[] = L"" SETUP_GENERIC_NAME;

// version.dll, wintrust.dll and crypt32.dll are no known DLLs: imported, they
// would be looked for first in the checker's own folder, which may be a
// package's; they are loaded from the system folder (LoadSystemLibrary).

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
    decltype(&CryptMsgControl) control;
    decltype(&CryptVerifyCertificateSignature) verifyCertificate;
    decltype(&CertVerifyTimeValidity) timeValidity;
    decltype(&CryptDecodeObject) decode;
    decltype(&CryptMsgOpenToDecode) openMessage;
    decltype(&CryptMsgUpdate) updateMessage;
};

// The time stamp attributes a signer info may carry: a PKCS #9 counter
// signature (its signing time is the stamp's) and an RFC 3161 token.
static const char kCounterSignature[] = "1.2.840.113549.1.9.6";
static const char kRfc3161Stamp[] = "1.3.6.1.4.1.311.3.3.1";
static const char kSigningTime[] = "1.2.840.113549.1.9.5";

SignatureState SignatureStateFromChecks(const SignatureChecks &checks)
{
    if (checks.dataAfterTable)
        return SIGNATURE_DATA_AFTER;
    if (!checks.digestMatches)
        return SIGNATURE_BROKEN;
    if (!checks.signatureVerifies || !checks.certificateVerifies)
        return SIGNATURE_TAMPERED;
    if (checks.timeValidity < 0)
        return SIGNATURE_NOT_YET_VALID;
    if (checks.timeValidity > 0)
        return SIGNATURE_EXPIRED;
    return SIGNATURE_SIGNED;
}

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
    OwnedModule library = LoadSystemLibrary(L"version.dll");
    if (!library.IsValid())
        return;
    HMODULE version = library.Get();
    VersionCalls calls = {GetLibraryCall<decltype(&GetFileVersionInfoSizeW)>(version, "GetFileVersionInfoSizeW"),
                          GetLibraryCall<decltype(&GetFileVersionInfoW)>(version, "GetFileVersionInfoW"),
                          GetLibraryCall<decltype(&VerQueryValueW)>(version, "VerQueryValueW")};
    if (calls.getSize && calls.getInfo && calls.query)
        ReadVersionNames(calls, path, identity);
}

// The signer info of `message`, whole, in `buffer`; NULL when it has none.
static const CMSG_SIGNER_INFO *GetSignerInfo(const CryptCalls &calls, HCRYPTMSG message, std::vector<BYTE> *buffer)
{
    DWORD size = 0;
    if (!calls.getParam(message, CMSG_SIGNER_INFO_PARAM, 0, NULL, &size) || size == 0)
        return NULL;
    buffer->resize(size);
    if (!calls.getParam(message, CMSG_SIGNER_INFO_PARAM, 0, buffer->data(), &size))
        return NULL;
    return reinterpret_cast<const CMSG_SIGNER_INFO *>(buffer->data());
}

// The time an RFC 3161 token (a signed message whose content is a TSTInfo) says it was made at.
static BOOL GetTokenTime(const CryptCalls &calls, const CRYPT_ATTR_BLOB &token, FILETIME *time)
{
    HCRYPTMSG message = calls.openMessage(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, 0, 0, NULL, NULL);
    if (message == NULL)
        return FALSE;
    ReleasedAtExit closeMessage([&] { calls.closeMessage(message); });
    BOOL found = FALSE;
    DWORD size = 0;
    if (calls.updateMessage(message, token.pbData, token.cbData, TRUE) &&
        calls.getParam(message, CMSG_CONTENT_PARAM, 0, NULL, &size) && size > 0) {
        std::vector<BYTE> content(size);
        size_t offset = 0, length = 0;
        DWORD timeSize = sizeof(*time);
        found = calls.getParam(message, CMSG_CONTENT_PARAM, 0, content.data(), &size) &&
                FindTimeStampTime(content.data(), size, &offset, &length) &&
                calls.decode(X509_ASN_ENCODING, X509_CHOICE_OF_TIME, content.data() + offset,
                             static_cast<DWORD>(length), 0, time, &timeSize);
    }
    return found;
}

// The time the signature was stamped at: an RFC 3161 token's time, or a
// PKCS #9 counter signature's signing time. Returns 0 without a time stamp, 1
// with one whose time is in `time`, -1 with one whose time cannot be read.
static int GetStampTime(const CryptCalls &calls, const CMSG_SIGNER_INFO *info, FILETIME *time)
{
    int stamped = 0;
    for (DWORD i = 0; i < info->UnauthAttrs.cAttr; i++) {
        const CRYPT_ATTRIBUTE &attribute = info->UnauthAttrs.rgAttr[i];
        if (lstrcmpA(attribute.pszObjId, kRfc3161Stamp) == 0 && attribute.cValue > 0) {
            if (GetTokenTime(calls, attribute.rgValue[0], time))
                return 1;
            stamped = -1;
        }
        if (lstrcmpA(attribute.pszObjId, kCounterSignature) != 0 || attribute.cValue == 0)
            continue;
        stamped = stamped == 0 ? -1 : stamped;
        DWORD size = 0;
        const CRYPT_ATTR_BLOB &value = attribute.rgValue[0];
        if (!calls.decode(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, PKCS7_SIGNER_INFO, value.pbData, value.cbData, 0,
                          NULL, &size))
            continue;
        std::vector<BYTE> buffer(size);
        if (!calls.decode(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, PKCS7_SIGNER_INFO, value.pbData, value.cbData, 0,
                          buffer.data(), &size))
            continue;
        const CMSG_SIGNER_INFO *counter = reinterpret_cast<const CMSG_SIGNER_INFO *>(buffer.data());
        for (DWORD a = 0; a < counter->AuthAttrs.cAttr; a++) {
            const CRYPT_ATTRIBUTE &signed_ = counter->AuthAttrs.rgAttr[a];
            DWORD timeSize = sizeof(*time);
            if (lstrcmpA(signed_.pszObjId, kSigningTime) == 0 && signed_.cValue > 0 &&
                calls.decode(X509_ASN_ENCODING, X509_CHOICE_OF_TIME, signed_.rgValue[0].pbData,
                             signed_.rgValue[0].cbData, 0, time, &timeSize))
                return 1;
        }
    }
    return stamped;
}

// A certificate's validity date, as "2026-12-30".
static std::wstring DateText(const FILETIME &time)
{
    SYSTEMTIME date;
    if (!FileTimeToSystemTime(&time, &date))
        return L"";
    WCHAR text[16];
    wsprintfW(text, L"%04u-%02u-%02u", date.wYear, date.wMonth, date.wDay);
    return text;
}

// The checks of the signature that do not depend on the file's other bytes:
// the signer's signature, the certificate's own, its time validity.
static void CheckSigner(const CryptCalls &calls, HCERTSTORE store, HCRYPTMSG message, const CMSG_SIGNER_INFO *info,
                        PCCERT_CONTEXT certificate, SignatureChecks *checks)
{
    checks->signatureVerifies = calls.control(message, 0, CMSG_CTRL_VERIFY_SIGNATURE, certificate->pCertInfo) != FALSE;
    checks->certificateVerifies = true;
    PCCERT_CONTEXT issuer = calls.findCertificate(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                  CERT_FIND_SUBJECT_NAME, &certificate->pCertInfo->Issuer, NULL);
    if (issuer != NULL) {
        ReleasedAtExit freeIssuer([&] { calls.freeCertificate(issuer); });
        checks->certificateVerifies =
            calls.verifyCertificate(0, X509_ASN_ENCODING, certificate->pbCertEncoded, certificate->cbCertEncoded,
                                    &issuer->pCertInfo->SubjectPublicKeyInfo) != FALSE;
    }
    FILETIME stampTime;
    int stamped = GetStampTime(calls, info, &stampTime);
    // A stamp whose time cannot be read is not held against the signature: Windows reads it.
    checks->timeValidity = stamped < 0 ? 0 : static_cast<int>(calls.timeValidity(stamped ? &stampTime : NULL,
                                                                                   certificate->pCertInfo));
}

// The name and validity of the certificate that signed `message`, from the
// certificates it carries, and the checks of its signer.
static BOOL ReadSigner(const CryptCalls &calls, HCERTSTORE store, HCRYPTMSG message, std::wstring *signer,
                       SignatureChecks *checks, std::wstring *validFrom, std::wstring *validTo)
{
    std::vector<BYTE> buffer;
    const CMSG_SIGNER_INFO *info = GetSignerInfo(calls, message, &buffer);
    if (info == NULL)
        return FALSE;
    CERT_INFO wanted = {};
    wanted.Issuer = info->Issuer;
    wanted.SerialNumber = info->SerialNumber;
    PCCERT_CONTEXT certificate = calls.findCertificate(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                        CERT_FIND_SUBJECT_CERT, &wanted, NULL);
    if (certificate == NULL)
        return FALSE;
    ReleasedAtExit freeCertificate([&] { calls.freeCertificate(certificate); });
    WCHAR name[256];
    DWORD length = calls.getName(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, NULL, name, 256);
    CheckSigner(calls, store, message, info, certificate, checks);
    *validFrom = DateText(certificate->pCertInfo->NotBefore);
    *validTo = DateText(certificate->pCertInfo->NotAfter);
    if (length <= 1)
        return FALSE;
    *signer = name;
    return TRUE;
}

// Whether the file's certificate table holds an entry, read or not.
static BOOL HasCertificateEntry(LPCWSTR path)
{
    OwnedFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    if (!file.IsValid())
        return FALSE;
    DWORD count = 0;
    return ImageEnumerateCertificates(file.Get(), CERT_SECTION_TYPE_ANY, &count, NULL, 0) && count > 0;
}

static SignatureState ReadSignature(const CryptCalls &calls, LPCWSTR path, std::wstring *signer,
                                    SignatureChecks *checks, std::wstring *validFrom, std::wstring *validTo)
{
    HCERTSTORE store = NULL;
    HCRYPTMSG message = NULL;
    DWORD encoding = 0, content = 0, format = 0;
    if (!calls.queryObject(CERT_QUERY_OBJECT_FILE, path, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                           CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, &store, &message, NULL)) {
        // No signature crypt32 reads: none at all, or an entry that holds none it can parse.
        return HasCertificateEntry(path) ? SIGNATURE_UNREADABLE : SIGNATURE_NONE;
    }
    ReleasedAtExit close([&] {
        calls.closeMessage(message);
        calls.closeStore(store, 0);
    });
    BOOL named = ReadSigner(calls, store, message, signer, checks, validFrom, validTo);
    return named ? SIGNATURE_SIGNED : SIGNATURE_UNREADABLE;
}

LONG VerifyFileTrust(LPCWSTR path)
{
    OwnedModule wintrust = LoadSystemLibrary(L"wintrust.dll");
    if (!wintrust.IsValid())
        return static_cast<LONG>(TRUST_E_PROVIDER_UNKNOWN);
    decltype(&WinVerifyTrust) verify = GetLibraryCall<decltype(&WinVerifyTrust)>(wintrust.Get(), "WinVerifyTrust");
    LONG result = static_cast<LONG>(TRUST_E_PROVIDER_UNKNOWN);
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
    return result;
}

// Whether the file's bytes no longer match the digest its signature holds:
// the one part of WinVerifyTrust's verdict that is the same on every machine
// (whether the signer is trusted is each machine's own; nothing is fetched).
static BOOL IsDigestBroken(LPCWSTR path)
{
    return VerifyFileTrust(path) == static_cast<LONG>(TRUST_E_BAD_DIGEST);
}

// Whether bytes follow the file's certificate table, which signing tools put at its end.
static BOOL HasDataAfterTable(LPCWSTR path)
{
    std::vector<BYTE> start = ReadFileStart(path, INSTALLER_HEADER_READ_SIZE);
    ExecutableRange table = {};
    WIN32_FILE_ATTRIBUTE_DATA file = {};
    if (!ReadCertificateTable(start.data(), start.size(), &table) ||
        !GetFileAttributesExW(path, GetFileExInfoStandard, &file))
        return FALSE;
    uint64_t size = (static_cast<uint64_t>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
    return size > table.offset + table.size;
}

SignatureState GetSignatureState(LPCWSTR path, std::wstring *signer, std::wstring *validFrom, std::wstring *validTo)
{
    signer->clear();
    std::wstring from, to;
    OwnedModule library = LoadSystemLibrary(L"crypt32.dll");
    if (!library.IsValid())
        return HasCertificateEntry(path) ? SIGNATURE_UNREADABLE : SIGNATURE_NONE;
    HMODULE crypt32 = library.Get();
    CryptCalls calls = {GetLibraryCall<decltype(&CryptQueryObject)>(crypt32, "CryptQueryObject"),
                        GetLibraryCall<decltype(&CryptMsgGetParam)>(crypt32, "CryptMsgGetParam"),
                        GetLibraryCall<decltype(&CryptMsgClose)>(crypt32, "CryptMsgClose"),
                        GetLibraryCall<decltype(&CertFindCertificateInStore)>(crypt32, "CertFindCertificateInStore"),
                        GetLibraryCall<decltype(&CertGetNameStringW)>(crypt32, "CertGetNameStringW"),
                        GetLibraryCall<decltype(&CertFreeCertificateContext)>(crypt32, "CertFreeCertificateContext"),
                        GetLibraryCall<decltype(&CertCloseStore)>(crypt32, "CertCloseStore"),
                        GetLibraryCall<decltype(&CryptMsgControl)>(crypt32, "CryptMsgControl"),
                        GetLibraryCall<decltype(&CryptVerifyCertificateSignature)>(crypt32, "CryptVerifyCertificateSignature"),
                        GetLibraryCall<decltype(&CertVerifyTimeValidity)>(crypt32, "CertVerifyTimeValidity"),
                        GetLibraryCall<decltype(&CryptDecodeObject)>(crypt32, "CryptDecodeObject"),
                        GetLibraryCall<decltype(&CryptMsgOpenToDecode)>(crypt32, "CryptMsgOpenToDecode"),
                        GetLibraryCall<decltype(&CryptMsgUpdate)>(crypt32, "CryptMsgUpdate")};
    SignatureChecks checks = {true, false, true, true, 0};
    SignatureState state = calls.queryObject && calls.getParam && calls.closeMessage && calls.findCertificate &&
                                   calls.getName && calls.freeCertificate && calls.closeStore && calls.control &&
                                   calls.verifyCertificate && calls.timeValidity && calls.decode &&
                                   calls.openMessage && calls.updateMessage
                               ? ReadSignature(calls, path, signer, &checks, &from, &to)
                               : SIGNATURE_UNREADABLE;
    if (state != SIGNATURE_SIGNED)
        return state;
    checks.digestMatches = !IsDigestBroken(path);
    checks.dataAfterTable = HasDataAfterTable(path);
    state = SignatureStateFromChecks(checks);
    if (validFrom != NULL)
        *validFrom = from;
    if (validTo != NULL)
        *validTo = to;
    return state;
}

SignatureState GetSignatureState(LPCWSTR path, std::wstring *signer)
{
    return GetSignatureState(path, signer, NULL, NULL);
}

void GetProgramIdentity(LPCWSTR path, ProgramIdentity *identity)
{
    *identity = ProgramIdentity();
    GetVersionNames(path, identity);
    identity->signature = GetSignatureState(path, &identity->signer, &identity->validFrom, &identity->validTo);
}
