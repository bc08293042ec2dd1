#pragma once
// The acquisition library bound at run time. The shared library is loaded on
// the first call (next to the executable first, then the system's library
// path), and each export is looked up by name on its own first call. A missing
// library or export answers with that export's failure value, so the
// application runs on in its demonstration mode instead of failing to start.

#include <array>
#include <cstdint>
#include <string>

#include "export_table.h"
#include "tarnixio_api.h"

namespace tarnixio {

class DynamicApi final : public Api {
  public:
    static constexpr const char* kDefaultFileName = "libtarnixio.so";

    // A plain file name is searched for as above; a name with a '/' is loaded
    // from exactly that path.
    explicit DynamicApi(std::string fileName = kDefaultFileName);
    ~DynamicApi() override;
    DynamicApi(const DynamicApi&) = delete;
    DynamicApi& operator=(const DynamicApi&) = delete;

    // Loads the library if that has not been tried yet; false when it cannot
    // be loaded. loadError() then says why, for a message or a log.
    bool available();
    const std::string& loadError() const { return loadError_; }

#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) std::int32_t name params override;
#include "exports.def"

  private:
    struct Binding {
        bool lookedUp = false;
        void* address = nullptr;
    };

    void* resolve(Export id);

    // Calls the export as the function type it is declared with.
    template <Export Id, typename... Args>
    std::int32_t call(Args... args) {
        void* address = resolve(Id);
        if (address == nullptr) return exportInfo(Id).failure;
        return reinterpret_cast<ExportFunction<Id>>(address)(args...);
    }

    std::string fileName_;
    bool loadTried_ = false;
    void* handle_ = nullptr;
    std::string loadError_;
    std::array<Binding, kExports.size()> bindings_{};
};

}  // namespace tarnixio
