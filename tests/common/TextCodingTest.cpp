// The JSON values of the report, the SARIF log, the probe and the test
// helpers, and the UTF-8 they are written in.
#include <gtest/gtest.h>

#include "JsonText.h"
#include "TextCoding.h"

TEST(TextCoding, JsonStringsAndTheirUtf8)
{
    struct Case {
        const wchar_t *text;
        const wchar_t *json;
        const char *utf8;
    } cases[] = {
        {L"", L"\"\"", "\"\""},
        {L"say \"hi\" C:\\x", L"\"say \\\"hi\\\" C:\\\\x\"", "\"say \\\"hi\\\" C:\\\\x\""},
        // Every control character escaped, in lower-case hex; DEL and '/' are not.
        {L"a\nb\tc\x01\x1f\x7f/", L"\"a\\u000ab\\u0009c\\u0001\\u001f\x7f/\"",
         "\"a\\u000ab\\u0009c\\u0001\\u001f\x7f/\""},
        {L"Fran\x00e7\x0061is \x4e2d", L"\"Fran\x00e7\x0061is \x4e2d\"", "\"Fran\xc3\xa7\x61is \xe4\xb8\xad\""},
        // A pair of surrogates is one code point of four bytes.
        {L"\xd83d\xde00", L"\"\xd83d\xde00\"", "\"\xf0\x9f\x98\x80\""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(JsonString(c.text), c.json) << Utf8FromWide(c.text);
        EXPECT_EQ(JsonUtf8String(c.text), c.utf8) << Utf8FromWide(c.text);
    }
}

TEST(TextCoding, JsonValuesAndTheirSeparators)
{
    EXPECT_EQ(JsonStringOrNull(L""), L"null");
    EXPECT_EQ(JsonStringOrNull(L"a\"b"), L"\"a\\\"b\"");
    EXPECT_EQ(JsonNumber(-2147483648LL), L"-2147483648");
    EXPECT_EQ(JsonNumber(4294967295LL), L"4294967295");
    EXPECT_EQ(JsonBool(true) + JsonBool(false), L"truefalse");
    std::wstring array = L"[";
    for (const wchar_t *value : {L"1", L"{}", L"null"})
        AppendJsonValue(&array, value);
    EXPECT_EQ(array + L"]", L"[1,{},null]");
}

TEST(TextCoding, Utf8KeepsEmbeddedNulsAndReplacesALoneSurrogate)
{
    EXPECT_EQ(Utf8FromWide(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(Utf8FromWide(std::wstring(L"x\xd800y")), "x\xef\xbf\xbdy");
}

TEST(TextCoding, Utf8ReadsBackAndTellsWhatIsNoUtf8)
{
    struct Case {
        std::string bytes;
        std::wstring text;
        bool valid;
    } cases[] = {
        {"", L"", true},
        {"Fran\xc3\xa7\x61is \xe4\xb8\xad \xf0\x9f\x98\x80", L"Fran\x00e7\x0061is \x4e2d \xd83d\xde00", true},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3), true},
        {"a\xff" "b", L"a\xfffd" L"b", false},  // a byte UTF-8 never has
        {"a\xc3", L"a\xfffd", false},           // a sequence cut short
    };
    for (const Case &c : cases) {
        std::wstring text = L"left over";
        EXPECT_EQ(WideFromUtf8(c.bytes.data(), c.bytes.size(), &text) != FALSE, c.valid) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
        if (c.valid) {
            EXPECT_EQ(Utf8FromWide(text), c.bytes);
        }
    }
}
