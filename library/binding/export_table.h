#pragma once
// The exports of libtarnixio.so as data: an enum to name one, and for each its
// name, ordinal, failure value and function type, all made from exports.def.
// The run-time binding looks exports up by these names and casts them to these
// types; the library checks the types against its public header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnixio {

enum class Export : std::uint8_t {
#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) name,
#include "exports.def"
};

struct ExportInfo {
    Export id;
    std::string_view name;
    int ordinal;
    std::int32_t failure;
};

inline constexpr std::array kExports{
#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) \
    ExportInfo{Export::name, #name, ordinal, failure},
#include "exports.def"
};

constexpr const ExportInfo& exportInfo(Export id) {
    return kExports[static_cast<std::size_t>(id)];
}

// The C function type of an export: ExportFunction<Export::rdzq> is
// std::int32_t (*)(std::int32_t, std::uint8_t*, const std::int32_t*, std::int32_t).
template <Export Id>
struct ExportSignature;
#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) \
    template <>                                               \
    struct ExportSignature<Export::name> {                    \
        using Function = std::int32_t(*) params;              \
    };
#include "exports.def"

template <Export Id>
using ExportFunction = typename ExportSignature<Id>::Function;

}  // namespace tarnixio
