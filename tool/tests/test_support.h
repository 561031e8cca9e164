// What the tests of the tool's units share: the real module under the
// stand-in locale with the default line rules, a command run over a text in
// memory, and files in memory.
#pragma once

#include "commands.h"
#include "driver.h"
#include "hex.h"
#include "line_rule_variables.h"

#include <kivrande/host.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace kivrande::tool {

// A file in memory, for a command's input or output.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& contents = "");
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int fd() const { return fd_; }
    std::string contents() const;

private:
    int fd_;
};

// The module, loaded once for a suite, with the default line rules.
class Layout : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { module_.reset(); }

    // What `command` writes for `input`, rows joined with '|' in place of
    // newlines where `bars`; where `messages`, what it reports goes there,
    // and the run must report something.
    static std::string run(const std::string& command, const std::string& input,
                           Settings settings = {}, const std::string& encoding = "UTF-8",
                           bool bars = true, std::size_t window = LineReader::default_window,
                           std::vector<std::string>* messages = nullptr);
    // The rows fold makes of one line, joined with '|'.
    static std::string folded(const std::string& line, int width, bool hang = false);

    // Each case's input through `command` at its width; the rows of `fold`
    // and `show` joined with '|' where `bars`.
    struct Case {
        std::string input;
        int width;
        std::string output;
    };
    static void expect(const std::string& command, std::initializer_list<Case> cases,
                       bool bars = true);

    static inline std::unique_ptr<kivrande::host::Module> module_;
};

// Far more characters than a cache of pairs has slots for their pairs, so
// that pairs share them: ASCII, kana and punctuation, kanji, and two past
// what a slot holds of a character.
std::vector<wchar_t> many_characters();

}  // namespace kivrande::tool
