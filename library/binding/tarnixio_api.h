#pragma once
// The acquisition library as the application sees it: one pure virtual method
// per export of libtarnixio.so (the list in exports.def), with the export's
// name, argument order and result. The application programs against this interface; DynamicApi
// binds it to the shared library at run time and the application's tests fake it.
//
// All integers are 32-bit. Buffers belong to the caller: the library fills or
// reads them during the call and keeps no reference. A "length by reference" is
// the address of a byte count the library reads and does not change. `board` is
// the board index (0 for the first board) and always comes last.
//
// Results as the library gives them: 1 success / 0 failure where something is
// written; the value read or -1 where a register or status is returned.

#include <cstdint>

namespace tarnixio {

class Api {
  public:
    virtual ~Api() = default;

#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) virtual std::int32_t name params = 0;
#include "exports.def"
};

}  // namespace tarnixio
