// A version resource (RT_VERSION) as a tree of nodes, read from and written
// back to its bytes, and the branding of its values. Pure code over buffers,
// no system calls, so that it can be built and fuzzed on any host.
#ifndef SETUPBRAND_VERSION_BLOCK_H
#define SETUPBRAND_VERSION_BLOCK_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// One node: VS_VERSIONINFO, StringFileInfo, a string table, a string, VarFileInfo, Translation.
struct VersionNode {
    std::u16string key;
    uint16_t type;               // 1 text, 0 binary
    uint16_t valueLength;        // as stored: characters for text (terminator included), bytes for binary
    std::vector<uint8_t> value;  // the value's bytes
    std::vector<VersionNode> children;
};

// Reads the block in `bytes` (`size` bytes) into `root`; false when it is not
// a well-formed version block. Never reads outside the buffer.
bool ReadVersionBlock(const uint8_t *bytes, size_t size, VersionNode *root);

// The bytes of `root`, laid out as a resource compiler lays them out: each
// node's value and each child on a 4-byte boundary, a node's length without
// the padding after its last part. Empty when a length passes 65535 bytes.
// ReadVersionBlock followed by WriteVersionBlock gives the same bytes.
std::vector<uint8_t> WriteVersionBlock(const VersionNode &root);

// What the branding sets; a field left empty (or hasVersion false) stays as it is.
struct VersionBranding {
    std::u16string product;      // ProductName
    std::u16string description;  // FileDescription
    std::u16string company;      // CompanyName
    std::u16string copyright;    // LegalCopyright
    bool hasCopyright;           // the copyright may be set to an empty text
    std::u16string internalName; // InternalName
    bool hasVersion;
    uint16_t version[4];         // A.B.C.D: the file's and the product's fixed versions and strings
};

// Sets the branding's values in every string table of `root` and its fixed
// version numbers. A key the table lacks (CompanyName) is added where the
// table's keys, in their order, put it. False when `root` has no fixed part
// or no string table.
bool BrandVersionBlock(const VersionBranding &branding, VersionNode *root);

#endif
