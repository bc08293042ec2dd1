#pragma once
// The library in-process: every export as a method, over one Link (the open
// boards) and one FrontEnd (the register images and offset tables). The shared
// library's C functions forward to the process-wide instance; tests make their
// own instances with a fake bridge and a recorded sleep.

#include "board/front_end.h"
#include "link/link.h"
#include "tarnixio_api.h"

namespace tarnixio {

class Library final : public Api {
  public:
    Library(BridgeOpener opener, Sleeper sleep);

#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) std::int32_t name params override;
#include "exports.def"

  private:
    Link link_;
    FrontEnd frontEnd_;
};

// The instance behind the exported C functions. Made on the first call, never
// at load time; its boards come from TARNIXIO_BRIDGE, read when a board opens.
Library& processLibrary();

}  // namespace tarnixio
