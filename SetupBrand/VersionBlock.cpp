#include "VersionBlock.h"

#include <string.h>

static uint16_t Word(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
static size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

static const uint32_t kFixedSignature = 0xFEEF04BD;
static const size_t kFixedInfoSize = 52;
static const int kMaxDepth = 8;

// Reads the node at `offset` of the block [0, end); its own length bounds its children.
static bool ReadNode(const uint8_t *bytes, size_t offset, size_t end, int depth, VersionNode *node)
{
    if (depth > kMaxDepth || offset + 6 > end)
        return false;
    size_t length = Word(bytes + offset);
    node->valueLength = Word(bytes + offset + 2);
    node->type = Word(bytes + offset + 4);
    if (length < 6 || length > end - offset || node->type > 1)
        return false;
    size_t nodeEnd = offset + length, p = offset + 6;
    node->key.clear();
    for (;; p += 2) {
        if (p + 2 > nodeEnd)
            return false;
        char16_t c = static_cast<char16_t>(Word(bytes + p));
        if (c == 0)
            break;
        node->key.push_back(c);
    }
    p = Align4(p + 2);
    size_t valueBytes = node->type == 1 ? 2 * static_cast<size_t>(node->valueLength) : node->valueLength;
    if (valueBytes > 0 && (p > nodeEnd || valueBytes > nodeEnd - p))
        return false;
    node->value.assign(bytes + (valueBytes ? p : 0), bytes + (valueBytes ? p + valueBytes : 0));
    p += valueBytes;
    node->children.clear();
    for (p = Align4(p); p < nodeEnd; p = Align4(p)) {
        VersionNode child;
        if (!ReadNode(bytes, p, nodeEnd, depth + 1, &child))
            return false;
        p += Word(bytes + p);
        node->children.push_back(child);
    }
    return true;
}

bool ReadVersionBlock(const uint8_t *bytes, size_t size, VersionNode *root)
{
    if (size < 6 || Word(bytes) > size)
        return false;
    return ReadNode(bytes, 0, Word(bytes), 0, root);
}

static void PutWord(size_t at, size_t value, std::vector<uint8_t> *out)
{
    (*out)[at] = static_cast<uint8_t>(value);
    (*out)[at + 1] = static_cast<uint8_t>(value >> 8);
}

static void Pad4(size_t start, std::vector<uint8_t> *out)
{
    while ((out->size() - start) % 4)
        out->push_back(0);
}

// Appends `node` to `out`, whose node lengths count from `start` (4-aligned).
static bool WriteNode(const VersionNode &node, size_t start, std::vector<uint8_t> *out)
{
    size_t at = out->size();
    out->resize(at + 6);
    PutWord(at + 2, node.valueLength, out);
    PutWord(at + 4, node.type, out);
    for (char16_t c : node.key) {
        out->push_back(static_cast<uint8_t>(c));
        out->push_back(static_cast<uint8_t>(c >> 8));
    }
    out->push_back(0);
    out->push_back(0);
    Pad4(start, out);
    out->insert(out->end(), node.value.begin(), node.value.end());
    for (const VersionNode &child : node.children) {
        Pad4(start, out);
        if (!WriteNode(child, start, out))
            return false;
    }
    size_t length = out->size() - at;
    if (length > 0xFFFF)
        return false;
    PutWord(at, length, out);
    return true;
}

std::vector<uint8_t> WriteVersionBlock(const VersionNode &root)
{
    std::vector<uint8_t> out;
    if (!WriteNode(root, 0, &out))
        out.clear();
    return out;
}

static void SetText(const std::u16string &text, VersionNode *node)
{
    node->type = 1;
    node->valueLength = static_cast<uint16_t>(text.size() + 1);
    node->value.clear();
    for (char16_t c : text) {
        node->value.push_back(static_cast<uint8_t>(c));
        node->value.push_back(static_cast<uint8_t>(c >> 8));
    }
    node->value.push_back(0);
    node->value.push_back(0);
}

// Sets `key` in the string table, adding it before the first key that sorts after it.
static void SetString(const std::u16string &key, const std::u16string &text, VersionNode *table)
{
    std::vector<VersionNode>::iterator at = table->children.begin();
    for (; at != table->children.end(); ++at) {
        if (at->key == key) {
            SetText(text, &*at);
            return;
        }
        if (at->key > key)
            break;
    }
    VersionNode node;
    node.key = key;
    SetText(text, &node);
    table->children.insert(at, node);
}

// "1, 0, 0, 0": the form the build writes its version strings in.
static std::u16string VersionText(const uint16_t version[4])
{
    std::u16string text;
    for (int i = 0; i < 4; ++i) {
        if (i)
            text += u", ";
        std::u16string digits;
        unsigned n = version[i];
        do {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
            n /= 10;
        } while (n);
        text += digits;
    }
    return text;
}

static void PutDword(size_t at, uint32_t n, std::vector<uint8_t> *value)
{
    for (int i = 0; i < 4; ++i)
        (*value)[at + i] = static_cast<uint8_t>(n >> 8 * i);
}

bool BrandVersionBlock(const VersionBranding &branding, VersionNode *root)
{
    if (root->type != 0 || root->value.size() != kFixedInfoSize)
        return false;
    uint32_t signature;
    memcpy(&signature, root->value.data(), 4);  // little-endian, as the host and the file
    if (signature != kFixedSignature)
        return false;
    std::vector<VersionNode *> tables;
    for (VersionNode &child : root->children) {
        if (child.key != u"StringFileInfo")
            continue;
        for (VersionNode &table : child.children)
            tables.push_back(&table);
    }
    if (tables.empty())
        return false;
    if (branding.hasVersion) {
        uint32_t high = static_cast<uint32_t>(branding.version[0]) << 16 | branding.version[1];
        uint32_t low = static_cast<uint32_t>(branding.version[2]) << 16 | branding.version[3];
        // dwFileVersionMS, dwFileVersionLS, dwProductVersionMS, dwProductVersionLS.
        PutDword(8, high, &root->value);
        PutDword(12, low, &root->value);
        PutDword(16, high, &root->value);
        PutDword(20, low, &root->value);
    }
    for (VersionNode *table : tables) {
        if (!branding.company.empty())
            SetString(u"CompanyName", branding.company, table);
        if (!branding.description.empty())
            SetString(u"FileDescription", branding.description, table);
        if (branding.hasVersion)
            SetString(u"FileVersion", VersionText(branding.version), table);
        if (!branding.internalName.empty())
            SetString(u"InternalName", branding.internalName, table);
        if (branding.hasCopyright)
            SetString(u"LegalCopyright", branding.copyright, table);
        if (!branding.product.empty())
            SetString(u"ProductName", branding.product, table);
        if (branding.hasVersion)
            SetString(u"ProductVersion", VersionText(branding.version), table);
    }
    return true;
}
