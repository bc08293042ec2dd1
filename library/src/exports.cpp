// The exported C functions: each forwards to the process-wide library and
// turns anything unexpected (an allocation failure) into the export's failure
// value, so nothing ever unwinds across the C boundary.

#include <type_traits>

#include "export_table.h"
#include "library.h"
#include "tarnixio.h"

namespace {

template <typename Operation>
std::int32_t guarded(tarnixio::Export id, Operation operation) noexcept {
    try {
        return operation(tarnixio::processLibrary());
    } catch (...) {
        return tarnixio::exportInfo(id).failure;
    }
}

}  // namespace

// The list and the public header must declare the same functions: an entry
// whose name is not in the header, or whose types differ from it, stops the
// build here rather than in a caller that binds the export at run time.
#define TARNIXIO_EXPORT(name, ordinal, failure, params, args)                                \
    static_assert(                                                                           \
        std::is_same_v<decltype(&::name), tarnixio::ExportFunction<tarnixio::Export::name>>, \
        #name " in exports.def differs from its declaration in tarnixio.h");
#include "exports.def"

extern "C" {

#define TARNIXIO_EXPORT(name, ordinal, failure, params, args)                  \
    std::int32_t name params {                                                 \
        return guarded(tarnixio::Export::name,                                 \
                       [&](tarnixio::Library& lib) { return lib.name args; }); \
    }
#include "exports.def"

}  // extern "C"
