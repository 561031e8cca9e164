/*
 * Holds the fixed table of subcommands and two ways to reach it: the whole table as a span, for a
 * caller that goes through the commands, and a lookup for one that has a command's name. Each row
 * joins a command's texts to the options it takes and to the function that makes it, so a caller
 * can pick a row, read from it which options apply and what width to fall back on, and then call
 * its make with the settings and the context. Both functions hand out the same constant array,
 * which has internal linkage, and neither makes a command itself.
 */
#include "commands.h"

#include "command_makers.h"
#include "messages.h"

namespace kivrande::tool {

namespace {

using Width = CommandInfo::Width;
using Formats = CommandInfo::Formats;

// Each row fills CommandInfo by position, so its values must keep the order of the members: after
// the texts come width, default width, formats, the flags for hang, phrases, rules and cue
// options, and the maker. Two flags swapped would still compile. For check, false, true, true,
// false means no --hang, then --phrases, then --select with --column-unit, and no cue options. The
// default width is also written out in the help text (80 for check, fold and show, 75 for fill, 26
// for subtitles), so a change to one needs the same change in the other. Rows with Width::none
// carry 0.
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
     "  split  a break inside a URL or path that fits a row of its own, or inside\n"
     "         a katakana word where fill would end the row elsewhere; with\n"
     "         --phrases, inside a phrase or a kanji word where fill --phrases\n"
     "         would cut less\n"
     "  loose  a row, not its paragraph's last, on which fill would put more of\n"
     "         what follows within the width\n"
     "  space  white space at a row's end\n"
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
     Width::optional, 80, Formats::output, false, true, true, false, make_check},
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
     Width::none, 0, Formats::output, false, false, false, false, make_classes},
    {"fold", N_("break lines to fit COLUMNS (default 80) where the line rules allow"),
     N_("usage: kivrande fold [-w COLUMNS] [--hang] [--phrases] [OPTION...] [FILE...]\n"
     "Breaks each line into rows of at most COLUMNS display columns (default 80;\n"
     "kanji and kana take 2, a tab runs to the next multiple of 8). A row may end\n"
     "between two characters whose _wdbindf_ binding is below 6, and in white\n"
     "space, unless the characters on either side of it, not both ASCII, bind at\n"
     "6; never inside a word of letters, digits and marks that are not wide (café,\n"
     "Москва), nor inside a grapheme cluster (marks, emoji, flags). A path or a\n"
     "dotfile (/usr, ./configure, .profile) may begin a row after white space or\n"
     "Japanese text, a negation (!^From) after white space. Of these places the\n"
     "last within the width is taken, and the white space at it dropped; nothing\n"
     "else changes. Where join would not give the line back there (it puts a\n"
     "space between Japanese and Latin text that had none), the last place\n"
     "before it that join undoes is taken while the row stays more than 3/4\n"
     "full; where it would split a katakana word, the place before the word is\n"
     "taken on the same terms. So is one where the row after it, not the line's\n"
     "last, would be left at most 3/4 full, and both rows are then fuller than\n"
     "that. No row begins\n"
     "with what reads as a list item or a quote (\"- \", \"1. \", \"> \"). Where\n"
     "there is no such place, the last place within the width is taken; a URL or\n"
     "path that does not fit a row by itself breaks after / or -, or before ? &\n"
     "# =, on the row it begins where that row would be left at most 3/4 full;\n"
     "anything else at the width. A line's indentation stays with what follows\n"
     "it, and every row of a CRLF line ends in CRLF.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"
     "      --hang           let 、。，． hang past the width (2 columns; ､｡ 1)\n"
     "      --phrases        in Japanese text, end rows between two phrases\n"
     "                       (see phrases) where the row leaves at most 1/8 of\n"
     "                       the width unused, and split no katakana or kanji\n"
     "                       word where the row has another place to end\n"),
     Width::optional, 80, Formats::none, true, true, false, false, make_fold},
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
     "row of a paragraph ends as its first line does (LF or CRLF). Each run of\n"
     "white space becomes what join puts between the characters on either side\n"
     "of it: one space, or nothing (after 、, between two kana). A row ends where\n"
     "join undoes the break wherever it has such a place, so filling filled text\n"
     "changes nothing; a word, URL or path wider than a row runs past the width\n"
     "on a row of its own, never cut. As an editor's filter: Vim\n"
     ":set formatprg=kivrande\\ fill, then gq; Emacs M-| kivrande fill RET with\n"
     "C-u to replace the region.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"
     "      --hang           let 、。，． hang past the width (2 columns; ､｡ 1)\n"
     "      --phrases        in Japanese text, choose each paragraph's breaks\n"
     "                       together, for the fewest unused columns, phrases\n"
     "                       cut (see phrases) and katakana and kanji words split\n"),
     Width::optional, 75, Formats::none, true, true, false, false, make_fill},
    {"join", N_("join the lines of each paragraph"),
     N_("usage: kivrande join [OPTION...] [FILE...]\n"
     "Joins the lines of each paragraph into one line; blank lines separate\n"
     "paragraphs and are kept. White space at the end of a line and at the start\n"
     "of the next is removed, and what Japanese typography writes goes between\n"
     "the two characters that meet: nothing after 、。，． and closing brackets,\n"
     "before an opening bracket or inside —— and …… (文。abc, see「this」); a space\n"
     "where a letter or digit of an alphabetic script meets a kana, a kanji or\n"
     "another letter (日本語 English, Москва и), and between two characters that\n"
     "are neither ASCII nor Japanese; elsewhere _wddelim_ of the two: a space\n"
     "beside English words, nothing inside Japanese text. A line that begins with\n"
     "a form feed begins a paragraph.\n"),
     Width::none, 0, Formats::none, false, false, false, false, make_join},
    {"words", N_("one word per line"),
     N_("usage: kivrande words [OPTION...] [FILE...]\n"
     "Writes one word per line. A word is a maximal run of characters of the same\n"
     "word class (_wdchkind_); white space separates words and is not written.\n"
     "So \"kivrande\" and \"123\" are one word, \"ひらがな\" another, and the kanji\n"
     "and the hiragana of \"日本語です\" are two.\n"),
     Width::none, 0, Formats::none, false, false, false, false, make_words},
    {"phrases", N_("one phrase per line, where BudouX's Japanese model divides the text"),
     N_("usage: kivrande phrases [OPTION...] [FILE...]\n"
     "Writes the phrases of each line one per row, and an empty row after the\n"
     "line's last. The phrases are BudouX's (version 0.10.4, its Japanese model):\n"
     "the gap before a character is a boundary where the model's scores for the\n"
     "characters, pairs and triples around it add up to more than 0. Every\n"
     "character is written, white space included, as it was read.\n"),
     Width::none, 0, Formats::none, false, false, false, false, make_phrases},
    {"show", N_("wrap lines at exactly COLUMNS (default 80), as a terminal does"),
     N_("usage: kivrande show [-w COLUMNS] [OPTION...] [FILE...]\n"
     "Lays each line out as a terminal COLUMNS wide (default 80) would: rows of\n"
     "exactly COLUMNS columns, no line rules. A multicolumn character that does\n"
     "not fit the rest of a row moves to the next row, and every column it leaves\n"
     "empty is written as the filler _mcfiller_ gives (MC_FILLER, default ~). Tabs\n"
     "become spaces.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"),
     Width::optional, 80, Formats::none, false, false, false, false, make_show},
    {"subtitles", N_("lay out the text of each cue of a SubRip or WebVTT file again"),
     N_("usage: kivrande subtitles [-w COLUMNS] [--max-lines N] [--shape balanced|bottom]\n"
     "           [--format srt|vtt] [--max-cps R] [OPTION...] [FILE...]\n"
     "Lays out the text of each cue of a SubRip (.srt) or WebVTT (.vtt) file again:\n"
     "its lines are joined as join joins them and broken where fold may break them,\n"
     "between phrases (see phrases) where it can, into at most N lines (default 2)\n"
     "of at most COLUMNS columns (default 26: 13 kanji or kana); in the fewest\n"
     "lines, and of those in the most even. Lines that begin with a dialogue dash\n"
     "(- ‐ －) keep one speaker a line. Markup (<i>, <font ...>, {\\an8}, WebVTT's\n"
     "tags and timestamps) takes no columns and is never split; &amp; and the like\n"
     "take the columns of their character. All else goes out as read: sequence\n"
     "numbers, timings and cue settings, NOTE, STYLE and REGION blocks, blank\n"
     "lines. A file whose first line is WEBVTT is read as WebVTT, any other as\n"
     "SubRip. A cue that needs more lines is laid out in as few as it can be and\n"
     "reported; a cue with a bad timing, and a file that is no subtitle file, are\n"
     "reported and written as read. Reports make the exit status 1.\n"
     "  -w, --width COLUMNS      the columns of a line, at least 1\n"
     "      --max-lines N        the most lines of a cue, at least 1\n"
     "      --shape balanced|bottom  the lines as even as the breaks allow\n"
     "                           (default), or so with the lower line the longer\n"
     "      --format srt|vtt     read every file as SubRip, or as WebVTT\n"
     "      --max-cps R          report too a cue that shows more than R characters\n"
     "                           a second, white space and markup not counted\n"),
     Width::optional, 26, Formats::subtitles, false, false, false, true, make_subtitles},
};

}  // namespace

