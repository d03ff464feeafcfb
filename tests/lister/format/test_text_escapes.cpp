// The escapes of the CSV, JSON and HTML records, and those records for what an
// entry that cannot be examined lacks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "lister/format/RecordFormat.h"
#include "lister/format/TextEscapes.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

TEST(Utf8Sequence, WellFormedOnly) {
    // The result is the length of the sequence, or 0 if it is not well formed. The second byte
    // decides several rows: E0 9F BF would be U+07FF, which fits in two bytes, ED A0 80 would be
    // the surrogate U+D800, and F4 90 80 80 would be U+110000. In the last row the third byte is a
    // letter and does not continue the sequence.
    const std::pair<std::string, std::size_t> cases[] = {
        {"a", 1},
        {"\xc3\xa9", 2},
        {"\xc2\x80", 2},
        {"\xc1\xbf", 0},  // overlong
        {"\xc3", 0},      // cut short
        {"\xe2\x82\xac", 3},
        {"\xe0\xa0\x80", 3},
        {"\xe0\x9f\xbf", 0},  // overlong
        {"\xed\x9f\xbf", 3},
        {"\xed\xa0\x80", 0},  // a surrogate
        {"\xf0\x90\x80\x80", 4},
        {"\xf0\x8f\xbf\xbf", 0},  // overlong
        {"\xf4\x8f\xbf\xbf", 4},
        {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xf5\x80\x80\x80", 0},
        {"\x80", 0},
        {"\xff", 0},
        {"\xe2\x82"
         "a",
         0},
    };
    for (const auto& [text, length] : cases) {
        EXPECT_EQ(Utf8SequenceAt(text, 0), length) << ::testing::PrintToString(text);
    }
}

TEST(JsonText, EscapesAndSurrogatesAsPythonDecodesThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"say \"hi\" \\o/", "say \\\"hi\\\" \\\\o/"},
        {"t\tn\nr\rb\bf\f", "t\\tn\\nr\\rb\\bf\\f"},
        {std::string("\x01\x1f\x7f", 3), "\\u0001\\u001f\\u007f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"bad\xff\xfe", "bad\\udcff\\udcfe"},
        {"half\xe2\x82", "half\\udce2\\udc82"},
        {"\xe2\x82\xe2\x82\xac", "\\udce2\\udc82\xe2\x82\xac"},
        {"\xed\xa0\x80", "\\udced\\udca0\\udc80"},
        {"\xc0\xaf", "\\udcc0\\udcaf"},
    };
    for (const auto& [text, json] : cases) {
        std::string out = "[";
        AppendJsonText(out, text);
        EXPECT_EQ(out, "[" + json) << ::testing::PrintToString(text);
    }
}

TEST(HtmlText, EscapedAndShownAsTheWindowShowsThem) {
    // Control bytes are shown as their Unicode pictures: a tab becomes U+2409, a newline U+240A
    // and 7F U+2421. A bad byte becomes U+FFFD, so unlike in JSON its value is lost.
    const std::pair<std::string, std::string> cases[] = {
        {"<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;"},
        {"a\tb\nc\x7f",
         "a\xe2\x90\x89"
         "b\xe2\x90\x8a"
         "c\xe2\x90\xa1"},
        {"bad\xff"
         "caf\xc3\xa9",
         "bad\xef\xbf\xbd"
         "caf\xc3\xa9"},
    };
    for (const auto& [text, shown] : cases) {
        std::string out;
        AppendHtmlText(out, text);
        EXPECT_EQ(out, shown) << ::testing::PrintToString(text);
    }
}

TEST(CsvField, QuotedOnlyWhereItMustBe) {
    // Inside quotes a quote is doubled, while line ends and tabs stay as they are. An empty field
    // needs no quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},           {"a,b", "\"a,b\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"cr\rlf\n", "\"cr\rlf\n\""}, {"tab\t", "\"tab\t\""}, {"", ""},
    };
    for (const auto& [field, written] : cases) {
        std::string out;
        if (CsvNeedsQuotes(field)) {
            AppendCsvQuoted(out, field);
        } else {
            out = field;
        }
        EXPECT_EQ(out, written) << ::testing::PrintToString(field);
    }
}

