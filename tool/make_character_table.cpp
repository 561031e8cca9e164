// make_character_table OUT: writes the C++ source of
// character_flags::bmp, the flags of every character of the Basic
// Multilingual Plane, as the utf8proc and ICU it is linked with give them.
// The build runs it, so that the tool starts without asking them 131072
// times.

#include "character_flags.h"

#include <unicode/uchar.h>
#include <unicode/uversion.h>
#include <utf8proc.h>

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    namespace flags = kivrande::tool::character_flags;
    if (argc != 2) {
        std::cerr << "usage: make_character_table OUT\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    out << "// Made by tool/make_character_table.cpp at build time from utf8proc "
        << utf8proc_version() << " (Unicode " << utf8proc_unicode_version() << ") and ICU "
        << U_ICU_VERSION << " (Unicode " << U_UNICODE_VERSION << ").\n"
        << "// Do not edit: the build writes it again.\n"
        << "#include \"character_flags.h\"\n\n"
        << "namespace kivrande::tool::character_flags {\n\n"
        << "const std::uint8_t bmp[2][bmp_size] = {\n";
    for (const bool ambiguous_wide : {false, true}) {
        out << "{\n";
        for (std::uint32_t c = 0; c < flags::bmp_size; ++c) {
            out << static_cast<unsigned>(flags::look_up(static_cast<std::int32_t>(c), ambiguous_wide))
                << ((c % 32 == 31) ? ",\n" : ",");
        }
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
