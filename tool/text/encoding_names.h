// Which encoding a name stands for, as iconv's names spell it: in any case,
// with or without - and _.
#pragma once

#include <string>
#include <string_view>

namespace kivrande::tool {

// The name with its case and its - and _ taken out, by which two names of
// one encoding compare equal.
std::string encoding_key(std::string_view name);

// What the tool knows of an encoding beyond what iconv says of it.
enum class Family {
    utf8,
    euc_jp,          // EUC-JP itself, as glibc's charmap has it
    euc_jp_related,  // EUC-JP-MS, EUC-JISX0213: EUC-JP's lengths, other codes
    shift_jis,       // Shift_JIS and its relatives: a length from the first byte
    other,
};

Family family_of(std::string_view name);

// Whether a character's length follows from its first byte, as glibc's
// converters of the family read it.
inline bool lengths_from_lead(Family family)
{
    return family == Family::euc_jp || family == Family::euc_jp_related ||
           family == Family::shift_jis;
}

}  // namespace kivrande::tool