// One record of each format for a folder and for a file that could not be
// examined, with the document's start and end.
TEST(DocumentFormats, RecordsAndDocument) {
    test::ScopedTimeZone tz("UTC0");
    FolderEntry folder;
    folder.name = "sub";
    folder.attributes = kFolderAttribute;
    folder.mode = S_IFDIR | 0755;
    folder.modified = {1336115253, 0};
    FolderEntry locked;
    // One name that puts each format to work: the comma and quotes need CSV quoting, the quotes
    // need escaping in JSON and HTML, and the leading "=" matters to csvSafe.
    locked.name = "=x,\"y\"";
    locked.mode = S_IFREG;
    locked.missing = kExaminedDetails | EntryDetails::kTarget;
    struct Case {
        OutputFormat format;
        bool csvSafe;
        const char* folderRecord;
        const char* lockedRecord;
        const char* start;
        const char* end;
    };
    // With csvSafe an apostrophe goes before the "=" inside the quotes; the path starts with a
    // slash and is left alone. JSON writes null both for a folder's size and for an unknown value,
    // where CSV and HTML tell "-" from "?".
    const Case cases[] = {
        {OutputFormat::kCsv, false, "sub/,/d/sub,-,2012-05-04 07:07,folder",
         "\"=x,\"\"y\"\"\",\"/d/=x,\"\"y\"\"\",?,?,file",
         "\xef\xbb\xbfname,path,size,modified,type\r\n", ""},
        {OutputFormat::kCsv, true, "sub/,/d/sub,-,2012-05-04 07:07,folder",
         "\"'=x,\"\"y\"\"\",\"/d/=x,\"\"y\"\"\",?,?,file",
         "\xef\xbb\xbfname,path,size,modified,type\r\n", ""},
        {OutputFormat::kJson, false,
         "{\"name\":\"sub\",\"path\":\"/d/sub\",\"size\":null,\"modified\":\"2012-05-04 07:07\","
         "\"type\":\"folder\"}",
         "{\"name\":\"=x,\\\"y\\\"\",\"path\":\"/d/=x,\\\"y\\\"\",\"size\":null,\"modified\":null,"
         "\"type\":\"file\"}",
         "", ""},
        {OutputFormat::kHtml, false,
         "<tr><td>sub/</td><td>/d/sub</td><td class=\"n\">-</td><td>2012-05-04 07:07</td>"
         "<td>folder</td></tr>",
         "<tr><td>=x,&quot;y&quot;</td><td>/d/=x,&quot;y&quot;</td><td class=\"n\">?</td>"
         "<td>?</td><td>file</td></tr>",
         nullptr, "</tbody>\n</table>\n</body>\n</html>\n"},
    };
    for (const Case& c : cases) {
        ListingRequest request;
        request.columns = {Column::kName, Column::kPath, Column::kSize, Column::kModified,
                           Column::kType};
        request.format = c.format;
        // The header and byte order mark are requested for every format, yet the JSON document's
        // start has to remain empty.
        request.header = true;
        request.byteOrderMark = true;
        request.csvSafe = c.csvSafe;
        const auto format = RecordFormatFor(request);
        std::string text;
        format->makeFolderText("/d", text);
        std::string out;
        format->appendRecord(out, text, folder);
        EXPECT_EQ(out, c.folderRecord);
        // Needed because appendRecord adds to what is there; the folder's text is used again as it
        // is.
        out.clear();
        format->appendRecord(out, text, locked);
        EXPECT_EQ(out, c.lockedRecord);
        if (c.start != nullptr) {
            EXPECT_EQ(format->documentStart("/d"), c.start);
        } else {
            // A null start marks the HTML row, where just the title is checked, with a folder
            // whose name needs escaping.
            EXPECT_NE(format->documentStart("/d & <e>").find("<title>/d &amp; &lt;e&gt;</title>"),
                      std::string::npos);
        }
        EXPECT_EQ(format->documentEnd(), c.end);
    }
}

}  // namespace
}  // namespace tavrin
