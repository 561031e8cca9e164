// libFuzzer is guided by the coverage counters of its own process, but an
// input run in a forked child raises only the child's copies of them. The
// child hands its counters back through shared memory before it exits, and
// the parent merges them into its own, so the fuzzer sees what the module
// did in the child.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kivrande::fuzz {

class ForkedCoverage {
public:
    // Finds the counters of every object loaded now: construct it after the
    // module has been loaded.
    ForkedCoverage();
    ~ForkedCoverage();
    ForkedCoverage(const ForkedCoverage&) = delete;
    ForkedCoverage& operator=(const ForkedCoverage&) = delete;

    // In the child, as its last step.
    void send() const;
    // In the parent, once the child has exited.
    void receive() const;

private:
    std::vector<std::span<std::uint8_t>> regions_;
    std::size_t total_ = 0;
    std::uint8_t* shared_ = nullptr;
};

}  // namespace kivrande::fuzz
