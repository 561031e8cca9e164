#include <kivrande/host.h>

#include "fill_in.h"

#include <dlfcn.h>
#include <libintl.h>

#include <utility>

// The host's messages come from the kivrande catalogue where the program
// binds it, as the kivrande command does; in English otherwise.

namespace kivrande::host {

namespace {

// dlsym also finds a symbol in the libraries the module depends on: one
// that is not the module's own (a module that only links another) is no
// entry point of it.
template <typename Function>
Function look_up(void* handle, const void* own, const char* name)
{
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr)
        return nullptr;
    Dl_info info;
    void* found = nullptr;
    if (dladdr1(symbol, &info, &found, RTLD_DL_LINKMAP) == 0 || found != own)
        return nullptr;
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

Module::Module(std::string path) : path_(std::move(path))
{
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw LoadError(fill_in(dgettext("kivrande", "cannot load module %s: %s"),
                                {path_, reason != nullptr ? reason : dgettext("kivrande", "unknown error")}));
    }
    void* own = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0)
        own = nullptr;
    wdchkind_ = look_up<Wdchkind>(handle_, own, "_wdchkind_");
    wdbindf_ = look_up<Wdbindf>(handle_, own, "_wdbindf_");
    wddelim_ = look_up<Wddelim>(handle_, own, "_wddelim_");
    mcfiller_ = look_up<Mcfiller>(handle_, own, "_mcfiller_");
}

Module::~Module()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

std::vector<std::string> Module::missing_entry_points() const
{
    std::vector<std::string> absent;
    if (wdchkind_ == nullptr)
        absent.emplace_back("_wdchkind_");
    if (wdbindf_ == nullptr)
        absent.emplace_back("_wdbindf_");
    if (wddelim_ == nullptr)
        absent.emplace_back("_wddelim_");
    if (mcfiller_ == nullptr)
        absent.emplace_back("_mcfiller_");
    return absent;
}

void Module::missing(const char* entry_point) const
{
    throw MissingEntryPoint(
        fill_in(dgettext("kivrande", "module %s has no entry point %s"), {path_, entry_point}));
}

}  // namespace kivrande::host
