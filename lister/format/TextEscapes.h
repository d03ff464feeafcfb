// The text escapes of the CSV, JSON and HTML records: what each format does to
// bytes of the file system (names, paths, link targets), which may be any bytes
// but "/" and NUL, valid UTF-8 or not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

// The length of the well-formed UTF-8 sequence starting at text[at] (Unicode's
// table of well-formed byte sequences: no overlong forms, no surrogates, nothing
// above U+10FFFF), 1 for ASCII; 0 where none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);

// Appends `text` as the inside of a JSON string (no quotes around it): '"' and
// '\' escaped, control bytes as \b \t \n \f \r or \u00XX (0x7F as \u007f), valid
// UTF-8 as it is, and each byte that is not part of valid UTF-8 as \udcXX, XX its
// value: the lone surrogate Python's "surrogateescape" decodes it to, so that
// os.fsencode(json.loads(record)["name"]) gives the bytes back.
void AppendJsonText(std::string& out, std::string_view text);

// Appends `text` as HTML text (in an element or an attribute's quotes): &, <, >,
// " and ' as references, valid UTF-8 as it is, each byte that is not part of it
// as U+FFFD and each control byte as its control picture (U+2400..U+241F, U+2421
// for 0x7F), as the window shows them.
void AppendHtmlText(std::string& out, std::string_view text);

// Whether a CSV field holding `field` must be quoted (RFC 4180): it holds a comma,
// a quote, or a control byte (CR and LF among them, which would end the record).
bool CsvNeedsQuotes(std::string_view field);
// Appends `field` quoted: between '"', each '"' in it doubled.
void AppendCsvQuoted(std::string& out, std::string_view field);

}  // namespace tavrin
