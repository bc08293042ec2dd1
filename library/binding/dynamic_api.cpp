/*
 * Loads a shared library at most once, on first need, and resolves each export by name at most
 * once, caching the address per export. A name without a slash is tried beside the executable
 * first, then through the loader's default search, with both failures kept in loadError_. Each
 * member generated from exports.def forwards to call for its export.
 */
#include "dynamic_api.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace tarnixio {
namespace {

std::filesystem::path executableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : exe.parent_path();
}

std::string lastDlError() {
    const char* text = ::dlerror();
    return text ? text : "unknown error";
}

}  // namespace

DynamicApi::DynamicApi(std::string fileName) : fileName_(std::move(fileName)) {}

DynamicApi::~DynamicApi() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

// Only the first call tries to load; later calls return that outcome, so a failed load is never
// retried.
bool DynamicApi::available() {
    if (loadTried_) return handle_ != nullptr;
    loadTried_ = true;
    constexpr int kFlags = RTLD_NOW | RTLD_LOCAL;
    // A name with a slash is a path and is opened as given, with no fallback.
    if (fileName_.find('/') != std::string::npos) {
        handle_ = ::dlopen(fileName_.c_str(), kFlags);
        if (handle_ == nullptr) loadError_ = lastDlError();
        return handle_ != nullptr;
    }
    // The instrument ships the library beside the program; prefer that copy.
    const auto folder = executableFolder();
    if (!folder.empty()) {
        const auto beside = folder / fileName_;
        handle_ = ::dlopen(beside.c_str(), kFlags);
        if (handle_ != nullptr) return true;
        // The trailing "; " lets the default-search error be appended after it.
        loadError_ = lastDlError() + "; ";
    }
    handle_ = ::dlopen(fileName_.c_str(), kFlags);
    if (handle_ != nullptr) {
        loadError_.clear();
        return true;
    }
    loadError_ += lastDlError();
    return false;
}

// A symbol that is missing or unreachable stays null, and is not looked up again.
void* DynamicApi::resolve(Export id) {
    Binding& binding = bindings_[static_cast<std::size_t>(id)];
    if (!binding.lookedUp) {
        binding.lookedUp = true;
        if (available())
            binding.address = ::dlsym(handle_, std::string(exportInfo(id).name).c_str());
    }
    return binding.address;
}

// Each entry of exports.def becomes one member that passes its arguments to call for that export.
#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) \
    std::int32_t DynamicApi::name params {                    \
        return call<Export::name> args;                       \
    }
#include "exports.def"

}  // namespace tarnixio
