#include <kivrande/host.h>

#include <dlfcn.h>

#include <utility>

namespace kivrande::host {

namespace {

template <typename Function>
Function look_up(void* handle, const char* name)
{
    return reinterpret_cast<Function>(dlsym(handle, name));
}

}  // namespace

Module::Module(std::string path) : path_(std::move(path))
{
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw LoadError("cannot load module " + path_ + ": " +
                        (reason != nullptr ? reason : "unknown error"));
    }
    wdchkind_ = look_up<Wdchkind>(handle_, "_wdchkind_");
    wdbindf_ = look_up<Wdbindf>(handle_, "_wdbindf_");
    wddelim_ = look_up<Wddelim>(handle_, "_wddelim_");
    mcfiller_ = look_up<Mcfiller>(handle_, "_mcfiller_");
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
    throw MissingEntryPoint("module " + path_ + " has no entry point " +
                            entry_point);
}

}  // namespace kivrande::host
