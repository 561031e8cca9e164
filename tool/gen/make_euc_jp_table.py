#!/usr/bin/env python3
"""Writes the tool's EUC-JP decoding table from glibc's own charmap.

    make_euc_jp_table.py CHARMAP OUT

CHARMAP is the charmap the system's EUC-JP locales are compiled from
(/usr/share/i18n/charmaps/EUC-JP.gz, Debian package locales). Every code it
lists becomes an entry: single bytes, JIS X 0208 (two bytes A1-FE), half-
width katakana (8E and one byte) and JIS X 0212 (8F and two bytes). A code
the charmap does not list is not in the table; the tool decodes text with
such a code through iconv, as every other encoding.
"""
import gzip
import re
import subprocess
import sys

ROW = 94  # bytes A1-FE
# JIS X 0208 is indexed by its two bytes with their high bits off, the
# first byte low, as the tool reads them from a word of the text.
JIS_X0208_SIZE = 0x8000


def jis_x0208_index(first, second):
    return (first & 0x7F) | (second & 0x7F) << 8


def read_charmap(path):
    opener = gzip.open if path.endswith(".gz") else open
    codes = {}
    header = []
    with opener(path, "rt", encoding="ascii", errors="strict") as charmap:
        for line in charmap:
            if line.startswith("% ") and len(header) < 3 and not codes:
                header.append(line[2:].strip())
            match = re.match(r"<U([0-9A-F]{4,8})>\s+((?:/x[0-9a-f]{2})+)\s", line)
            if match:
                code = bytes(int(h, 16) for h in match.group(2).split("/x")[1:])
                codes[code] = int(match.group(1), 16)
    return codes, header


def package_version(path):
    try:
        owner = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True,
                               check=True).stdout.split(":")[0]
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", owner],
                                 capture_output=True, text=True, check=True).stdout
        return f"{owner} {version}"
    except (OSError, subprocess.CalledProcessError):
        return "no Debian package"


def listed_bits(table):
    """Bit i of word w is set where table[64 * w + i] is a character."""
    return [sum(1 << bit for bit in range(64) if table[at + bit]) for at in range(0, len(table), 64)]


def rows(values, show=str):
    return "\n".join(",".join(show(v) for v in values[at:at + 16]) + ","
                     for at in range(0, len(values), 16))


def main(charmap_path, output_path):
    codes, header = read_charmap(charmap_path)
    single = [-1] * 256
    jis0208 = [0] * JIS_X0208_SIZE
    kana = [0] * ROW
    jis0212 = [0] * (ROW * ROW)
    for code, value in codes.items():
        if value > 0xFFFF or (len(code) > 1 and value == 0):
            sys.exit(f"{charmap_path}: {code.hex()} -> U+{value:04X} does not fit the table")
        if len(code) == 1 and code[0] not in (0x8E, 0x8F):
            single[code[0]] = value
        elif len(code) == 2 and code[0] == 0x8E and 0xA1 <= code[1] <= 0xFE:
            kana[code[1] - 0xA1] = value
        elif len(code) == 2 and 0xA1 <= code[0] <= 0xFE and 0xA1 <= code[1] <= 0xFE:
            jis0208[jis_x0208_index(code[0], code[1])] = value
        elif len(code) == 3 and code[0] == 0x8F and all(0xA1 <= b <= 0xFE for b in code[1:]):
            jis0212[(code[1] - 0xA1) * ROW + code[2] - 0xA1] = value
        else:
            sys.exit(f"{charmap_path}: {code.hex()} is not an EUC-JP code")
    with open(output_path, "w", encoding="ascii") as out:
        out.write(f"// Made by tool/gen/make_euc_jp_table.py from {charmap_path}\n"
                  f"// ({package_version(charmap_path)}; {'; '.join(header)}),\n"
                  f"// {len(codes)} codes. Do not edit: the build writes it again.\n\n")
        out.write(f"const std::int32_t single_byte[256] = {{\n{rows(single)}\n}};\n")
        out.write(f"const std::uint16_t jis_x0208[{JIS_X0208_SIZE}] = {{\n{rows(jis0208)}\n}};\n")
        out.write(f"const std::uint64_t jis_x0208_listed[{JIS_X0208_SIZE // 64}] = {{\n"
                  f"{rows(listed_bits(jis0208), lambda v: f'0x{v:x}u')}\n}};\n")
        out.write(f"const std::uint16_t half_width_kana[{ROW}] = {{\n{rows(kana)}\n}};\n")
        out.write(f"const std::uint16_t jis_x0212[{ROW * ROW}] = {{\n{rows(jis0212)}\n}};\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_euc_jp_table.py CHARMAP OUT")
    main(sys.argv[1], sys.argv[2])
