#include "commands.h"

#include "command_makers.h"
#include "messages.h"

namespace kivrande::tool {

namespace {

using Width = CommandInfo::Width;

const CommandInfo commands[] = {
    {"check", N_("report the rows that break a rule of the layout, as editors read it"),
     // xgettext:no-c-format (Vim's % is the file's name)
     N_("usage: kivrande check [-w COLUMNS] [--phrases] [--format text|json]\n"
     "                      [--select RULES] [--column-unit byte|character|display]\n"
     "                      [OPTION...] [FILE...]\n"
     "Reads the text as fill does (paragraphs, quote prefixes, indentation, list\n"
     "items) and reports each place where its rows, as they stand, break a rule of\n"
     "the layout that fold and fill make, one line each, in the form editors read:\n"
     "  FILE:LINE:COLUMN: RULE: message\n"
     "It changes no file and writes nothing else. The rules:\n"
     "  width  a row wider than COLUMNS (default 80), counted as fold counts them\n"
     "  start  a row that begins with what the line rules keep from a row's start\n"
     "         (、。」ー, small kana, ...) or with a mark that goes on the character\n"
     "         before it\n"
     "  end    a row that ends with what they keep from a row's end (「（ ...)\n"
     "  split  a break inside a word of letters (Москва), inside a URL or path\n"
     "         that fits a row of its own, or inside a katakana word where fill\n"
     "         would end the row elsewhere; with --phrases, inside a phrase or a\n"
     "         kanji word where fill --phrases would cut less\n"
     "  loose  a row, not its paragraph's last, on which fill would put more of\n"
     "         what follows within the width\n"
     "  space  white space at a row's end, or a break where the rows, joined, get\n"
     "         a space after 、。 or a closing bracket, or before an opening one\n"
     "A row's start and end are judged only beside another row of its paragraph.\n"
     "COLUMN is 1 for a line's first byte and counts the line's bytes in UTF-8,\n"
     "whatever the file's encoding, as Vim's quickfix list does: after\n"
     ":set makeprg=kivrande\\ check\\ -w\\ 72\\ % and :make, :cnext lands on the\n"
     "character at fault. For Emacs's M-x compile, which counts the columns a\n"
     "terminal shows, give --column-unit display. The exit status is 1 where\n"
     "anything was reported; the count of each rule's findings goes to standard\n"
     "error at the end.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"
     "      --phrases        judge split and loose rows as fill --phrases lays them\n"
     "      --format json    JSON Lines, keys file, line, column, rule, message (in\n"
     "                       English) and row (the line as read)\n"
     "      --select RULES   report only these rules, separated by commas\n"
     "      --column-unit byte|character|display\n"
     "                       what COLUMN counts: bytes in UTF-8 (default),\n"
     "                       characters, or columns as a terminal shows them\n"),
     Width::optional, 80, true, false, true, true, make_check},
    {"classes", N_("one row per character: its word class, binding and delimiter"),
     N_("usage: kivrande classes [--format text|json] [OPTION...] [FILE...]\n"
     "One row per character, tab-separated:\n"
     "  LINE:COLUMN  CHARACTER  U+XXXX  CLASS LABEL  BINDING  DELIMITER\n"
     "CLASS is _wdchkind_ of the character; BINDING is _wdbindf_ and DELIMITER\n"
     "_wddelim_ (quoted) of the character and the next one on its line; the last\n"
     "character of a line has none and shows - for both. Characters that would\n"
     "not show are written as \\t, \\r or \\uXXXX. COLUMN counts characters.\n"
     "  --format json  JSON Lines, keys line, column, character, code, class,\n"
     "                 label, binding, delimiter (null after a line's last character);\n"
     "                 a line written as read: line, column, error, bytes (in hex)\n"),
     Width::none, 0, true, false, false, false, make_classes},
    {"fold", N_("break lines to fit COLUMNS (default 80) where the line rules allow"),
     N_("usage: kivrande fold [-w COLUMNS] [--hang] [--phrases] [OPTION...] [FILE...]\n"
     "Breaks each line into rows of at most COLUMNS display columns (default 80;\n"
     "kanji and kana take 2, a tab runs to the next multiple of 8). A row may end\n"
     "between two characters whose _wdbindf_ binding is below 6, and in white\n"
     "space, unless the characters on either side of it, not both ASCII, bind at\n"
     "6; never inside a word of letters, digits and marks that are not wide (café,\n"
     "Москва), nor inside a grapheme cluster (marks, emoji, flags). Of these\n"
     "places, the last within the width that join undoes is taken (white space\n"
     "where join puts a space, none where it puts nothing) and the white space at\n"
     "it is dropped; nothing else changes. No row begins with what reads as a\n"
     "list item or a quote (\"- \", \"1. \", \"> \"). Where there is no such\n"
     "place, the last place within the width is taken; a URL or path that does\n"
     "not fit a row by itself breaks after / or -, or before ? & # =, and\n"
     "anything else at the width. A line's indentation stays with what follows\n"
     "it, and every row of a CRLF line ends in CRLF.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"
     "      --hang           let 、。，． hang past the width (2 columns; ､｡ 1)\n"
     "      --phrases        in Japanese text, end rows between two phrases\n"
     "                       (see phrases) where the row stays more than 3/4\n"
     "                       full, and keep katakana and kanji words whole\n"),
     Width::optional, 80, false, true, true, false, make_fold},
    {"fill", N_("reflow paragraphs to at most COLUMNS (default 75), as fmt does"),
     N_("usage: kivrande fill [-w COLUMNS] [--hang] [--phrases] [OPTION...] [FILE...]\n"
     "Joins the lines of each paragraph as join does and folds the result as fold\n"
     "does, COLUMNS wide (default 75). A paragraph ends at a blank line, before a\n"
     "line that begins with a form feed, where its indentation or quote prefix\n"
     "(runs of > at the line's start, each before white space) changes, and before\n"
     "a list item (- * + 1. 1) (1) ・ （1） ① ...). An item's second line may be\n"
     "indented deeper: its rows after the first take that indentation, or line up\n"
     "under its text; a first-line indent of ideographic spaces (字下げ) stays on\n"
     "the first row. The quote prefix is on every row; a line whose quote prefix\n"
     "and indentation take 256 KiB or more is reported and written as read. Every\n"
     "row of a paragraph ends as its first line does (LF or CRLF). A word, URL or\n"
     "path wider than a row runs past the width whole, never cut, so filling\n"
     "filled text changes nothing. As an editor's filter: Vim\n"
     ":set formatprg=kivrande\\ fill, then gq; Emacs M-| kivrande fill RET with\n"
     "C-u to replace the region.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"
     "      --hang           let 、。，． hang past the width (2 columns; ､｡ 1)\n"
     "      --phrases        in Japanese text, choose each paragraph's breaks\n"
     "                       together, for the fewest unused columns, phrases\n"
     "                       cut (see phrases) and katakana and kanji words split\n"),
     Width::optional, 75, false, true, true, false, make_fill},
    {"join", N_("join the lines of each paragraph"),
     N_("usage: kivrande join [OPTION...] [FILE...]\n"
     "Joins the lines of each paragraph into one line; blank lines separate\n"
     "paragraphs and are kept. White space at the end of a line and at the start\n"
     "of the next is removed and _wddelim_ of the two characters that meet is put\n"
     "between them: a space beside English words, nothing inside Japanese text;\n"
     "a space wherever an ASCII character meets one that is not, also where\n"
     "_wddelim_ gives nothing (after 、 and 。, before 「 and “). A line that\n"
     "begins with a form feed begins a paragraph.\n"),
     Width::none, 0, false, false, false, false, make_join},
    {"words", N_("one word per line"),
     N_("usage: kivrande words [OPTION...] [FILE...]\n"
     "Writes one word per line. A word is a maximal run of characters of the same\n"
     "word class (_wdchkind_); white space separates words and is not written.\n"
     "So \"kivrande\" and \"123\" are one word, \"ひらがな\" another, and the kanji\n"
     "and the hiragana of \"日本語です\" are two.\n"),
     Width::none, 0, false, false, false, false, make_words},
    {"phrases", N_("one phrase per line, where BudouX's Japanese model divides the text"),
     N_("usage: kivrande phrases [OPTION...] [FILE...]\n"
     "Writes the phrases of each line one per row, and an empty row after the\n"
     "line's last. The phrases are BudouX's (version 0.10.4, its Japanese model):\n"
     "the gap before a character is a boundary where the model's scores for the\n"
     "characters, pairs and triples around it add up to more than 0. Every\n"
     "character is written, white space included, as it was read.\n"),
     Width::none, 0, false, false, false, false, make_phrases},
    {"show", N_("wrap lines at exactly COLUMNS (default 80), as a terminal does"),
     N_("usage: kivrande show [-w COLUMNS] [OPTION...] [FILE...]\n"
     "Lays each line out as a terminal COLUMNS wide (default 80) would: rows of\n"
     "exactly COLUMNS columns, no line rules. A multicolumn character that does\n"
     "not fit the rest of a row moves to the next row, and every column it leaves\n"
     "empty is written as the filler _mcfiller_ gives (MC_FILLER, default ~). Tabs\n"
     "become spaces.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"),
     Width::optional, 80, false, false, false, false, make_show},
};

}  // namespace

std::span<const CommandInfo> command_table() { return commands; }

const CommandInfo* find_command(std::string_view name)
{
    for (const CommandInfo& command : commands)
        if (command.name == name)
            return &command;
    return nullptr;
}

}  // namespace kivrande::tool
