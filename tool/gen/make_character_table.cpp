// make_character_table OUT: writes the C++ source of the tables of
// character_flags.h, the flags of every code point as the utf8proc and ICU
// it is linked with give them. The build runs it, so that the tool neither
// asks them at start-up nor loads ICU at all.

#include "character_flags.h"

#include <unicode/uchar.h>
#include <unicode/uversion.h>
#include <utf8proc.h>

#include <array>
#include <fstream>
#include <iostream>
#include <map>
#include <vector>

namespace {

namespace flags = kivrande::tool::character_flags;

template <typename Values>
void write_values(std::ostream& out, const Values& values)
{
    std::size_t written = 0;
    for (const auto value : values)
        out << static_cast<unsigned>(value) << (++written % 32 == 0 ? ",\n" : ",");
    if (written % 32 != 0)
        out << '\n';
}

// What Characters takes from a code point's value alone must hold for the
// flags of every code point.
bool values_hold(std::uint32_t c, std::uint8_t value)
{
    if (c > flags::last_space && (value & flags::space_bit) != 0) {
        std::cerr << "make_character_table: U+" << std::hex << c
                  << " is white space, after last_space\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_character_table OUT\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    out << "// Made by tool/gen/make_character_table.cpp at build time from utf8proc "
        << utf8proc_version() << " (Unicode " << utf8proc_unicode_version() << ") and ICU "
        << U_ICU_VERSION << " (Unicode " << U_UNICODE_VERSION << ").\n"
        << "// Do not edit: the build writes it again.\n"
        << "#include \"character_flags.h\"\n\n"
        << "namespace kivrande::tool::character_flags {\n\n";

    using Block = std::array<std::uint8_t, flags::block_size>;
    std::map<Block, std::uint16_t> numbers;
    std::vector<const Block*> blocks;
    std::uint16_t supplementary[2][flags::supplementary_blocks]{};
    out << "const std::uint8_t bmp[2][bmp_size] = {\n";
    for (const bool ambiguous_wide : {false, true}) {
        std::vector<std::uint8_t> plane(flags::bmp_size);
        for (std::uint32_t c = 0; c < flags::bmp_size; ++c) {
            plane[c] = flags::look_up(static_cast<std::int32_t>(c), ambiguous_wide);
            if (!values_hold(c, plane[c]))
                return 1;
        }
        out << "{\n";
        write_values(out, plane);
        out << "},\n";
        for (std::uint32_t b = 0; b < flags::supplementary_blocks; ++b) {
            Block values{};
            for (std::uint32_t i = 0; i < flags::block_size; ++i) {
                const std::uint32_t c = flags::bmp_size + b * flags::block_size + i;
                values[i] = flags::look_up(static_cast<std::int32_t>(c), ambiguous_wide);
                if (!values_hold(c, values[i]))
                    return 1;
            }
            const auto [at, added] = numbers.try_emplace(values, static_cast<std::uint16_t>(blocks.size()));
            if (added)
                blocks.push_back(&at->first);
            supplementary[ambiguous_wide ? 1 : 0][b] = at->second;
        }
    }
    out << "};\n\nconst std::uint16_t supplementary[2][supplementary_blocks] = {\n";
    for (const auto& numbers_of_mode : supplementary) {
        out << "{\n";
        write_values(out, numbers_of_mode);
        out << "},\n";
    }
    out << "};\n\nconst std::uint8_t block[][block_size] = {\n";
    for (const Block* values : blocks) {
        out << "{\n";
        write_values(out, *values);
        out << "},\n";
    }
    out << "};\n\n}  // namespace kivrande::tool::character_flags\n";
    out.close();
    if (!out) {
        std::cerr << "make_character_table: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