// The span takes its length from the array, so a row added to the table reaches callers with no
// count to update. It refers to the rows instead of copying them; as the array has static storage,
// the span, and pointers to its elements, stay good until the program ends. Rows come in the order
// they are written, which is not alphabetical (fold stands before fill, and join after both), so a
// list made by walking the span has that order unless the caller sorts it. The summary and help in
// a row are still the English originals, for the caller to translate when it shows them.
std::span<const CommandInfo> command_table() { return commands; }

// Compares the name with that of one row after another and gives the address of the first that is
// equal. Equality here is of length and of every character, so neither a prefix nor another case
// will do: "fol" and "Fold" both find nothing, and nor does an empty name, as no row has one. Were
// two rows given the same name, the later could not be reached from here, though it would still be
// in the span of command_table(). The pointer goes into the static table: the caller does not own
// it, must not delete it, and may keep it.
const CommandInfo* find_command(std::string_view name)
{
    // The loop variable has to be a reference, because its address is what the function returns.
    // With a copy in its place the comparison would work as before, but the pointer would be to a
    // local object gone by the time the caller used it. For "fold" the loop passes over check and
    // classes and returns the address of the third row, &commands[2]. A search from the start each
    // time is enough for a table this short, and it leaves the rows free to stand in whatever
    // order suits a reader.
    for (const CommandInfo& command : commands)
        if (command.name == name)
            return &command;
    // Reached only when no row has the name, as with "folds", which differs from "fold" in length.
    // No default command is put in its place and no exception is thrown, so a caller must test the
    // pointer before it reads a member or calls make through it, and it is for the caller to tell
    // the user that the name is unknown.
    return nullptr;
}

}  // namespace kivrande::tool
