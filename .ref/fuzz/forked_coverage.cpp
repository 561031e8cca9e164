/*
 * Finds the inline 8-bit counters of the loaded objects by reading the section tables of their
 * files, and carries the values from a forked child to its parent. The constructor fixes the list
 * of regions and maps shared memory as large as their sum. send and receive walk that list in the
 * same order, so a byte's offset alone tells which counter it belongs to. The object has to be
 * built before the fork, because the child reaches the mapping by inheriting it.
 */
#include "forked_coverage.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace kivrande::fuzz {

namespace {

// The section into which clang's inline 8-bit counters are placed.
constexpr const char* counter_section = "__sancov_cntrs";

struct Section {
    ElfW(Addr) address = 0;
    ElfW(Xword) size = 0;
};

Section find_counters(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(file), {}};
    ElfW(Ehdr) header;
    if (image.size() < sizeof header)
        return {};
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_shoff == 0 ||
        header.e_shoff + std::size_t{header.e_shnum} * sizeof(ElfW(Shdr)) > image.size())
        return {};
    auto section = [&](std::size_t index) {
        ElfW(Shdr) entry;
        std::memcpy(&entry, image.data() + header.e_shoff + index * sizeof entry, sizeof entry);
        return entry;
    };
    const ElfW(Shdr) names = section(header.e_shstrndx);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const ElfW(Shdr) entry = section(i);
        // sh_name is an offset into the section name table, so the sum is the name's position in
        // the file image.
        const std::size_t name_at = names.sh_offset + entry.sh_name;
        if (name_at < image.size() &&
            std::strncmp(image.data() + name_at, counter_section, image.size() - name_at) == 0)
            return {entry.sh_addr, entry.sh_size};
    }
    return {};
}

int add_object(dl_phdr_info* info, std::size_t, void* data)
{
    // The main program is reported with an empty name.
    const std::string path = info->dlpi_name[0] != '\0' ? info->dlpi_name : "/proc/self/exe";
    // The section's address is relative to the load base dlpi_addr; size 0 means the object has no
    // counters and adds no region.
    const Section counters = find_counters(path);
    if (counters.size != 0)
        static_cast<std::vector<std::span<std::uint8_t>>*>(data)->emplace_back(reinterpret_cast<std::uint8_t*>(info->dlpi_addr + counters.address),
                             counters.size);
    return 0;
}

}  // namespace

ForkedCoverage::ForkedCoverage()
{
    dl_iterate_phdr(add_object, &regions_);
    for (const auto& region : regions_)
        total_ += region.size();
    if (total_ == 0) {
        std::fprintf(stderr, "fuzz: no coverage counters found\n");
        std::abort();
    }
    // MAP_SHARED lets the child's writes reach the parent; a private mapping would keep them in
    // the child.
    void* shared = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                        -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("fuzz: mmap");
        std::abort();
    }
    shared_ = static_cast<std::uint8_t*>(shared);
}

ForkedCoverage::~ForkedCoverage()
{
    munmap(shared_, total_);
}

void ForkedCoverage::send() const
{
    std::uint8_t* out = shared_;
    for (const auto& region : regions_)
        out = std::copy(region.begin(), region.end(), out);
}

void ForkedCoverage::receive() const
{
    const std::uint8_t* in = shared_;
    // The larger value wins, so merging never lowers a count: 3 here and 1 from the child stay 3.
    for (const auto& region : regions_)
        for (std::uint8_t& counter : region)
            counter = std::max(counter, *in++);
}

}  // namespace kivrande::fuzz
