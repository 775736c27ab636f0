// Who a program says it is and who signed it: its version block, which
// Explorer's properties show, and the signer of its Authenticode signature,
// which the elevation prompt names as the publisher.
#ifndef SETUPCHECK_PROGRAM_IDENTITY_H
#define SETUPCHECK_PROGRAM_IDENTITY_H

#include <windows.h>

#include <string>

enum SignatureState {
    SIGNATURE_NONE = 0,     // no signature in the file
    SIGNATURE_SIGNED,       // a signature whose signer certificate was found
    SIGNATURE_BROKEN,       // signed, but the file was changed since: the digest no longer matches
    SIGNATURE_UNREADABLE    // something there that Windows' calls cannot read as one
};

struct ProgramIdentity {
    bool hasVersionBlock = false;
    std::wstring product;      // ProductName
    std::wstring description;  // FileDescription, the prompt's "Program name"
    std::wstring company;      // CompanyName, empty when the block has none
    std::wstring version;      // the fixed file version, "1.0.0.0"
    SignatureState signature = SIGNATURE_NONE;
    std::wstring signer;       // the signer certificate's name, for SIGNATURE_SIGNED and _BROKEN
};

// Reads the version block (through the version calls) and the signature
// (through crypt32's message and certificate calls) of the file at `path`.
// The file is only read; whether the signer is trusted is left to the
// machine that runs it.
void GetProgramIdentity(LPCWSTR path, ProgramIdentity *identity);

// The signature of the file at `path` and, when signed, its signer's name.
SignatureState GetSignatureState(LPCWSTR path, std::wstring *signer);

// Whether a launcher with this description and product name still shows the
// generic name in the elevation prompt and Explorer: either one unchanged.
BOOL HasGenericNames(LPCWSTR description, LPCWSTR product);

// The generic name itself, as the built launcher carries it.
LPCWSTR GetGenericLauncherName(void);

#endif
