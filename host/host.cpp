#include <kivrande/host.h>

#include <dlfcn.h>
#include <libintl.h>

#include <string_view>
#include <utility>

namespace kivrande::host {

namespace {

// The host's messages come from the kivrande catalogue where the program
// binds it, as the kivrande command does; in English otherwise. A
// translation may take the values in another order with %1$s and %2$s.
std::string message(std::string_view text, const std::string& first, const std::string& second)
{
    const bool numbered = text.find("%1$s") != std::string_view::npos;
    std::string out;
    std::size_t next = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 2;
        int which = -1;
        if (numbered && (text.substr(at, 4) == "%1$s" || text.substr(at, 4) == "%2$s")) {
            which = text[at + 1] - '1';
            length = 4;
        } else if (!numbered && text.substr(at, 2) == "%s") {
            which = static_cast<int>(next++);
        }
        if (which == 0 || which == 1) {
            out += which == 0 ? first : second;
            at += length;
        } else {
            out += text[at++];
        }
    }
    return out;
}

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
        throw LoadError(message(dgettext("kivrande", "cannot load module %s: %s"), path_,
                                reason != nullptr ? reason : dgettext("kivrande", "unknown error")));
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
    throw MissingEntryPoint(message(dgettext("kivrande", "module %s has no entry point %s"), path_,
                                    entry_point));
}

}  // namespace kivrande::host
