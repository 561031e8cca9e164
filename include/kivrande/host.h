// The host side of the word-rule interface: loads a module by path and calls
// its entry points by name, as the platform's C library would.
#pragma once

#include <kivrande/kivrande.h>

#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

namespace kivrande::host {

// The module at the path could not be loaded; what() names the path and
// the loader's own message.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The module was loaded but lacks the entry point that was called; what()
// names the entry point and the module's path.
class MissingEntryPoint : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Module {
public:
    // Loads the module and looks its entry points up: those it defines
    // itself, not one a library it depends on defines. A missing entry
    // point is reported only when it is called, so a module that offers
    // some of them still serves those.
    explicit Module(std::string path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& path() const { return path_; }
    // The names of the entry points the module lacks, for a host that
    // refuses an incomplete module at once.
    std::vector<std::string> missing_entry_points() const;

    int wdchkind(wchar_t wc) const;
    int wdbindf(wchar_t c1, wchar_t c2, int type) const;
    // Points into the module's own buffer: valid until the next call.
    const wchar_t* wddelim(wchar_t c1, wchar_t c2, int type) const;
    wchar_t mcfiller() const;

private:
    // The module's own prototypes, so that host and module cannot disagree.
    using Wdchkind = decltype(&_wdchkind_);
    using Wdbindf = decltype(&_wdbindf_);
    using Wddelim = decltype(&_wddelim_);
    using Mcfiller = decltype(&_mcfiller_);

    [[noreturn]] void missing(const char* entry_point) const;

    std::string path_;
    void* handle_ = nullptr;
    Wdchkind wdchkind_ = nullptr;
    Wdbindf wdbindf_ = nullptr;
    Wddelim wddelim_ = nullptr;
    Mcfiller mcfiller_ = nullptr;
};

inline int Module::wdchkind(wchar_t wc) const
{
    if (wdchkind_ == nullptr)
        missing("_wdchkind_");
    return wdchkind_(wc);
}

inline int Module::wdbindf(wchar_t c1, wchar_t c2, int type) const
{
    if (wdbindf_ == nullptr)
        missing("_wdbindf_");
    return wdbindf_(c1, c2, type);
}

inline const wchar_t* Module::wddelim(wchar_t c1, wchar_t c2, int type) const
{
    if (wddelim_ == nullptr)
        missing("_wddelim_");
    return wddelim_(c1, c2, type);
}

inline wchar_t Module::mcfiller() const
{
    if (mcfiller_ == nullptr)
        missing("_mcfiller_");
    return mcfiller_();
}

}  // namespace kivrande::host
