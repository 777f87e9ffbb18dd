// Reads the rich-text subset of the report pages into a Qt text document: groups, the font
// and colour tables, paragraphs, tab stops and tabs, bold, colour, font and size switches,
// and the escaped characters. Other control words are skipped, and groups marked "\*" are
// skipped whole. Text bytes are read as UTF-8, "\'hh" as a Latin-1 character.
#ifndef REPORTER_PAGES_RICH_TEXT_READER_H_
#define REPORTER_PAGES_RICH_TEXT_READER_H_

#include <QtGlobal>
#include <string_view>

QT_BEGIN_NAMESPACE
class QTextDocument;
QT_END_NAMESPACE

namespace zentralog {

// Replaces the document's contents with the text of `rtf`. False when `rtf` does not open
// with "{\rtf" or its groups do not balance; the document then holds what was read before
// the fault (for an unclosed group, everything).
bool readRichText(std::string_view rtf, QTextDocument& document);

// Twips per pixel at the 96 dots per inch the pages are measured in.
inline constexpr double kTwipsPerPixel = 15.0;

}  // namespace zentralog

#endif  // REPORTER_PAGES_RICH_TEXT_READER_H_
